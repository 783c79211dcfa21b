// The GM panel against a loopback hall server: the confirmation's requests, the test information text,
// the buttons, and where the panel is (and is not) reachable.
#include "accounts/DynamicLinkManager.h"
#include "accounts/MaxAdsManager.h"
#include "base/AppState.h"
#include "base/BuildSettings.h"
#include "engine/ui/AudioSource.h"
#include "engine/web/WebRequest.h"
#include "startup/GameManager.h"
#include "content/ABManager.h"
#include "engine/core/NumberText.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "services/sdk/SdkRecorder.h"
#include "services/sdk/SignInSdks.h"
#include "support/LogCapture.h"
#include "support/web/ShortLinkServer.h"
#include "support/web/TestCertificates.h"
#include "support/debug/GmPanelFixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <cstdlib>
#include <optional>

namespace {

using namespace gmtest;

// Presses the GM panel's buttons while it is connected to a loopback hall server, then checks the
// packages the server received, the local messages raised, the SDK calls recorded and the captured
// log lines. GmPanelTest opens the connection and builds the panel before a test body runs; small
// helpers unpack, filter or build the data being compared. AppState, Player, the SDK recorder and
// the locale variable are process-wide, so tests set or clear them before the action they measure.
// Requests pile up on the server during a test, which is why the table-driven tests compare
// running totals.
std::vector<std::int32_t> Ints(const PackagePtr& p, int n) {
    // Expected vectors list the payload from its first field, so reading has to start at the
    // beginning of the package.
    p->Reset();
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(p->ReadInt());
    return out;
}

// Filters by service alone and keeps the recorded order, so a test can check both the number of
// calls and their sequence by index.
std::vector<sdk::SdkCall> CallsOf(const std::string& service) {
    std::vector<sdk::SdkCall> out;
    for (const auto& c : sdk::SdkRecorder::Calls())
        if (c.service == service) out.push_back(c);
    return out;
}

// The write order is the contract with the panel's handler: R, F, M as a double, then the layer.
// TestInfo(7, -2, 1234.5, 3) must come out in the text as R 7, F -2, M 1234.5 and layer 3.
Package TestInfo(std::int32_t r, std::int32_t f, double m, std::int32_t layer) {
    Package p(PackCommand::SC_RequestTestInfo);
    p.Write(r);
    p.Write(f);
    WriteDouble(p, m);
    p.Write(layer);
    return p;
}

// Sets the locale variables for one test and puts them back.
class ScopedLocale {
public:
    // LC_ALL overrides the other locale variables, so setting this one is enough to decide the
    // number format whatever the machine uses.
    explicit ScopedLocale(const char* name) {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // once setenv changes the variable.
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", name, 1);
    }
    ~ScopedLocale() {
        // An unset variable and an empty one are different states, so the first is restored with
        // unsetenv and the second by setting the empty text again.
        if (old_) setenv("LC_ALL", old_->c_str(), 1);
        else unsetenv("LC_ALL");
    }

private:
    // Empty means LC_ALL was not set when the object was made.
    std::optional<std::string> old_;
};

class GmPanelTest : public GmPanelFixture {
protected:
    // The connection is opened before the panel is built. A fatal assertion here makes gtest skip
    // the test body, so tests can use the panel's objects without checking again that it was
    // built.
    void SetUp() override {
        Open(server);
        panel = BuildPanel();
        ASSERT_NE(panel, nullptr);
    }
    LoopbackServer server;
    // Non-owning; nothing in this fixture deletes it.
    TestEditBtnControl* panel = nullptr;
};

// Opening through the panel's own button must send exactly one test information request, and
// closing must hide the background object again.
TEST_F(GmPanelTest, OwnButtonOpensThePanelAndAsksForTestInfo) {
    EXPECT_FALSE(root->FindChild("TestEditBgImage")->activeSelf());
    Press("TestEditBtn");
    EXPECT_TRUE(root->FindChild("TestEditBgImage")->activeSelf());
    EXPECT_EQ(Requests(server, PackCommand::CS_RequestTestInfo).size(), 1u);
    PressOnPanel("closeBtn");
    EXPECT_FALSE(root->FindChild("TestEditBgImage")->activeSelf());
}

// One row of the confirmation table: what is typed and chosen before sureBtn is pressed, then what
// must have been sent and what the static settings must hold afterwards.
struct ConfirmCase {
    const char* name;
    bool editMode;
    std::vector<std::pair<std::string, std::string>> texts;  // field, text
    int dropDown;
    // The four values are experience, ticket, item and item number, in that order. An empty
    // optional means no edit request at all, which is different from a request holding four zeros.
    std::optional<std::vector<std::int32_t>> sent5;           // none: no 5
    // The layer sent, or empty when the confirmation must not send one, as with a layer field that
    // is blank, 0 or not a number.
    std::optional<std::int32_t> sent594;
    bool recording;
    // Each round starts at -1, so -1 here means the confirmation left the value alone.
    std::int32_t addBall;
    // In edit mode this is the drop-down index plus one: index 2 gives 3. Outside edit mode it
    // stays at the 1 each round starts with, even with index 4 chosen.
    std::int32_t hardLevel;
};

TEST_F(GmPanelTest, ConfirmSendsTheEditAndTheLayerAsTheFieldsSay) {
    // The rows also pin down the order of work. A bad ticket ("x", or 2147483648, one past the
    // 32-bit maximum) stops everything, so layer 3 is not sent either. A bad add-ball text in edit
    // mode comes later: the edit has gone out with four zeros, but the layer is not sent and the
    // hard level keeps its 1. An add-ball of 4 turns recording on, while -5 leaves both recording
    // and the count untouched yet still sets the hard level.
    const std::vector<ConfirmCase> cases = {
        {"all empty", false, {}, 0, std::vector<std::int32_t>{0, 0, 0, 0}, std::nullopt, false, -1, 1},
        {"add-ball -5 in edit mode", true, {{"expField", "10"}, {"addBallTimesField", "-5"}}, 2,
         std::vector<std::int32_t>{10, 0, 0, 0}, std::nullopt, false, -1, 3},
        {"add-ball 4 in edit mode", true, {{"addBallTimesField", "4"}}, 1, std::vector<std::int32_t>{0, 0, 0, 0},
         std::nullopt, true, 4, 2},
        {"edit mode off", false, {{"addBallTimesField", "4"}}, 4, std::vector<std::int32_t>{0, 0, 0, 0},
         std::nullopt, false, -1, 1},
        {"layer 0", false, {{"changeUserLayer", "0"}}, 0, std::vector<std::int32_t>{0, 0, 0, 0}, std::nullopt, false, -1, 1},
        {"layer abc", false, {{"changeUserLayer", "abc"}}, 0, std::vector<std::int32_t>{0, 0, 0, 0}, std::nullopt,
         false, -1, 1},
        {"layer 3", false, {{"ticketField", "-7"}, {"itemField", "2"}, {"itemNumField", "2147483647"}, {"changeUserLayer", "3"}},
         0, std::vector<std::int32_t>{0, -7, 2, 2147483647}, 3, false, -1, 1},
        {"ticket x", false, {{"ticketField", "x"}, {"changeUserLayer", "3"}}, 0, std::nullopt, std::nullopt, false, -1, 1},
        {"ticket past 32 bits", false, {{"ticketField", "2147483648"}}, 0, std::nullopt, std::nullopt, false, -1, 1},
        {"add-ball x", true, {{"addBallTimesField", "x"}, {"changeUserLayer", "3"}}, 2,
         std::vector<std::int32_t>{0, 0, 0, 0}, std::nullopt, false, -1, 1},
    };
    // Totals of edit and layer requests expected so far. The server's lists are not cleared
    // between rounds, so a round is judged by whether its list grew by one.
    std::size_t fives = 0, layers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These statics outlive a round. Without the reset, the recording flag and count set by
        // the "add-ball 4" row would leak into the rows after it.
        AppState::IsEidtModel = c.editMode;
        AppState::IsOpenAutoGameRecord = false;
        AppState::AddBallTime_ForRecordTest = -1;
        Player::userChooseHardLevelId = 1;
        // All fields are blanked before the row's texts go in, because the confirmation writes "0"
        // into empty account fields and earlier texts would otherwise remain.
        for (const auto& f : kFields) Field(f)->SetText("");
        for (const auto& [f, t] : c.texts) Field(f)->SetText(t);
        root->FindChild("TestEditBgImage/HardLevelDropDown")->GetComponent<engine::Dropdown>()->SetValue(c.dropDown);
        // Activated in each round, so no row depends on the state in which the previous
        // confirmation left the panel.
        root->FindChild("TestEditBgImage")->SetActive(true);
        PressOnPanel("sureBtn");
        // A marker request that the hall gets after whatever the confirmation sent.
        PressOnPanel("openWSJ");
        // The row index plus one, taken from the address of c, so c has to stay a reference into
        // cases. One marker is sent a round, so the third row expects three in total.
        const std::size_t round = static_cast<std::size_t>(&c - cases.data()) + 1;
        ASSERT_EQ(Requests(server, PackCommand::CS_TestOpenWSJ, round).size(), round);
        // Read only after the marker has arrived. Checking earlier could miss a late request, and
        // a row expecting none would pass without proving anything.
        const auto sent5 = Requests(server, PackCommand::CS_TestEdit, 0);
        if (c.sent5) {
            ASSERT_EQ(sent5.size(), fives + 1);
            // The newest request belongs to this round, since the size check above has just shown
            // that exactly one was added.
            EXPECT_EQ(Ints(sent5.back(), 4), *c.sent5);
            ++fives;
        } else {
            EXPECT_EQ(sent5.size(), fives);
        }
        const auto sent594 = Requests(server, PackCommand::CS_ChangeUserLayer_ForTest, 0);
        if (c.sent594) {
            ASSERT_EQ(sent594.size(), layers + 1);
            EXPECT_EQ(Ints(sent594.back(), 1), std::vector<std::int32_t>{*c.sent594});
            ++layers;
        } else {
            EXPECT_EQ(sent594.size(), layers);
        }
        EXPECT_EQ(AppState::IsOpenAutoGameRecord, c.recording);
        EXPECT_EQ(AppState::AddBallTime_ForRecordTest, c.addBall);
        EXPECT_EQ(Player::userChooseHardLevelId, c.hardLevel);
    }
    // The last row left these four fields empty, so they show that the confirmation also writes
    // the zeros back into the visible fields.
    for (const char* f : {"expField", "ticketField", "itemField", "itemNumField"}) EXPECT_EQ(Field(f)->text(), "0");
}

// The panel starts hidden and is activated between the two presses, and the two presses together
// may produce only one edit request.
TEST_F(GmPanelTest, EmptyAccountFieldsBecomeZero) {
    PressOnPanel("sureBtn");
    root->FindChild("TestEditBgImage")->SetActive(true);
    PressOnPanel("sureBtn");
    const auto sent = Requests(server, PackCommand::CS_TestEdit);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Ints(sent[0], 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
    for (const char* f : {"expField", "ticketField", "itemField", "itemNumField"}) EXPECT_EQ(Field(f)->text(), "0");
}

// The same M of 1234.5 is shown as 1.234,50 under a German locale and 1234.50 under the C locale,
// so the format follows the locale in force when the reply is handled.
TEST_F(GmPanelTest, TestInfoShowsMInTheDevicesNumberFormat) {
    auto* text = root->FindChild("TestEditBgImage/userInfoText")->GetComponent<engine::Text>();
    {
        // The scope has to cover the stepping as well as the send, because the text is formatted
        // while the frames run.
        ScopedLocale german("de_DE.UTF-8");
        ASSERT_TRUE(server.Send(-1, TestInfo(7, -2, 1234.5, 3)));
        ASSERT_TRUE(StepUntil([&] { return !text->text().empty(); }));
        EXPECT_EQ(text->text(), "用户R值:7   用户F值:-2   用户M值:1.234,50  用户层级:3");
    }
    {
        ScopedLocale plain("C");
        ASSERT_TRUE(server.Send(-1, TestInfo(8, 9, 1234.5, 4)));
        // The text is already filled by the first reply, so waiting for non-empty text would
        // return at once; the new R value shows that the second reply was handled.
        ASSERT_TRUE(StepUntil([&] { return text->text().find("用户R值:8") != std::string::npos; }));
        EXPECT_EQ(text->text(), "用户R值:8   用户F值:9   用户M值:1234.50  用户层级:4");
    }
    // The reply fills the text only: the panel stays hidden.
    EXPECT_FALSE(root->FindChild("TestEditBgImage")->activeSelf());
}

// The reply carries one integer where four values are expected. The text must change only after
// the whole reply has been read, so a short one leaves no half-filled line.
TEST_F(GmPanelTest, ShortTestInfoLeavesTheTextAsItWas) {
    auto* text = root->FindChild("TestEditBgImage/userInfoText")->GetComponent<engine::Text>();
    text->SetText("before");
    testsupport::LogCapture log(true);
    Package shortReply(PackCommand::SC_RequestTestInfo);
    shortReply.Write(std::int32_t{1});
    ASSERT_TRUE(server.Send(-1, shortReply));
    // Waiting for the logged problem proves the reply was processed; without it the unchanged text
    // could simply mean that nothing had arrived yet.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("593"); }));
    EXPECT_EQ(text->text(), "before");
}

// Covers rounding before grouping (999.999 becomes 1.000,00), repeated groups with a sign
// (-1.234.567,89), and an unknown locale name, which falls back to the plain form without
// grouping.
TEST(NumberTextTest, TwoDecimalsGroupedByTheUserLocale) {
    struct Case {
        const char* locale;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 1234.5, "1.234,50"},   {"de_DE.UTF-8", -1234567.891, "-1.234.567,89"},
        {"de_DE.UTF-8", 999.999, "1.000,00"},  {"C", 1234.5, "1234.50"},
        {"C", 0, "0.00"},                       {"no_SUCH.locale", 1234.5, "1234.50"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so the previous locale is restored before the next row sets
        // its own.
        ScopedLocale scoped(c.locale);
        EXPECT_EQ(engine::FormatNumberN2(c.value), c.expected) << c.locale << " " << c.value;
    }
}

// Pressing with nothing registered must log no unload line; with two entries, each path must be
// logged and the registry left empty.
TEST_F(GmPanelTest, ClearAbLogsEachBundleThenEmptiesTheRegistry) {
    {
        testsupport::LogCapture log(true);
        PressOnPanel("ClearAB_Btn");
        root->FindChild("TestEditBgImage")->SetActive(true);
        PressOnPanel("ClearAB_Btn");
        EXPECT_EQ(log.CountContaining("130行 卸载ab包", engine::LogType::Info), 0u);
        EXPECT_TRUE(ABManager::path_Ab_Dic.empty());
    }
    // Null bundles are enough here because the log line is built from the path, and clearing has
    // to cope with an entry that holds no bundle.
    ABManager::path_Ab_Dic["a/one.abpack"] = nullptr;
    ABManager::path_Ab_Dic["b/two.abpack"] = nullptr;
    testsupport::LogCapture log(true);
    PressOnPanel("ClearAB_Btn");
    EXPECT_TRUE(log.Contains("130行 卸载ab包 a/one.abpack"));
    EXPECT_TRUE(log.Contains("130行 卸载ab包 b/two.abpack"));
    EXPECT_TRUE(ABManager::path_Ab_Dic.empty());
}

// The fake mediation is installed before the ad manager is created, and both units are marked
// ready so that the show calls get through.
TEST_F(GmPanelTest, AdButtonsShowThroughTheAdManagerWithTheHallTestPlacement) {
    auto mediation = std::make_shared<sdk::RecordingAdMediation>();
    sdk::SdkServices::Install(mediation);
    auto* ads = engine::GameObject::Create("AdsManager")->AddComponent<MaxAdsManager>();
    ASSERT_NE(ads, nullptr);
    mediation->SetReady(MaxAdsManager::adUnitId, true);
    mediation->SetReady(MaxAdsManager::Interstitial_adUnitId, true);
    root->FindChild("TestEditBgImage")->SetActive(true);
    // Drops whatever the setup recorded, so the count of three below covers the button presses
    // alone.
    sdk::SdkRecorder::Clear();
    PressOnPanel("RewardDebugViewBtn");
    PressOnPanel("LoadInterstitialBtn");
    PressOnPanel("AdsDubugViewBtn");
    const auto calls = CallsOf("AdMediation");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "ShowRewardedAd");
    EXPECT_EQ(calls[0].args["adUnitId"], "0000000000000000") << "the rewarded unit of the build";
    EXPECT_EQ(calls[1].call, "ShowInterstitial");
    EXPECT_EQ(calls[1].args["adUnitId"], "0000000000000001");
    EXPECT_EQ(calls[2].call, "ShowMediationDebugger");
    EXPECT_EQ(MaxAdsManager::RewardVideoPlaceId, "hallTest");
    EXPECT_EQ(MaxAdsManager::InterstitialAdPlaceId, "hallTest");

    // No ad loaded: the manager shows nothing.
    mediation->SetReady(MaxAdsManager::adUnitId, false);
    sdk::SdkRecorder::Clear();
    PressOnPanel("RewardDebugViewBtn");
    EXPECT_TRUE(CallsOf("AdMediation").empty());
}

// The listeners are registered before the presses, so no message can be missed.
TEST_F(GmPanelTest, SceneJumpButtonsPostTheirLocalMessages) {
    Count({PackCommand::CC_GoMainLineScene, PackCommand::CC_GoDecorationScene, PackCommand::CC_GoTargetSystemScene});
    root->FindChild("TestEditBgImage")->SetActive(true);
    PressOnPanel("GoMainLineButton");
    PressOnPanel("GoDecorationSystemButton");
    PressOnPanel("GoTargetSystemButton");
    // Waits for the last message posted; by then the two posted before it must have been delivered
    // once each.
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_GoTargetSystemScene) == 1; }));
    EXPECT_EQ(SeenCount(PackCommand::CC_GoMainLineScene), 1u);
    EXPECT_EQ(SeenCount(PackCommand::CC_GoDecorationScene), 1u);
    // Local: nothing of them reaches the hall server.
    EXPECT_EQ(ServerCount(server, PackCommand::CC_GoMainLineScene), 0u);
}

// The player id ends up in the link as invitedby=4242, and the campaign source stays empty, unlike
// in the short-link test.
TEST_F(GmPanelTest, LongLinkTestSharesTheBuiltLink) {
    Player::pid = 4242;
    root->FindChild("TestEditBgImage")->SetActive(true);
    sdk::SdkRecorder::Clear();
    testsupport::LogCapture log(true);
    PressOnPanel("LongDynamicLinkBtn");
    const auto built = CallsOf("DynamicLinks");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].args["link"], "https://store.bingo.invalid/app?invitedby=4242&id=com.bingo.invalid");
    EXPECT_EQ(built[0].args["domainUriPrefix"], "https://bingo.link.invalid");
    EXPECT_EQ(built[0].args["androidFallbackUrl"], "https://www.bingo.invalid/");
    EXPECT_EQ(built[0].args["iosBundleId"], "com.bingo.invalid");
    EXPECT_EQ(built[0].args["iosAppStoreId"], "0000000000");
    EXPECT_EQ(built[0].args["utmSource"], "");
    EXPECT_TRUE(log.Contains("204行 LongDynamicLinkBtnClick"));
    EXPECT_TRUE(log.Contains("211行  LongDynamicLink:https://bingo.link.invalid/?link="));
    bool shared = false;
    // Other Facebook calls are tolerated; only the presence of a share matters here.
    for (const auto& c : CallsOf("Facebook"))
        if (c.call == "ShareLink") shared = true;
    EXPECT_TRUE(shared);
}

TEST_F(GmPanelTest, ShortLinkTestAddsTheCampaignFields) {
    root->FindChild("TestEditBgImage")->SetActive(true);
    sdk::SdkRecorder::Clear();
    PressOnPanel("ShortDynamicLincBtn");
    const auto built = CallsOf("DynamicLinks");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].args["utmSource"], "mysource");
    EXPECT_EQ(built[0].args["utmMedium"], "mymedium");
    EXPECT_EQ(built[0].args["utmCampaign"], "mycampaign");
    EXPECT_EQ(built[0].args["utmTerm"], "myterm");
    EXPECT_EQ(built[0].args["utmContent"], "mycontent");
    EXPECT_EQ(built[0].args["androidFallbackUrl"], "");
}

// The short-link test against a loopback short-link server: a short link is shared, a failed request
// shares nothing.
TEST_F(GmPanelTest, ShortLinkTestSharesTheShortLinkOnlyWhenTheServiceGivesOne) {
    const auto certDir = temp_.path() / "certs";
    std::filesystem::create_directories(certDir);
    // The certificate names the loopback address, and its CA is registered below so that the
    // client's certificate check accepts the local server.
    const auto certs = testsupport::MakeTestCertificates(certDir.string(), {"IP:127.0.0.1"});
    engine::WebRequest::SetExtraCaFile(certs.caFile);
    testsupport::ShortLinkServer shortLinks(certs.certFile, certs.keyFile);
    BuildSettings::SetString("DynamicLinkApiHost", shortLinks.Url());
    auto* go = engine::GameObject::Create("GameManager");
    // The four audio sources are put on the object before GameManager is added, and then one frame
    // is run before any button is pressed.
    for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
    go->AddComponent<GameManager>();
    Step(1);
    root->FindChild("TestEditBgImage")->SetActive(true);

    struct Case {
        const char* name;
        int status;
        const char* body;
        bool shared;
    };
    // A reply with status 200 but no shortLink counts as a failure, just like status 500: neither
    // may lead to a share.
    const Case cases[] = {
        {"short link", 200, R"({"shortLink":"https://bingo.link.invalid/Sh0rt"})", true},
        {"no short link", 200, R"({"warning":[]})", false},
        {"server error", 500, "{}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shortLinks.SetReply(c.status, c.body);
        // The server's request list grows over the rows, so the count before the press is the base
        // for "exactly one more".
        const std::size_t asked = shortLinks.Requests().size();
        sdk::SdkRecorder::Clear();
        testsupport::LogCapture log(true);
        PressOnPanel("ShortDynamicLincBtn");
        // Success and failure end in different log output, so either one ends the wait; the extra
        // frames after it give an unwanted share time to show up.
        ASSERT_TRUE(StepUntil([&] { return log.Contains("HTTP Response text: ") || log.Count(engine::LogType::Error) > 0; }));
        Step(2);
        ASSERT_EQ(shortLinks.Requests().size(), asked + 1);
        EXPECT_NE(shortLinks.Requests().back().longDynamicLink.find("utm_source=mysource"), std::string::npos);
        const auto shares = sdk::SdkRecorder::CallsOf("Facebook", "ShareLink");
        ASSERT_EQ(shares.size(), c.shared ? 1u : 0u);
        if (c.shared) {
            EXPECT_EQ(shares[0].args["contentURL"], "https://bingo.link.invalid/Sh0rt");
            EXPECT_EQ(shares[0].args["title"], "测试短动态连接");
            EXPECT_EQ(shares[0].args["description"], "无描述");
        }
    }
}

// A 5057 deep link, whatever it names, reaches the scripts as a local message and opens no panel.
TEST_F(GmPanelTest, ADeepLinkIsForwardedAs5057AndLeavesThePanelHidden) {
    auto links = std::make_shared<sdk::RecordingDeepLinks>();
    sdk::SdkServices::Install(links);
    engine::GameObject::Create("DynamicLinkManager")->AddComponent<DynamicLinkManager>();
    Count({PackCommand::CC_DynamicLink_GetCallBackLink});
    DynamicLinkManager::HasDynamicLinkArrAllSendOver = true;
    sdk::SdkRecorder::Clear();
    // The query names the panel object and a flag that sounds like a switch, to show that neither
    // has any effect on the panel.
    const std::string link = "https://links.example.invalid/gm?panel=TestEditBgImage&open=1&IsShowTestEditBtns=true";
    links->Fire(link);
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_DynamicLink_GetCallBackLink) == 1; }));
    // Runs further frames after the message was seen, so that a panel opening late would still be
    // caught.
    Step(2);
    EXPECT_FALSE(root->FindChild("TestEditBgImage")->activeSelf());
    EXPECT_EQ(ServerCount(server, PackCommand::CS_RequestTestInfo), 0u) << "the panel did not open";
}

TEST_F(GmPanelTest, ClearFacebookLogsOut) {
    root->FindChild("TestEditBgImage")->SetActive(true);
    sdk::SdkRecorder::Clear();
    PressOnPanel("clearFaceBook");
    const auto calls = CallsOf("Facebook");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "LogOut");
    EXPECT_FALSE(sdk::SignInSdks::Facebook().IsLoggedIn());
}

// Compares with the count taken beforehand rather than with zero, since other handlers may be
// registered for the same message. A handler left behind would still be called for a panel that is
// gone.
TEST_F(GmPanelTest, DestroyedPanelNoLongerHandlesTestInfo) {
    const std::size_t before = NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_RequestTestInfo));
    engine::DestroyImmediate(root);
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::SC_RequestTestInfo)), before - 1);
}

}  // namespace

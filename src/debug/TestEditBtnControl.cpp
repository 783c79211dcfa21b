// The testers' GM panel.
#include "debug/TestEditBtnControl.h"

#include "accounts/FBMgr.h"
#include "accounts/MaxAdsManager.h"
#include "base/AppState.h"
#include "base/BuildSettings.h"
#include "base/Player.h"
#include "content/ABManager.h"
#include "debug/TestRecordCommonAwardCardInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/platform/Application.h"
#include "net/AppServices.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/PackCommand.h"
#include "services/sdk/DynamicLinks.h"
#include "services/sdk/SdkServices.h"
#include "services/sdk/SignInSdks.h"
#include "startup/GameManager.h"

#include <charconv>
#include <functional>
#include <limits>

namespace bingo {

namespace {

// Connects the panel's buttons to test actions and shows the hall's answer to the test information
// request. Start registers the reply handler and binds the buttons, and OnDestroy takes the
// handler off again. Account changes go out through the hall connection or the lobby, while scene
// jumps are pushed to the hall connection as local packages. The recorder switch is kept in
// AppState, so a panel that starts later picks up its state.
constexpr const char* kShareDescription = "无描述";

bool InDevelopmentEditorOnWindows() {
    return engine::Application::platform() == engine::RuntimePlatform::WindowsEditor;
}

// A missing setting becomes an empty string, so the link builders go on with an empty part instead
// of stopping.
std::string Setting(const char* key) { return BuildSettings::GetString(key).value_or(""); }

// An unset field reads the same as an empty one, which lets SureBtnClick skip both with one test.
std::string FieldText(const engine::Ref<engine::InputField>& field) {
    const auto* f = field.get();
    return f ? f->text() : std::string();
}

std::string TrueFalse(bool flag) { return flag ? "True" : "False"; }

// The long deep link of both link tests, before the test's own parameters.
sdk::DynamicLinkComponents TestLink() {
    sdk::DynamicLinkComponents c;
    const std::string androidId = Setting("AndroidApplicationId");
    // The inner link carries the player id as invitedby. The Android id is used twice, here as a
    // parameter and below as the package name.
    c.link = Setting("StorePageUrl") + "?invitedby=" + std::to_string(Player::pid) + "&id=" + androidId;
    c.domainUriPrefix = Setting("DynamicLinkDomain");
    c.iosBundleId = Setting("iOS_BundleId");
    c.iosAppStoreId = Setting("iOS_AppStoreId");
    c.androidPackageName = androidId;
    return c;
}

std::string TestPicture() { return Setting("PictureHostUrl") + "/headImage/tx_146.jpg"; }

}  // namespace

// Copies the references but leaves started_ at its default of false, because a copy has not
// registered a handler until its own Start runs. A new reference field has to be added to this
// list and to RemapReferences.
TestEditBtnControl::TestEditBtnControl(const TestEditBtnControl& other)
    : engine::Cloneable<TestEditBtnControl>(other),
      expField(other.expField), ticketField(other.ticketField), itemField(other.itemField),
      itemNumField(other.itemNumField), addBallTimesField(other.addBallTimesField),
      HardLevelDropDown(other.HardLevelDropDown), changeUserLayer(other.changeUserLayer),
      TestEditBgImage(other.TestEditBgImage), userInfoText(other.userInfoText), sureBtn(other.sureBtn),
      closeBtn(other.closeBtn), clearFaceBook(other.clearFaceBook), openWSJ(other.openWSJ),
      ClearAB_Btn(other.ClearAB_Btn), RewardDebugViewBtn(other.RewardDebugViewBtn),
      AdsDubugViewBtn(other.AdsDubugViewBtn), LoadInterstitialBtn(other.LoadInterstitialBtn),
      LongDynamicLinkBtn(other.LongDynamicLinkBtn), ShortDynamicLincBtn(other.ShortDynamicLincBtn),
      RecordCommonAwardCardInfo_Btn(other.RecordCommonAwardCardInfo_Btn), GoMainLineButton(other.GoMainLineButton),
      GoDecorationSystemButton(other.GoDecorationSystemButton), GoTargetSystemButton(other.GoTargetSystemButton) {}

// Passes each reference through the clone map. A field left out would go on holding the reference
// taken from the source panel.
void TestEditBtnControl::RemapReferences(const engine::CloneMap& map) {
    for (auto* f : {&expField, &ticketField, &itemField, &itemNumField, &addBallTimesField, &changeUserLayer})
        *f = map.Map(*f);
    HardLevelDropDown = map.Map(HardLevelDropDown);
    TestEditBgImage = map.Map(TestEditBgImage);
    userInfoText = map.Map(userInfoText);
    for (auto* b : {&sureBtn, &closeBtn, &clearFaceBook, &openWSJ, &ClearAB_Btn, &RewardDebugViewBtn, &AdsDubugViewBtn,
                    &LoadInterstitialBtn, &LongDynamicLinkBtn, &ShortDynamicLincBtn, &RecordCommonAwardCardInfo_Btn,
                    &GoMainLineButton, &GoDecorationSystemButton, &GoTargetSystemButton})
        *b = map.Map(*b);
}

// std::from_chars accepts neither leading blanks nor a plus sign, so both are stripped by hand
// before the number is read.
std::optional<std::int32_t> TestEditBtnControl::ParseInt32(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5. A lone "+" ends up empty
        // and is refused below.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both conditions are needed: the error code catches values out of range, such as 2147483648,
    // and the end pointer catches trailing text, as in "12a", where 12 alone would parse.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

void TestEditBtnControl::Start() {
    NetEventHandler::AddNetEvent(PackCommand::SC_RequestTestInfo,
                                 PackageEventHandler::Bind(this, &TestEditBtnControl::RequestTestInfo));
    // Marks that the handler is registered, so OnDestroy knows there is something to take off.
    started_ = true;
    // Each listener keeps its own copy of this reference and resolves it at the click, doing
    // nothing when it yields null, rather than calling through a raw pointer.
    engine::Ref<TestEditBtnControl> self = this;
    auto bind = [&self](engine::Button* button, void (TestEditBtnControl::*op)()) {
        // A button the scene leaves unset is skipped, so a panel with only some of the buttons
        // still starts.
        if (!button) return;
        button->onClick.AddListener([self, op] {
            if (auto* p = self.get()) (p->*op)();
        });
    };
    // The button that opens the panel is looked up on the component's own object, not taken from a
    // field.
    bind(gameObject()->GetComponent<engine::Button>(), &TestEditBtnControl::TestEditBtnClick);
    bind(sureBtn.get(), &TestEditBtnControl::SureBtnClick);
    bind(closeBtn.get(), &TestEditBtnControl::CloseBtnClick);
    bind(clearFaceBook.get(), &TestEditBtnControl::ClearFB);
    bind(openWSJ.get(), &TestEditBtnControl::OpenWSJ);
    bind(ClearAB_Btn.get(), &TestEditBtnControl::ClearAB);
    bind(RewardDebugViewBtn.get(), &TestEditBtnControl::ShowRewardVideo);
    bind(AdsDubugViewBtn.get(), &TestEditBtnControl::ShowInterstitialDebugView);
    bind(LoadInterstitialBtn.get(), &TestEditBtnControl::LoadInterstitialBtnClick);
    bind(LongDynamicLinkBtn.get(), &TestEditBtnControl::LongDynamicLinkBtnClick);
    bind(ShortDynamicLincBtn.get(), &TestEditBtnControl::ShortDynamicLincBtnClick);
    bind(GoMainLineButton.get(), &TestEditBtnControl::GoMainLineBtnClick);
    bind(GoDecorationSystemButton.get(), &TestEditBtnControl::GoDecorationSystemBtnClick);
    bind(GoTargetSystemButton.get(), &TestEditBtnControl::GoTargetSystemBtnClick);
    if (InDevelopmentEditorOnWindows()) {
        bind(RecordCommonAwardCardInfo_Btn.get(), &TestEditBtnControl::RecordCommonAwardCardInfo_Btn_Click);
        // The flag may already be on when this panel starts. The label and the recorder component
        // are then brought in line with it, without flipping it.
        if (AppState::IsOpen_RecordCommonAwardCardInfo) {
            SetRecorderButtonText(kRecorderOn);
            Open_RecordCommonAwardCardInfo();
        }
        // Index 3 is the preset choice. SureBtnClick adds one, so leaving it untouched gives hard
        // level 4.
        if (auto* drop = HardLevelDropDown.get()) drop->SetValue(3);
    }
}

void TestEditBtnControl::OnDestroy() {
    // An object destroyed before its Start has no handler to remove. The removal below names the
    // same object and method as the registration did.
    if (!started_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::SC_RequestTestInfo,
                                    PackageEventHandler::Bind(this, &TestEditBtnControl::RequestTestInfo));
    started_ = false;
}

// Without a value the packet carries the id alone, otherwise one integer follows it. With no hall
// connection the request is logged and dropped, not kept for later.
void TestEditBtnControl::SendToHall(std::int32_t id, std::optional<std::int32_t> value) {
    NetBase* hall = AppServices::HallNet.get();
    if (!hall) {
        engine::Log::Warning("TestEditBtnControl: 没有大厅连接, " + std::to_string(id) + " 未发送");
        return;
    }
    Package pack(id);
    if (value) pack.Write(*value);
    hall->SendPacket(pack);
}

// Hands an empty package to the hall connection through PushPackage instead of SendPacket, so the
// scene jumps take the path of a message and not of a request. They too need a hall connection to
// exist.
void TestEditBtnControl::PostLocal(std::int32_t id) {
    NetBase* hall = AppServices::HallNet.get();
    if (!hall) {
        engine::Log::Warning("TestEditBtnControl: 没有大厅连接, 本地消息 " + std::to_string(id) + " 未发出");
        return;
    }
    hall->PushPackage(std::make_shared<Package>(id));
}

// Shows the panel before the answer is there. The text changes only when RequestTestInfo receives
// the reply.
void TestEditBtnControl::TestEditBtnClick() {
    if (auto* panel = TestEditBgImage.get()) panel->SetActive(true);
    SendToHall(static_cast<std::int32_t>(PackCommand::CS_RequestTestInfo));
}

void TestEditBtnControl::CloseBtnClick() {
    if (auto* panel = TestEditBgImage.get()) panel->SetActive(false);
}

void TestEditBtnControl::RequestTestInfo(const PackagePtr& pack) {
    if (!pack) return;
    // Reading starts from the beginning of the body, wherever the position stood before.
    pack->Reset();
    // Two integers, an 8-byte number and a third integer make 20 bytes. With 19 left nothing is
    // read, so the text never mixes new values with missing ones.
    if (pack->Remaining() < 4 + 4 + 8 + 4) {
        engine::Log::Warning("TestEditBtnControl: 593 消息长度不足");
        return;
    }
    const std::int32_t r = pack->ReadInt();
    const std::int32_t f = pack->ReadInt();
    const double m = pack->ReadFloat();
    const std::int32_t layer = pack->ReadInt();
    if (auto* text = userInfoText.get())
        text->SetText("用户R值:" + std::to_string(r) + "   用户F值:" + std::to_string(f) +
                      "   用户M值:" + engine::FormatNumberN2(m) + "  用户层级:" + std::to_string(layer));
}

// Works in three steps: the account values, the game recording, then the user layer. A bad number
// in either of the first two ends the method, but whatever an earlier step sent or set stays in
// force.
void TestEditBtnControl::SureBtnClick() {
    engine::InputField* account[] = {expField.get(), ticketField.get(), itemField.get(), itemNumField.get()};
    for (auto* field : account)
        if (field && field->text().empty()) field->SetText("0");
    std::int32_t values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // All four values are parsed before anything is sent, so one bad field holds back the
        // whole account request. An unset field counts as 0.
        const auto value = ParseInt32(account[i] ? account[i]->text() : "0");
        if (!value) {
            engine::Log::Error("TestEditBtnControl: 不是32位整数: " + (account[i] ? account[i]->text() : std::string()));
            return;
        }
        values[i] = *value;
    }
    if (NetLobby* lobby = NetLobby::Instance.get()) {
        lobby->SendTestEditMessage(values[0], values[1], values[2], values[3]);
    } else {
        engine::Log::Warning("TestEditBtnControl: 没有大厅连接, 5 未发送");
    }

    const std::string addBall = FieldText(addBallTimesField);
    // The recording settings change only in edit mode and with a filled field. Otherwise the hard
    // level stays as it was too, whatever the dropdown shows.
    if (!addBall.empty() && AppState::IsEidtModel) {
        const auto n = ParseInt32(addBall);
        if (!n) {
            engine::Log::Error("TestEditBtnControl: 不是32位整数: " + addBall);
            return;
        }
        AppState::IsOpenAutoGameRecord = *n >= 0;
        // Zero or more turns recording on and is stored as given. A negative number turns it off
        // and is stored as -1, so "0" records with 0 and "-5" gives -1.
        AppState::AddBallTime_ForRecordTest = *n >= 0 ? *n : -1;
        const int choice = HardLevelDropDown ? HardLevelDropDown->value() : 0;
        engine::Log::Info("169行 HardLevelDropDown.value:" + std::to_string(choice));
        // The dropdown counts from 0 and the hard levels from 1. A missing dropdown therefore
        // chooses level 1.
        Player::userChooseHardLevelId = choice + 1;
    }

    const std::string layerText = FieldText(changeUserLayer);
    if (!layerText.empty()) {
        const auto layer = ParseInt32(layerText);
        // Text that is no number, or a layer below 1, is passed over without a log line.
        if (layer && *layer > 0)
            SendToHall(static_cast<std::int32_t>(PackCommand::CS_ChangeUserLayer_ForTest), *layer);
    }
}

void TestEditBtnControl::ClearFB() { sdk::SignInSdks::Facebook().LogOut(); }

void TestEditBtnControl::OpenWSJ() { SendToHall(static_cast<std::int32_t>(PackCommand::CS_TestOpenWSJ)); }

void TestEditBtnControl::ClearAB() {
    // The paths are logged before ClearAll, while the table still lists the bundles about to be
    // unloaded.
    for (const auto& [path, bundle] : ABManager::path_Ab_Dic) engine::Log::Info("130行 卸载ab包 " + path);
    ABManager::ClearAll();
}

void TestEditBtnControl::ShowRewardVideo() {
    engine::Log::Info("ShowRewardVideo  展示激励视频广告");
    if (MaxAdsManager* ads = MaxAdsManager::instanse.get()) ads->ShowRewardVideo(kAdPlacement);
    else engine::Log::Error("TestEditBtnControl: 没有 MaxAdsManager");
}

void TestEditBtnControl::ShowInterstitialDebugView() {
    engine::Log::Info("ShowInterstitialDebugView  展示插屏广告");
    sdk::SdkServices::AdMediation().ShowMediationDebugger();
}

void TestEditBtnControl::LoadInterstitialBtnClick() {
    engine::Log::Info("LoadInterstitialBtnClick  加载插屏广告");
    if (MaxAdsManager* ads = MaxAdsManager::instanse.get()) ads->showInterstitialAd(kAdPlacement);
    else engine::Log::Error("TestEditBtnControl: 没有 MaxAdsManager");
}

// Builds the long link and shares it directly, with no shortening request in between. Of the two
// link tests this one sets the Android fallback address.
void TestEditBtnControl::LongDynamicLinkBtnClick() {
    engine::Log::Info("204行 LongDynamicLinkBtnClick");
    sdk::DynamicLinkComponents c = TestLink();
    c.androidFallbackUrl = Setting("DynamicLinkFallbackUrl");
    const std::string link = sdk::DynamicLinks::Builder().LongDynamicLink(c);
    engine::Log::Info("211行  LongDynamicLink:" + link);
    MyFB::FBShareLink(
        link, "测试长动态连接", kShareDescription, TestPicture(),
        [](const std::string& postId) { engine::Log::Info("分享长动态连接成功  postId:" + postId); },
        [](bool isCancel, const std::string& errorInfo) {
            engine::Log::Info("分享长度动态连接失败  isCancel:" + TrueFalse(isCancel) + "  errorInfo:" + errorInfo);
        });
}

// Builds a long link with fixed campaign values and asks GameManager to shorten it. Sharing
// happens later, in the callback, which captures nothing from the panel and so does not depend on
// it still existing.
void TestEditBtnControl::ShortDynamicLincBtnClick() {
    engine::Log::Info("223行 ShortDynamicLincBtnClick");
    sdk::DynamicLinkComponents c = TestLink();
    c.utmSource = "mysource";
    c.utmMedium = "mymedium";
    c.utmCampaign = "mycampaign";
    c.utmTerm = "myterm";
    c.utmContent = "mycontent";
    const std::string link = sdk::DynamicLinks::Builder().LongDynamicLink(c);
    GameManager* gm = GameManager::Instance.get();
    if (!gm) {
        engine::Log::Error("TestEditBtnControl: 没有 GameManager");
        return;
    }
    // A failed short-link request shares nothing.
    gm->GetHTTPRequestShortLink(link, [](bool success, const std::string& shortLink) {
        if (!success) return;
        MyFB::FBShareLink(
            shortLink, "测试短动态连接", kShareDescription, TestPicture(),
            [](const std::string& postId) { engine::Log::Info("分享短动态连接成功  postId:" + postId); },
            [](bool isCancel, const std::string& errorInfo) {
                engine::Log::Info("分享短动态连接失败  isCancel:" + TrueFalse(isCancel) + "  errorInfo:" + errorInfo);
            });
    });
}

void TestEditBtnControl::GoMainLineBtnClick() { PostLocal(static_cast<std::int32_t>(PackCommand::CC_GoMainLineScene)); }
void TestEditBtnControl::GoDecorationSystemBtnClick() {
    PostLocal(static_cast<std::int32_t>(PackCommand::CC_GoDecorationScene));
}
void TestEditBtnControl::GoTargetSystemBtnClick() {
    PostLocal(static_cast<std::int32_t>(PackCommand::CC_GoTargetSystemScene));
}

// The label sits on a child object named "Text". If the button, the child or its text component is
// absent, nothing changes.
void TestEditBtnControl::SetRecorderButtonText(const char* text) {
    auto* button = RecordCommonAwardCardInfo_Btn.get();
    engine::GameObject* child = button ? button->gameObject()->FindChild("Text") : nullptr;
    if (auto* label = child ? child->GetComponent<engine::Text>() : nullptr) label->SetText(text);
}

void TestEditBtnControl::RecordCommonAwardCardInfo_Btn_Click() {
    // The flag is flipped first, and the label and the recorder then follow its new value.
    AppState::IsOpen_RecordCommonAwardCardInfo = !AppState::IsOpen_RecordCommonAwardCardInfo;
    if (AppState::IsOpen_RecordCommonAwardCardInfo) {
        SetRecorderButtonText(kRecorderOn);
        Open_RecordCommonAwardCardInfo();
    } else {
        SetRecorderButtonText(kRecorderOff);
        Close_RecordCommonAwardCardInfo();
    }
}

void TestEditBtnControl::Open_RecordCommonAwardCardInfo() {
    if (!InDevelopmentEditorOnWindows()) return;
    // One recorder per object is enough: a second would register its own handler and write every
    // award line twice.
    if (gameObject()->GetComponent<TestRecordCommonAwardCardInfo>()) return;
    gameObject()->AddComponent<TestRecordCommonAwardCardInfo>();
}

void TestEditBtnControl::Close_RecordCommonAwardCardInfo() {
    // Destroying the component also ends the recording, since its OnDestroy removes the award
    // handler. With no recorder present the call does nothing.
    if (auto* recorder = gameObject()->GetComponent<TestRecordCommonAwardCardInfo>()) engine::Destroy(recorder);
}

}  // namespace bingo

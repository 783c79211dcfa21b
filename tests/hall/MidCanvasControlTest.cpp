// The popup queue: ordering by type, showing templates and actions, skipping entries still downloading,
// the kept message of an entry, and closing.
#include "hall/MidCanvasControl.h"

#include "content/ABManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "net/NetBase.h"
#include "base/Player.h"
#include "services/sdk/SdkRecorder.h"
#include "net/AppServices.h"
#include "net/LobbyServices.h"
#include "startup/AppHooks.h"
#include "content/BundleAssets.h"
#include "startup/GameManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using bingo::ABName;
using bingo::MidCanvasControl;

// Adds nothing to NetBase; it gives the rank award test a component to put in HallNet, whose
// queued messages can then be counted.
class QueueOnlyNet : public bingo::NetBase {};

// Builds the canvas by hand: the control on MidCanvas and its dim layer as a child. Tests queue
// entries with Add, call ShowPush, then read three things: the entries left in pushPrefabArr, the
// layer's children (the popups) and whether the layer is active.
class MidCanvasControlTest : public testsupport::EngineFixture {
protected:
    MidCanvasControlTest() {
        auto* canvas = engine::GameObject::Create("MidCanvas");
        mid = canvas->AddComponent<MidCanvasControl>();
        bg = engine::GameObject::Create("blackBg", canvas->transform());
        // The layer needs an Image because showing a template sets the dimming alpha on it.
        bg->AddComponent<engine::Image>();
        // An active layer counts as a popup on show, so the fixture starts with it off; otherwise
        // ShowPushIfIdle would do nothing.
        bg->SetActive(false);
        mid->blackBg = bg;
    }

    // Shorthand that leaves a test only the values it varies. By default an entry has no action
    // and no message; the returned model is the queued object itself, so changes made to it
    // afterwards still count when it is shown.
    bingo::PushModelPtr Add(const std::string& path, int type, std::function<void()> action = {},
                            bool first = false, std::int32_t msgId = 0, bingo::PackagePtr pack = nullptr) {
        return mid->AddPush(ABName::None, path, "View", msgId, std::move(pack), std::move(action), first, true, type,
                            true);
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& m : mid->pushPrefabArr) out.push_back(m->localPath);
        return out;
    }
    // Packs a one-view bundle to the place in the persistent folder where the control looks for
    // the same relative path, so relative must equal the path given to Add. The view must be
    // called "View", the name Add asks for. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void PackView(const std::string& relative, const std::string& viewName) {
        const auto folder = temp_.path() / "bundle_src";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (viewName + ".view.json")) << R"({"name":")" + viewName + R"("})";
        const std::string out = persistentDir() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        ASSERT_TRUE(engine::PackBundleFolder(folder.string(), out, {}));
    }

    MidCanvasControl* mid = nullptr;
    engine::GameObject* bg = nullptr;
};

TEST_F(MidCanvasControlTest, TheQueueIsOrderedByTypeLowestFirst) {
    Add("a", 3);
    Add("b", 3);
    Add("c", 1);
    ASSERT_EQ(mid->pushPrefabArr.size(), 3u);
    EXPECT_EQ(mid->pushPrefabArr.front()->localPath, "c");
    // Type 0 is lower than the queued 1 and 3, so d has to pass c, which was at the front until
    // now.
    Add("d", 0, {}, true);
    EXPECT_EQ(mid->pushPrefabArr.front()->localPath, "d");
    // Compares the type, not the path: a and b share type 3, and this test does not fix which of
    // them comes last.
    EXPECT_EQ(mid->pushPrefabArr.back()->type, 3);
}

TEST_F(MidCanvasControlTest, AnEntryKeepsItsMessageOnlyWithAPositiveIdAndAPackage) {
    auto pack = std::make_shared<bingo::Package>(bingo::PackCommand::SC_GetRankAward);
    // The id -1 fails the rule although a package is given, so the entry stores 0 and no package;
    // the next case fails it the other way round.
    const auto none = Add("a", 1, {}, false, -1, pack);
    EXPECT_EQ(none->msgId, 0);
    EXPECT_FALSE(none->pack);
    const auto noPack = Add("b", 1, {}, false, 170, nullptr);
    EXPECT_EQ(noPack->msgId, 0);
    const auto kept = Add("c", 1, {}, false, 170, pack);
    EXPECT_EQ(kept->msgId, 170);
    // Pointer equality: the entry holds the caller's package, not a copy.
    EXPECT_EQ(kept->pack, pack);
    EXPECT_TRUE(kept->IsShowClickAudio);
    EXPECT_FALSE(bg->activeSelf()) << "AddPush shows nothing";
}

TEST_F(MidCanvasControlTest, ShowPushOnAnEmptyQueueClearsAndHidesTheLayer) {
    bg->SetActive(true);
    engine::GameObject::Create("old", bg->transform());
    mid->ShowPush();
    // Step a frame before counting, so that removals left to the end of the frame have taken
    // place.
    Step(1);
    EXPECT_EQ(bg->childCount(), 0);
    EXPECT_FALSE(bg->activeSelf());
}

TEST_F(MidCanvasControlTest, ATemplateIsShownUnderTheDimLayerWithItsAlpha) {
    PackView("UI/UIRank/uirank.abpack", "View");
    Add("UI/UIRank/uirank.abpack", 3);
    mid->ShowPush();
    EXPECT_TRUE(bg->activeSelf());
    ASSERT_EQ(bg->childCount(), 1);
    EXPECT_EQ(bg->GetChild(0)->name(), "View(Clone)");
    // 210 of 255 is an alpha of about 0.82. No frame has been stepped since ShowPush, so the scale
    // checked next is still the tween's starting value.
    EXPECT_FLOAT_EQ(bg->GetComponent<engine::Image>()->color().a, 210.0f / 255.0f);
    EXPECT_FLOAT_EQ(bg->GetChild(0)->transform()->localScale().x, 0.3f) << "the pop-open tween starts";
    EXPECT_TRUE(mid->pushPrefabArr.empty());
}

TEST_F(MidCanvasControlTest, AnEntryStillDownloadingIsDroppedAndTheNextShownInTheSameCall) {
    PackView("ok.abpack", "View");
    Add("busy.abpack", 1);
    Add("ok.abpack", 2);
    // Stands in for the download queue and reports only busy.abpack as downloading. With type 1
    // that entry is reached before ok.abpack.
    bingo::AppServices::IsAbPathInDownloadQuene = [](const std::string& p) { return p == "busy.abpack"; };
    testsupport::LogCapture log(true);
    mid->ShowPush();
    EXPECT_TRUE(log.Contains("153行 ShowPush()  Ab包 busy.abpack 正在下载中"));
    ASSERT_EQ(bg->childCount(), 1);
    // The busy entry is gone too: it is skipped for good, not put back for a later try.
    EXPECT_TRUE(mid->pushPrefabArr.empty());
}

TEST_F(MidCanvasControlTest, AnActionEntryRunsItsActionAndLeavesTheLayerToIt) {
    int runs = 0;
    Add("", 3, [&runs] { ++runs; });
    Add("later", 4);
    mid->ShowPush();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bg->activeSelf());
    // One ShowPush call handles one entry once something has run, so "later" waits although the
    // layer stayed hidden.
    EXPECT_EQ(Paths(), std::vector<std::string>{"later"});
}

TEST_F(MidCanvasControlTest, AMissingTemplateShowsTheNextEntry) {
    PackView("ok.abpack", "View");
    testsupport::LogCapture log(true);
    Add("missing.abpack", 1);
    Add("ok.abpack", 2);
    mid->ShowPush();
    ASSERT_EQ(bg->childCount(), 1);
    EXPECT_EQ(bg->GetChild(0)->name(), "View(Clone)");
}

TEST_F(MidCanvasControlTest, DestroyAllAndHiddenKeepsTheQueue) {
    PackView("ok.abpack", "View");
    Add("ok.abpack", 1);
    Add("ok.abpack", 2);
    mid->ShowPush();
    mid->DestroyAllAndHidden();
    Step(1);
    EXPECT_EQ(bg->childCount(), 0);
    EXPECT_FALSE(bg->activeSelf());
    // Two were queued and one was taken by ShowPush; clearing the layer does not touch the other,
    // which CloseAndShowNext then shows.
    EXPECT_EQ(mid->pushPrefabArr.size(), 1u);
    mid->CloseAndShowNext();
    EXPECT_TRUE(bg->activeSelf());
    EXPECT_TRUE(mid->pushPrefabArr.empty());
    mid->CloseAndShowNext();
    Step(1);
    EXPECT_FALSE(bg->activeSelf());
}

TEST_F(MidCanvasControlTest, AKeptRankAwardGoesToThePopupAs1015OnlyFromARegisteredBundle) {
    auto* hall = engine::GameObject::Create("NetLobby")->AddComponent<QueueOnlyNet>();
    bingo::AppServices::HallNet = hall;
    PackView("UI/UIRank/uirank.abpack", "View");
    auto award = std::make_shared<bingo::Package>(bingo::PackCommand::SC_GetRankAward);
    Add("UI/UIRank/uirank.abpack", 1, {}, false, 170, award);
    mid->ShowPush();
    EXPECT_EQ(hall->QueueCount(), 0u) << "the bundle was loaded by this show";
    auto again = std::make_shared<bingo::Package>(bingo::PackCommand::SC_GetRankAward);
    Add("UI/UIRank/uirank.abpack", 1, {}, false, 170, again);
    // The first show registered the bundle, so this one finds it loaded and hands the kept package
    // to HallNet. The queue count goes from 0 to 1, and the id is rewritten in the package itself.
    mid->ShowPush();
    EXPECT_EQ(hall->QueueCount(), 1u);
    EXPECT_EQ(again->msgid, bingo::PackCommand::CC_PushRankAward);
}

TEST_F(MidCanvasControlTest, ASecondCanvasDestroysItself) {
    // A Ref turns false once its component is destroyed, which a plain pointer could not show.
    engine::Ref<MidCanvasControl> second = engine::GameObject::Create("Mid2")->AddComponent<MidCanvasControl>();
    Step(1);
    EXPECT_EQ(MidCanvasControl::Instance.get(), mid);
    EXPECT_FALSE(second);
}

TEST_F(MidCanvasControlTest, StopEmptiesTheQueueAndLeavesThePopupOnShow) {
    PackView("ok.abpack", "View");
    Add("ok.abpack", 1);
    Add("ok.abpack", 2);
    Add("ok.abpack", 3);
    mid->ShowPush();
    ASSERT_EQ(bg->childCount(), 1);
    // Of three entries one is on show; Stop drops the other two but leaves the visible popup
    // alone.
    mid->Stop();
    EXPECT_TRUE(mid->pushPrefabArr.empty());
    EXPECT_TRUE(bg->activeSelf());
    EXPECT_EQ(bg->childCount(), 1);
    // The popup closes itself: with nothing queued the layer is cleared and hidden.
    engine::Destroy(bg->GetChild(0));
    mid->CloseAndShowNext();
    Step(1);
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_EQ(bg->childCount(), 0);
}

TEST_F(MidCanvasControlTest, HiddenBlackBgKeepsTheChildrenAndGetBlackBgGivesTheLayer) {
    PackView("ok.abpack", "View");
    Add("ok.abpack", 1);
    mid->ShowPush();
    EXPECT_EQ(mid->GetBlackBg(), bg);
    // Unlike DestroyAllAndHidden, this only switches the layer off; the frame stepped next would
    // reveal a delayed removal of the child.
    mid->HiddenBlackBg();
    Step(1);
    EXPECT_FALSE(bg->activeSelf());
    EXPECT_EQ(bg->childCount(), 1);
}

TEST_F(MidCanvasControlTest, AFailureInsideShowIsReportedWithItsSevenPropertiesAndLosesTheEntry) {
    bingo::Player::pid = 4711;
    bingo::Player::ClubId = 12;
    PackView("ok.abpack", "View");
    bingo::sdk::SdkRecorder::Clear();
    auto model = Add("ok.abpack", 1, [] { throw std::runtime_error("view broke"); });
    // Changed after queueing, so the report must read the name from the model when the show fails;
    // it was "View" when added.
    model->prefabName = "Broken";
    Add("ok.abpack", 5);
    testsupport::LogCapture log(true);
    // The exception from the action stays inside ShowPush, which turns it into one tracked event.
    mid->ShowPush();
    const auto calls = bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args["event"], "MidCanvasShowError");
    const auto& p = calls[0].args["properties"];
    // The last value tells whether the entry's bundle file exists: "True" here because PackView
    // wrote it.
    const std::pair<const char*, const char*> expected[] = {
        {"parameter_1", "4711"}, {"parameter_2", "12"}, {"parameter_3", "MidCanvasControl_Line_317"},
        {"parameter_4", "view broke"}, {"parameter_5", "ok.abpack"}, {"parameter_6", "Broken"},
        {"parameter_7", "True"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(p.value(key, std::string("<none>")), value) << key;
    EXPECT_EQ(p.size(), 7u);
    // The queue does not advance by itself.
    EXPECT_EQ(mid->pushPrefabArr.size(), 1u);
    EXPECT_FALSE(bg->activeSelf());
    bingo::Player::ResetStatics();
}

TEST_F(MidCanvasControlTest, TheFailureReportSaysFalseForAMissingOrEscapingBundleFile) {
    bingo::sdk::SdkRecorder::Clear();
    // Each failed show uses up its entry, so every round starts with an empty queue and adds
    // exactly one report. The second path climbs out of the persistent folder and must be reported
    // as absent whatever lies there.
    for (const char* path : {"missing.abpack", "../../etc/passwd"}) {
        auto model = Add(path, 1, [] { throw std::runtime_error("x"); });
        mid->ShowPush();
    }
    const auto calls = bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& c : calls) EXPECT_EQ(c.args["properties"]["parameter_7"], "False");
}

TEST_F(MidCanvasControlTest, TheConnectionsQueueThroughItsHooksAndShowOnlyWhenNoPopupIsOnShow) {
    ASSERT_TRUE(bingo::LobbyServices::AddPush && bingo::LobbyServices::ShowPushIfIdle);
    bingo::LobbyServices::AddPush("UI/UIGIFT/uigift.abpack", "GIFT", -1, nullptr, 1);
    ASSERT_EQ(mid->pushPrefabArr.size(), 1u);
    const auto& push = *mid->pushPrefabArr[0];
    EXPECT_EQ(push.abName, ABName::None);
    EXPECT_EQ(push.type, 1);
    EXPECT_TRUE(push.showBlackBgAlph);
    EXPECT_TRUE(push.clearBgBeforeShow);
    EXPECT_FALSE(push.doLocalPush);
    EXPECT_FALSE(push.pack);
    EXPECT_EQ(push.msgId, 0) << "no package is kept";

    int ran = 0;
    bg->SetActive(true);  // a popup is on show: the request to show changes nothing
    // Type 0 puts this action ahead of the type 1 gift entry, so it is what runs once the layer is
    // inactive.
    bingo::LobbyServices::AddPush("", "", 0, [&ran] { ++ran; }, 0);
    bingo::LobbyServices::ShowPushIfIdle();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(mid->pushPrefabArr.size(), 2u);
    bg->SetActive(false);
    bingo::LobbyServices::ShowPushIfIdle();
    EXPECT_EQ(ran, 1) << "the action of the lowest type shows first";
}

TEST_F(MidCanvasControlTest, ItsHooksForTheApplicationObjectGoWithIt) {
    ASSERT_TRUE(bingo::AppHooks::PopupLayer && bingo::AppHooks::MidCanvas && bingo::AppHooks::DestroyAllAndHidden &&
                bingo::AppHooks::ShowPrefabClick);
    EXPECT_EQ(bingo::AppHooks::PopupLayer(), bg);
    EXPECT_EQ(bingo::AppHooks::MidCanvas(), mid->gameObject());
    engine::GameObject::Create("child", bg->transform());
    bg->SetActive(true);
    bingo::AppHooks::DestroyAllAndHidden();
    Step();
    EXPECT_EQ(bg->childCount(), 0);
    EXPECT_FALSE(bg->activeSelf());

    // The hooks call into this control, so they have to be emptied when it is destroyed; callers
    // test them before use, as the checks below do.
    engine::Destroy(mid->gameObject());
    Step();
    EXPECT_FALSE(bingo::AppHooks::PopupLayer);
    EXPECT_FALSE(bingo::LobbyServices::AddPush);
}

}  // namespace

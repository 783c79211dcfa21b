// The achievement canvas against a loopback hall server (134 ids, 158 notices) and the hall's activity
// icons against the real activity updater on a loopback https resource server (package check, popup,
// click reports and the gift click log 182 on the hall server).
#include "hall/AchievementCanvasControl.h"
#include "hall/ActiveBtnPrefab.h"

#include "base/Player.h"
#include "config/csvAchievementModel.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CheckActiveManager.h"
#include "net/NetEventHandler.h"
#include "services/sdk/SdkRecorder.h"
#include "support/hall/HallFixture.h"
#include "ui/NetToSever.h"

namespace {

using bingo::AchievementCanvasControl;
using bingo::ActiveBtnPrefab;
using bingo::Player;

// Drives the achievement toast, the daily task notice and the activity icons frame by frame, with
// the server end in the same process. A notice goes out through ServerSends, is dispatched on the
// client while frames are stepped, and then shows in Player, the canvas or the mid layer. Checks
// on its effect therefore wait first, with StepUntil, for a state or for a Counter to move.
// ActivityIconTest builds on this fixture: it adds the waiting view and the activity updater, then
// taps icons whose packages arrive some frames later.
class AchievementAndIconTest : public halltest::HallFixture {
protected:
    AchievementAndIconTest() {
        OpenHall();
        canvasControl_ = AchievementCanvasControl::Create();
        Step();
    }

    // Puts one row into the table the canvas looks ids up in, replacing a row of the same id. The
    // awards text has fields split by '#': in "0#5#10" the first tells an item reward (0) from
    // others and the last is the count shown as "x10".
    static void Achievement(int id, const std::string& name, const std::string& awards) {
        auto row = std::make_shared<bingo::AchievementModel>();
        row->Id = id;
        row->Name = name;
        row->Achievement_type = "3#x";
        row->Complete_awards = awards;
        bingo::csvAchievementModel::dictWithId.InsertOrAssign(id, row);
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper only:
    // the calling test runs on and fails later at its own wait.
    void ServerSends(std::int32_t id, std::function<void(bingo::Package&)> fill) {
        bingo::Package p(id);
        fill(p);
        ASSERT_TRUE(wire_.Send(-1, p));
    }
    // Counts the dispatches of an id on the client.
    std::size_t* Counter(std::int32_t id) {
        // The handler and the caller both keep hold of this map entry. Entries of a std::map do
        // not move when others are added, so both stay valid. A second call for an id continues
        // the old count, so callers that reuse an id compare with the value before.
        auto& n = counts_[id];
        bingo::NetEventHandler::AddNetEvent(id, bingo::PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(id),
                                                                                  [&n](const bingo::PackagePtr&) { ++n; }));
        return &n;
    }
    // Counts over all Track calls recorded so far, so the expected number grows with each tap
    // within a test.
    static std::size_t ClickReports() {
        std::size_t n = 0;
        for (const auto& call : bingo::sdk::SdkRecorder::CallsOf("EventTracking", "Track"))
            n += call.args["event"] == "T06" ? 1 : 0;
        return n;
    }

    AchievementCanvasControl* canvasControl_ = nullptr;
    std::map<std::int32_t, std::size_t> counts_;
};

TEST_F(AchievementAndIconTest, ThreeAchievementsInARoundGiveOneToastOfTheLast) {
    Achievement(1, "First", "0#5#10");
    Achievement(2, "Second", "0#6#20");
    Achievement(3, "Third", "1#7#30");
    // One package per id, so the list must gather the three in the order sent before anything is
    // shown.
    for (int id : {1, 2, 3}) ServerSends(134, [id](bingo::Package& p) { p.Write(static_cast<std::int32_t>(id)); });
    ASSERT_TRUE(StepUntil([] { return Player::achievementArr.size() == 3; }));
    EXPECT_EQ(Player::achievementArr, (std::vector<std::int32_t>{1, 2, 3}));

    engine::Transform* toast = canvasControl_->AchievementObjModel->transform();
    const float x = toast->localPosition().x;
    canvasControl_->ShowUserAchievement();
    EXPECT_TRUE(Player::achievementArr.empty());
    EXPECT_EQ(canvasControl_->midText->text(), "Third");
    EXPECT_EQ(canvasControl_->numText->text(), "x30");
    // The checks fall 1.05 s, 2.85 s and 4.05 s after the toast starts: slid in, still held, and
    // back where it began.
    StepSeconds(1.05f);
    EXPECT_NEAR(toast->localPosition().x, x - 400, 0.01);  // screen 1280 wide: one toast width
    StepSeconds(1.8f);  // it stays for 2 s
    EXPECT_NEAR(toast->localPosition().x, x - 400, 0.01);
    StepSeconds(1.2f);
    EXPECT_NEAR(toast->localPosition().x, x, 0.01);
    canvasControl_->ShowUserAchievement();  // nothing left to show
    StepSeconds(0.5f);
    EXPECT_NEAR(toast->localPosition().x, x, 0.01);
}

TEST_F(AchievementAndIconTest, TheRewardCellSetsTheCountAndOnlyAnItemRewardTheIcon) {
    auto texture = std::make_shared<engine::Texture2D>(4, 4);
    auto kept = engine::Sprite::Create(texture, {0, 0, 4, 4});
    struct Case {
        const char* awards;
        const char* count;
        bool iconEmptied;  // the item sprite is not in the icon bundle here
    };
    // With three fields the last sets the count: "0#12#500" gives x500. Its leading 0 also makes
    // the canvas look up an item sprite, which comes back empty here, while a leading 1 leaves the
    // icon alone. With two fields or none, neither count nor icon is touched.
    const Case cases[] = {{"0#12#500", "x500", true}, {"1#12#500", "x500", false}, {"12#500", "before", false}, {"", "before", false}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.awards);
        ++id;
        Achievement(id, "A" + std::to_string(id), c.awards);
        // Known values go in before each case, so that "left alone" can be told from "set".
        canvasControl_->numText->SetText("before");
        canvasControl_->rightIconImage->SetSprite(kept);
        Player::achievementArr = {id};
        canvasControl_->ShowUserAchievement();
        EXPECT_EQ(canvasControl_->numText->text(), c.count);
        EXPECT_EQ(canvasControl_->rightIconImage->sprite() == nullptr, c.iconEmptied);
        EXPECT_EQ(canvasControl_->midText->text(), "A" + std::to_string(id));
    }
    // An id without a row keeps the texts and still slides.
    Player::achievementArr = {999};
    canvasControl_->ShowUserAchievement();
    // id still holds 14 from the last case, so the text must still read "A14".
    EXPECT_EQ(canvasControl_->midText->text(), "A" + std::to_string(id));
    EXPECT_TRUE(Player::achievementArr.empty());
}

TEST_F(AchievementAndIconTest, TheDailyTaskNoticeIsQueuedOnlyForFiveAndStartedOnlyInTheHallOrReady) {
    struct Case {
        std::int16_t value;
        bingo::PlayerCurrentScene scene;
        std::size_t queued;
        bool started;
    };
    const Case cases[] = {
        {4, bingo::PlayerCurrentScene::PlayerAtHallScene, 0, false},
        {5, bingo::PlayerCurrentScene::PlayerAtHallScene, 0, true},  // queued and shown at once
        {5, bingo::PlayerCurrentScene::PlayerAtReadyScene, 0, true},
        {5, bingo::PlayerCurrentScene::PlayerAtGameScene, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scene) * 10 + c.value);
        // The cases share one mid layer, so what the previous one queued or showed is cleared
        // first. The dim layer is made opaque because an alpha of 0 is what later proves that an
        // entry was shown.
        mid_->Stop();
        mid_->theFrontModel = nullptr;
        mid_->blackBg->SetActive(false);
        mid_->blackBg->GetComponent<engine::Image>()->SetColor({1, 1, 1, 1});
        Player::currentScene = c.scene;
        std::size_t* seen = Counter(158);
        const std::size_t before = *seen;
        ServerSends(158, [&](bingo::Package& p) { p.Write(c.value); });
        // Waits for the dispatch itself: with value 4 nothing else changes, and checking earlier
        // would pass without the notice having arrived.
        ASSERT_TRUE(StepUntil([&] { return *seen > before; }));
        EXPECT_EQ(mid_->pushPrefabArr.size(), c.queued);
        // Shown: the entry's transparent dim layer was applied.
        EXPECT_EQ(mid_->blackBg->GetComponent<engine::Image>()->color().a == 0, c.started);
        // Uses the same owner and id as Counter did, because the next case registers its own
        // handler.
        bingo::NetEventHandler::RomoveNetEvent(158, bingo::PackageEventHandler::Keyed(this, 158, nullptr));
    }
}

class ActivityIconTest : public AchievementAndIconTest {
protected:
    // The waiting view is kept inactive until progressBg is set, so the component first becomes
    // active with its background in place.
    ActivityIconTest() {
        auto* waiting = engine::GameObject::Create("NetToSever");
        waiting->SetActive(false);
        auto* bg = engine::GameObject::Create("progressBg", waiting->transform());
        bg->SetActive(false);
        waiting->AddComponent<bingo::NetToSever>()->progressBg = bg;
        waiting->SetActive(true);
        engine::GameObject::Create("ActiveProgressModel")->AddComponent<bingo::CheckActiveManager>();
        Step();
    }
    // A hall icon for the row: a button child "ClickBtn" under the map's canvas.
    ActiveBtnPrefab* Icon(const std::shared_ptr<bingo::SystemUIBtnModel>& row, float x) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Icon" + std::to_string(row->Id), canvas_->transform());
        static_cast<engine::RectTransform*>(go->transform())->SetSizeDelta({100, 100});
        go->transform()->SetLocalPosition({x, -200, 0});
        auto* click = engine::GameObject::CreateWith<engine::RectTransform>("ClickBtn", go->transform());
        static_cast<engine::RectTransform*>(click->transform())->SetSizeDelta({100, 100});
        auto* image = click->AddComponent<engine::Image>();
        click->AddComponent<engine::Button>()->targetGraphic = image;
        auto* icon = go->AddComponent<ActiveBtnPrefab>();
        // The row is set before the first frame is stepped, so the icon does not start without a
        // model.
        icon->model = row;
        Step();
        return icon;
    }
    engine::GameObject* ButtonOf(ActiveBtnPrefab* icon) { return icon->gameObject()->FindChild("ClickBtn"); }
    bool WaitingShown() const { return bingo::NetToSever::Instance->IsShown(); }
};

TEST_F(ActivityIconTest, ATapChecksThePackageThenOpensThePopupWithOneClickReportAndOneGiftLog) {
    auto row = ServeActivity(7, "1.0.1");
    ActiveBtnPrefab* icon = Icon(row, 0);
    std::size_t* pushedOut = Counter(ActiveBtnPrefab::kSomeViewPushOutToShow);
    Press(ButtonOf(icon));
    EXPECT_EQ(ClickReports(), 1u);
    EXPECT_TRUE(WaitingShown());
    ASSERT_TRUE(StepUntil([&] { return bool(icon->showObj); }));
    EXPECT_FALSE(WaitingShown());
    EXPECT_EQ(icon->showObj->transform()->parent(), mid_->blackBg->transform());
    EXPECT_TRUE(mid_->blackBg->activeSelf());
    EXPECT_TRUE(Exists(persistentDir() + "/" + row->ShowPrefabABLocalPath));
    EXPECT_EQ(ClickReports(), 1u);  // the rerun after the check reports nothing again
    ASSERT_TRUE(StepUntil([&] { return WireCount(182) >= 1; }));
    // The wait above would also end if two logs were on their way; the extra time lets a duplicate
    // arrive before the exact count is checked.
    StepSeconds(0.3f);
    EXPECT_EQ(WireCount(182), 1u);
    const auto gift = wire_.Received();
    for (const auto& p : gift) {
        if (static_cast<std::int32_t>(p->msgid) != 182) continue;
        p->Reset();
        EXPECT_EQ(p->ReadInt(), 2);
    }
    EXPECT_EQ(*pushedOut, 2u);  // the tap and the rerun

    // A tap while its popup is open reports and posts again but opens nothing new.
    Press(ButtonOf(icon));
    StepSeconds(0.2f);
    EXPECT_EQ(ClickReports(), 2u);
    EXPECT_EQ(mid_->blackBg->transform()->childCount(), 1);
    ASSERT_TRUE(StepUntil([&] { return WireCount(182) >= 2; }));
    // Two from the first tap and one from this: with the package already loaded there is no check
    // and no rerun.
    EXPECT_EQ(*pushedOut, 3u);

    // Closed, the next tap opens it at once from the kept template.
    engine::DestroyImmediate(icon->showObj.get());
    mid_->blackBg->SetActive(false);
    Press(ButtonOf(icon));
    EXPECT_TRUE(icon->showObj);
    EXPECT_FALSE(WaitingShown());
}

TEST_F(ActivityIconTest, TwoIconsBackToBackEachActOnlyOnTheirOwnPackage) {
    auto first = ServeActivity(11, "1.0.1");
    auto second = ServeActivity(12, "1.0.1");
    // The icons are 100 wide and 400 apart, so a tap on one cannot land on the other.
    ActiveBtnPrefab* a = Icon(first, -200);
    ActiveBtnPrefab* b = Icon(second, 200);
    Press(ButtonOf(a));
    Press(ButtonOf(b));
    // Waits for both templates, not both popups: a single popup opens, so a wait for two would run
    // out.
    ASSERT_TRUE(StepUntil([&] { return a->activePrefab && b->activePrefab; }));
    StepSeconds(0.3f);
    // One popup, on the dim layer, from whichever answered first; each icon loaded its own template.
    EXPECT_EQ(mid_->blackBg->transform()->childCount(), 1);
    EXPECT_NE(bool(a->showObj), bool(b->showObj));
    EXPECT_FALSE(WaitingShown());
    EXPECT_EQ(WireCount(182), 0u);  // not gift buttons
    // An answer for another row changes nothing on an icon.
    a->activePrefab = nullptr;
    // The template is cleared first so that a wrong reaction to the other row's id would show as a
    // new one.
    a->DownLoadEndWithSysId(second->Id);
    EXPECT_FALSE(a->activePrefab);
}

TEST_F(ActivityIconTest, AFailedPackageCheckEndsTheWaitingAndOpensNothing) {
    auto row = ServeActivity(9, "1.0.1");
    row->ShowPrefabABLocalPath = "UI/Activity/Activity9/missing.abpack";  // the package on the server has other files
    // Has to follow ServeActivity, which puts the package on the server; with this entry gone the
    // check cannot succeed.
    std::filesystem::remove_all(ServerBase() + "/UI/Activity/Activity9/Activity9");
    ActiveBtnPrefab* icon = Icon(row, 0);
    Press(ButtonOf(icon));
    EXPECT_TRUE(WaitingShown());
    ASSERT_TRUE(StepUntil([&] { return !WaitingShown(); }));
    // The waiting view is already gone; the added half second gives a late popup the chance to
    // appear and fail the checks.
    StepSeconds(0.5f);
    EXPECT_FALSE(icon->showObj);
    EXPECT_FALSE(mid_->blackBg->activeSelf());
}

}  // namespace

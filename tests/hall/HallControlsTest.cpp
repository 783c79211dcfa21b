// The hall's small controls, the award countdown and its watcher, and the horse-race and garden pieces,
// on stepped time with seeded or scripted random draws; presses go through the event system.
#include "hall/ActiveBtnPrefab.h"
#include "hall/HallSmallControls.h"
#include "hall/UIHuaYuan.h"
#include "hall/UISaiMa.h"

#include "base/AppState.h"
#include "base/Player.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/NetEventHandler.h"
#include "services/sdk/SdkRecorder.h"
#include "support/hall/HallFixture.h"

namespace {

using bingo::Player;

// Unix seconds are scaled to ticks and added to the tick count of the Unix epoch, so the value
// uses the same scale as TargetAwardTime.Ticks.
constexpr std::int64_t kNow = engine::DateTime::UnixEpochTicks + 1'709'632'800LL * engine::DateTime::TicksPerSecond;
constexpr std::int64_t kSecond = engine::DateTime::TicksPerSecond;

// Stands for the award popup's component until it is part of the hall: found by its type name.
class AwardStandIn : public engine::Cloneable<AwardStandIn> {
public:
    std::string TypeName() const override { return "UIAward"; }
};

// Builds the controls by hand on the fixture's canvas and sets the award time relative to a fixed
// clock.
class HallControlsTest : public halltest::HallFixture {
protected:
    HallControlsTest() {
        // The wall clock stands still at kNow while frames are stepped, so the time left changes
        // only through AwardIn. A countdown of 59 s is still 59 s after the step.
        engine::WallClock::SetSource([] { return kNow; });
        engine::WallClock::SetUtcOffsetMinutes(0);
    }
    // Without a parent the object goes on the canvas, in the middle unless the test moves it, so
    // tests that press several controls set them apart.
    engine::GameObject* Ui(const char* name, engine::Transform* parent = nullptr, engine::Vector2 size = {100, 100}) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent ? parent : canvas_->transform());
        static_cast<engine::RectTransform*>(go->transform())->SetSizeDelta(size);
        return go;
    }
    engine::Button* ButtonOn(engine::GameObject* go) {
        auto* image = go->AddComponent<engine::Image>();
        auto* b = go->AddComponent<engine::Button>();
        // The image is what the tint test reads its colour from, so the button must know it as its
        // target graphic.
        b->targetGraphic = image;
        return b;
    }
    // A negative number puts the award in the past, which the tests use for a finished countdown.
    static void AwardIn(std::int64_t seconds) { Player::TargetAwardTime.Ticks = kNow + seconds * kSecond; }
};

TEST_F(HallControlsTest, TheAwardCountdownShowsTheTimeOfDayLeftAndHidesAtZero) {
    auto* holder = Ui("AwardTime");
    auto* text = Ui("Text", holder->transform())->AddComponent<engine::Text>();
    holder->AddComponent<bingo::ShowActiveAwardTime>()->timeText = text;
    struct Case {
        std::int64_t seconds;
        bool shown;
        const char* text;
    };
    // Whole days drop out of the text: 25 h and 61 s is 90061 s, or one day plus 01:01:01. By the
    // same rule 86400 s leaves 00:00:00, so the text is hidden although a full day remains.
    const Case cases[] = {{3600, true, "01:00:00"}, {3600 * 25 + 61, true, "01:01:01"}, {59, true, "00:00:59"},
                          {0, false, nullptr}, {-5, false, nullptr}, {86400, false, nullptr}};
    // One text object serves the whole table. The shown rows come first, so the row with 0 proves
    // that a visible text is switched off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        AwardIn(c.seconds);
        Step();
        EXPECT_EQ(text->gameObject()->activeSelf(), c.shown);
        // Hidden rows carry no text, because what a hidden label still holds is not part of the
        // rule.
        if (c.text) {
            EXPECT_EQ(text->text(), c.text);
        }
    }
}

// The countdown flips three times per case. The counts fit this rule: a first entry of 1 silences
// the two flips to running and leaves 1, a 0 silences the flip to stopped and leaves 2, and an
// empty list silences none. Later entries make no difference.
TEST_F(HallControlsTest, TheTimerWatcherAsksForTheLeftButtonsOncePerFlipUnlessTheLoginsFlagSaysSo) {
    OpenHall();
    std::size_t relays = 0;
    bingo::NetEventHandler::AddNetEvent(
        static_cast<std::int32_t>(bingo::PackCommand::CC_RefreshHallLeftActiveBtnsSetPos),
        bingo::PackageEventHandler::Keyed(this, 1, [&](const bingo::PackagePtr&) { ++relays; }));
    struct Case {
        std::vector<int> entries;
        std::size_t expected;  // over: running, stopped, running again
    };
    const Case cases[] = {{{1}, 1}, {{0}, 2}, {{1, 1}, 1}, {{}, 3}, {{0, 1}, 2}};
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: the size times ten plus the
        // first entry, or 9 for an empty list. {1, 1} gives 21 and {0, 1} gives 20.
        SCOPED_TRACE(c.entries.size() * 10 + (c.entries.empty() ? 9 : c.entries[0]));
        bingo::AppState::hallEntryIdArr = c.entries;
        // Each watcher starts with the award time in the past, so the first value of the loop
        // below is already a flip.
        AwardIn(-10);
        auto* watcher = Ui("Watcher")->AddComponent<bingo::HallAwardTimeRefreshControl>();
        // Cleared after the watcher is made, so only the flips of this case are counted.
        relays = 0;
        for (std::int64_t seconds : {600, -1, 120}) {
            AwardIn(seconds);
            Step(5);  // several frames on one side: one flip
        }
        EXPECT_EQ(relays, c.expected);
        EXPECT_TRUE(watcher->isShowTimeTextAndHiddenFirstObj);
        // A watcher left alive would send its own relays during the next case and spoil the count.
        engine::DestroyImmediate(watcher->gameObject());
    }
}

// The button does two separate things: it puts the popup in the queue, and it starts the queue if
// the black background is off.
TEST_F(HallControlsTest, TheRankListIsQueuedAndShownOnlyWhenNoPopupIsOnShow) {
    temp_.Write("rank/RankUIDisplay.view.json", R"({"name": "RankUIDisplay", "transform": {"type": "RectTransform"}})");
    // The bundle must lie under the persistent directory at the same relative path that the queue
    // entry carries as localPath, or the popup could not be loaded on the second press.
    Pack((temp_.path() / "rank").string(), persistentDir() + "/UI/UIRank/uirank.abpack", "UI/UIRank/uirank.abpack");
    auto* rank = Ui("RankBtn");
    ButtonOn(rank);
    rank->AddComponent<bingo::HallShowRank>();
    Step();
    mid_->blackBg->SetActive(true);  // another popup is on show
    Press(rank);
    ASSERT_EQ(mid_->pushPrefabArr.size(), 1u);
    EXPECT_EQ(mid_->pushPrefabArr[0]->prefabName, "RankUIDisplay");
    EXPECT_EQ(mid_->pushPrefabArr[0]->localPath, "UI/UIRank/uirank.abpack");
    EXPECT_EQ(mid_->pushPrefabArr[0]->type, 3);
    mid_->blackBg->SetActive(false);
    // Switching the background off does not start the queue by itself; the entry waits for the
    // next press.
    EXPECT_EQ(mid_->blackBg->transform()->childCount(), 0);
    Press(rank);  // idle now: queued, and the queue shows the first one
    EXPECT_TRUE(mid_->blackBg->activeSelf());
    ASSERT_EQ(mid_->blackBg->transform()->childCount(), 1);
    // The second press makes two entries and the first is taken out to be shown, so one remains.
    EXPECT_EQ(mid_->pushPrefabArr.size(), 1u);
}

TEST_F(HallControlsTest, SmallButtonsCloseTheGameListOpenTheHelpDeskAndTintTheNodeIcon) {
    auto* bottom = Ui("UIBottom");
    bottom->SetActive(false);
    auto* list = Ui("UIBottomGameList");
    auto* bgTap = Ui("TouchBg", nullptr, {1280, 720});
    // The backdrop covers the whole 1280 by 720 screen, so it goes to the back; otherwise it could
    // take the press meant for the service button.
    bgTap->transform()->SetSiblingIndex(0);
    ButtonOn(bgTap);
    auto* touch = bgTap->AddComponent<bingo::TouchBgBtnClick>();
    touch->UIBottom = bottom;
    touch->UIBottomGameList = list;
    auto* service = Ui("ServiceBtn");
    service->transform()->SetLocalPosition({400, 200, 0});
    service->AddComponent<bingo::ShowKeFuView>()->btn = ButtonOn(service);
    Step();
    Press(service);
    EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("CustomerService", "Show").size(), 1u);
    Press(bgTap);
    EXPECT_FALSE(list->activeSelf());
    EXPECT_TRUE(bottom->activeSelf());

    auto* node = Ui("NodeIcon");
    // Moved to the other side of the screen from the service button, so the two cannot cover each
    // other.
    node->transform()->SetLocalPosition({-400, 200, 0});
    engine::Button* icon = ButtonOn(node);
    node->AddComponent<bingo::HallGamePointClickColorControl>()->iconBtn = icon;
    engine::Canvas::ForceUpdateCanvases();
    engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(node));
    // Pressed by hand and not with Press, because the tint has to be read while the button is held
    // down.
    engine::Input::MouseDown();
    StepSeconds(0.15f);
    // The icon darkens to 200 / 255, about 0.78, within 0.15 s; alpha stays at 1, so it does not
    // turn transparent.
    EXPECT_NEAR(icon->targetGraphic->color().r, 200 / 255.0f, 1e-4);
    EXPECT_FLOAT_EQ(icon->targetGraphic->color().a, 1);
    engine::Input::MouseUp();
    StepSeconds(0.15f);
    EXPECT_FLOAT_EQ(icon->targetGraphic->color().r, 1);
}

TEST_F(HallControlsTest, TheWalkerPausesWalksAndLoopsAndWithoutStepsStandsStill) {
    auto* walker = Ui("Role");
    auto* animator = walker->AddComponent<engine::Animator>();
    auto* role = walker->AddComponent<bingo::RoleAni>();
    role->ani = animator;
    role->aniName = "walk";
    // One step: play the walk towards the lower right while moving to (50, 20) in 1 s.
    role->aniConfig = {{bingo::AniDirection::RightBottom, {50, 20, 0}, 1.0f}};
    // Two draws per loop, the pause before the walk and the pause after it. The first loop lasts
    // 1.5 + 1 + 2.5 = 5 s, and the second starts walking at 5 + 1.2 = 6.2 s.
    engine::Random::Script({1.5, 2.5, 1.2, 1.8});
    Step();
    EXPECT_FLOAT_EQ(animator->speed, 0);
    StepSeconds(1.4f);
    // About 1.43 s in, still inside the first pause of 1.5 s.
    EXPECT_EQ(animator->playCount(), 0);
    StepSeconds(0.2f);
    EXPECT_EQ(animator->playCount(), 1);
    EXPECT_EQ(animator->currentState(), "walk_2");
    EXPECT_FLOAT_EQ(animator->speed, 1);
    StepSeconds(1.0f);
    EXPECT_EQ(walker->transform()->localPosition(), (engine::Vector3{50, 20, 0}));
    // The walk ends at 2.5 s and this is about 2.63 s; the animator is frozen through its speed
    // and not stopped.
    EXPECT_FLOAT_EQ(animator->speed, 0);
    // Second loop, with the next pauses: it plays again where it stands.
    StepSeconds(2.5f + 1.0f);  // the loop ends at 5 s, its first pause is 1.2 s
    EXPECT_EQ(animator->playCount(), 1);
    // Goes from about 6.13 s to 6.43 s, across the second start at 6.2 s.
    StepSeconds(0.3f);
    EXPECT_EQ(animator->playCount(), 2);
    // The step's place is not added on top of the last one: after two loops the walker is still at
    // (50, 20) and not on its way to (100, 40).
    EXPECT_EQ(walker->transform()->localPosition(), (engine::Vector3{50, 20, 0}));
    // Both loops have drawn their two pauses, so a change in the number or timing of the draws
    // shows up here.
    EXPECT_EQ(engine::Random::ScriptedLeft(), 0u);

    auto* still = Ui("Still");
    auto* stillAni = still->AddComponent<engine::Animator>();
    auto* none = still->AddComponent<bingo::RoleAni>();
    // aniName and aniConfig stay empty: with no steps there must be no tween and no playback, just
    // an animator at speed 0.
    none->ani = stillAni;
    Step();
    EXPECT_FALSE(engine::Tweens::IsTweening(still->transform()));
    StepSeconds(5);
    EXPECT_FLOAT_EQ(stillAni->speed, 0);
    EXPECT_EQ(stillAni->playCount(), 0);
}

TEST_F(HallControlsTest, TheHorseRaceButtonWobblesOnlyWhenSwitchedOnFirstAtOnceThenFourToSevenSecondsApart) {
    // A fixed seed makes the run repeatable; the limits checked below hold for whatever gaps are
    // drawn.
    engine::Random::Seed(7);
    auto* holder = Ui("BuildSaima");
    auto* button = Ui("Btn", holder->transform());
    auto* build = holder->AddComponent<bingo::BuildSaima>();
    build->btn = ButtonOn(button);
    Step();
    // The component switches itself off at the start, so the ten seconds that follow must pass
    // without a wobble.
    EXPECT_FALSE(build->enabled());
    StepSeconds(10);
    EXPECT_FALSE(engine::Tweens::IsTweening(button->transform()));

    build->SetEnabled(true);
    std::vector<double> wobbles;
    double t = 0;
    // 900 frames at 30 a second are 30 s. Even with gaps of just over 7 s that leaves room for
    // five wobbles, so asking for four is no matter of luck.
    for (int frame = 0; frame < 30 * 30; ++frame) {
        const float before = build->diff_time;
        Step();
        t += 1.0 / 30;
        // A new wait is drawn with each wobble, so a changed diff_time marks the frame in which
        // one began.
        if (build->diff_time != before) {
            wobbles.push_back(t);
            EXPECT_GE(build->diff_time, 4.0f);
            EXPECT_LE(build->diff_time, 7.0f);
        }
    }
    ASSERT_GE(wobbles.size(), 4u);
    EXPECT_NEAR(wobbles[0], 1.0 / 30, 1e-6);  // the first diff_time is 0
    for (std::size_t i = 1; i < wobbles.size(); ++i) {
        EXPECT_GE(wobbles[i] - wobbles[i - 1], 4.0 - 1e-6);
        // The upper limit allows two extra frames, since a wobble can start only on a frame and so
        // comes a little after its time.
        EXPECT_LE(wobbles[i] - wobbles[i - 1], 7.0 + 2.0 / 30);
    }
}

// Adds a hand-built garden screen and replaces the award popup with a list of calls, so the tests
// can check who opened it and for which component.
class GardenTest : public HallControlsTest {
protected:
    GardenTest() {
        awardHolder_ = Ui("UIAward");
        awardHolder_->AddComponent<AwardStandIn>();
        // A null award or opener is recorded as an empty name, so a wrong call fails the
        // comparison instead of crashing the test.
        bingo::HallScreens::AwardShowIn = [this](engine::Component* award, engine::GameObject* opener) {
            awards.push_back({award ? award->TypeName() : "", opener ? opener->name() : ""});
        };
    }
    bingo::UIHuaYuan* Garden() {
        auto* screen = Ui("UIHuaYuan", nullptr, {1280, 720});
        // Inactive until the fields are filled in; ShowIn then opens the screen with its parts in
        // place.
        screen->SetActive(false);
        auto* garden = screen->AddComponent<bingo::UIHuaYuan>();
        auto* build = Ui("BuildBtn", screen->transform());
        build->transform()->SetLocalPosition({-300, 0, 0});
        garden->btn = ButtonOn(build);
        auto* up = Ui("Up", screen->transform());
        up->transform()->SetLocalPosition({300, 0, 0});
        garden->tf_up = up->transform();
        Ui("Gate", up->transform())->AddComponent<engine::Image>();
        Ui("Arrow", up->transform())->AddComponent<engine::Image>();
        auto* men = Ui("Men", up->transform());
        garden->btn_men = ButtonOn(men);
        garden->img_kuang = Ui("Kuang", screen->transform(), {1, 1})->AddComponent<engine::Image>();
        garden->img_sanjiao = Ui("SanJiao", screen->transform(), {1, 1})->AddComponent<engine::Image>();
        garden->img_buildmen = Ui("BuildMen", screen->transform(), {1, 1})->AddComponent<engine::Image>();
        // These pictures are decoration and must not catch presses meant for the build button or
        // the gate.
        garden->img_kuang->raycastTarget = garden->img_sanjiao->raycastTarget = garden->img_buildmen->raycastTarget = false;
        garden->particleObj = Ui("Particles", screen->transform(), {1, 1});
        garden->particleObj->SetActive(false);
        garden->uiAward = awardHolder_;
        garden->ShowIn();
        Step();
        return garden;
    }
    // The build button, then the gate, then the award 2.7 s after the gate is built.
    void Build(bingo::UIHuaYuan* garden) {
        Press(garden->btn->gameObject());
        EXPECT_TRUE(garden->tf_up->gameObject()->activeSelf());
        // Gives the gate time to come up before it is pressed; a much earlier press might not
        // count.
        StepSeconds(1.6f);
        Press(garden->btn_men->gameObject());
        EXPECT_TRUE(garden->particleObj->activeSelf());
        StepSeconds(0.4f);
        EXPECT_TRUE(garden->img_buildmen->gameObject()->activeSelf());
        EXPECT_FALSE(garden->img_kuang->gameObject()->activeSelf());
        // Only 0.4 s have passed since the gate was pressed, so the award must still be waiting.
        EXPECT_TRUE(awards.empty());
        // 0.4 s + 2.8 s = 3.2 s after the gate press, which takes the clock past the award's
        // delay.
        StepSeconds(2.8f);
        EXPECT_FALSE(garden->particleObj->activeSelf());
    }

    engine::GameObject* awardHolder_ = nullptr;
    std::vector<std::pair<std::string, std::string>> awards;
};

TEST_F(GardenTest, TheLastStepLeadsFromTheBuildButtonToTheGateAndEndsInTheAward) {
    // Makes the hall tutorial look alive; this is what brings in the bubble and the circles, as
    // the next test shows by leaving it out.
    bingo::HallScreens::GuideAlive = [] { return true; };
    bingo::UIHuaYuan* garden = Garden();
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0].text, "Just one more step to finish the garden.");
    // Plays the end of the bubble by hand: the circle on the build button is shown from this
    // callback and not together with the text.
    talks[0].finish();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].target, "BuildBtn");
    EXPECT_FLOAT_EQ(circles[0].radius, 50);
    EXPECT_EQ(circles[0].hand, (engine::Vector3{40, -40, 0}));
    Build(garden);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[1].target, "Men");
    EXPECT_FLOAT_EQ(circles[1].radius, 0);
    // Two circles were shown and both were taken away again, so none is left over the award.
    EXPECT_EQ(circleHides, 2);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0], (std::pair<std::string, std::string>{"UIAward", "UIHuaYuan"}));
}

// The same build sequence must work on its own: the tutorial only decorates it, and the award does
// not depend on a bubble or circle having been shown.
TEST_F(GardenTest, WithoutTheHallTutorialTheStepRunsWithoutBubbleAndCircleAndStillEndsInTheAward) {
    bingo::UIHuaYuan* garden = Garden();
    EXPECT_TRUE(talks.empty());
    Build(garden);
    EXPECT_TRUE(circles.empty());
    // With no circle shown, nothing may be hidden either, so the presses must leave the tutorial's
    // circle alone.
    EXPECT_EQ(circleHides, 0);
    ASSERT_EQ(awards.size(), 1u);
    EXPECT_EQ(awards[0].second, "UIHuaYuan");
}

}  // namespace

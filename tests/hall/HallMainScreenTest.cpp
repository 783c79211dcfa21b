// The hall main screen from the client's shipped template: a new and a returning player, the first hall
// tutorial once per installation, the play button's pulse, the play button into the Ready scene, the
// item counter read back, and the collected-picture counter.
#include "hall/HallMainScreen.h"

#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/HallScene.h"
#include "net/MessageDispatcher.h"
#include "support/LogCapture.h"
#include "support/hall/HallFixture.h"
#include "ui/GlobalHelp.h"

#include <algorithm>
#include <filesystem>

namespace {

using bingo::Player;

// Stands for the welcome gift's component until it is part of the hall: the template resolves it by name.
class WelcomeStandIn : public engine::Cloneable<WelcomeStandIn> {
public:
    // This name must match both the "type" in the packed JSON and the name given to Define,
    // because the template looks its component up by that string.
    std::string TypeName() const override { return "UIWelcome"; }
};

// Builds the hall from the shipped view file and a small bundle packed for each test. The welcome
// calls and the Ready scene are replaced by hooks that only record into the members below.
class HallMainScreenTest : public halltest::HallFixture {
protected:
    HallMainScreenTest() {
        engine::ComponentTypes::Define<WelcomeStandIn>("UIWelcome", nullptr);
        const std::filesystem::path resources = std::filesystem::path(shippedDir()) / "Resources" / "Hall";
        std::filesystem::create_directories(resources);
        // copy_file without options throws when the target already exists, so this relies on
        // shippedDir() holding no such view yet.
        std::filesystem::copy_file(std::string(BINGO_SOURCE_DIR) + "/shipped/Resources/Hall/HallMain.view.json",
                                   resources / "HallMain.view.json");
        temp_.Write("hallbase/UIWelcome.view.json",
                    R"({"name": "UIWelcome", "transform": {"type": "RectTransform"}, "components": [{"type": "UIWelcome"}]})");
        // The same constant serves as file name and bundle name. The bundle has to be in place
        // before BuildHall, because the gift is created while the hall is built.
        Pack((temp_.path() / "hallbase").string(), persistentDir() + "/" + bingo::MainInAndOut::kHallBaseBundle,
             bingo::MainInAndOut::kHallBaseBundle);
        // Records whether the screen handed over everything the gift needs: one null among the
        // four named pointers leaves the flag false. The first text is unnamed and not checked.
        bingo::HallScreens::SetWelcomeTargets = [this](engine::Component* w, engine::Transform* ticket, engine::Text*,
                                                       engine::Transform* fly, engine::Text* item) {
            welcomeTargets = w && ticket && fly && item;
        };
        bingo::HallScreens::WelcomeShowIn = [this](engine::Component*) { ++welcomeShows; };
        // Entering Ready only raises a counter, so a test can tell a scene change from a mere
        // change of the Player fields.
        engine::SceneManager::RegisterScene("Ready", [this] { ++readyBuilds; });
    }

    // The hall main screen as the hall scene builds it.
    engine::GameObject* BuildHall() {
        // Player and GlobalHelp values that steer the opening, such as IsNewUser, must be set
        // before this call. The one step afterwards lets the first frame run, so tests see the
        // screen after that frame and not in its raw template state.
        engine::GameObject* canvas = bingo::HallScene::Build();
        main_ = canvas->transform()->Find("HallMain")->gameObject();
        Step();
        return main_.get();
    }
    bingo::MainInAndOut* Main() const { return main_->GetComponent<bingo::MainInAndOut>(); }
    engine::Transform* At(const char* path) const { return main_->transform()->Find(path); }

    engine::Ref<engine::GameObject> main_;
    bool welcomeTargets = false;
    int welcomeShows = 0;
    int readyBuilds = 0;
};

TEST_F(HallMainScreenTest, ANewPlayerGetsTheWelcomeGiftWhileTheBarsStayOut) {
    Player::IsNewUser = 1;
    BuildHall();
    bingo::MainInAndOut* main = Main();
    // After one frame the bars already stand outside: the top one 180 above its recorded place,
    // the bottom one 220 below. These values are kept to show later that nothing moved them.
    const engine::Vector3 topOut = At("TopUI")->localPosition();
    const engine::Vector3 bottomOut = At("BottomUI")->localPosition();
    EXPECT_FLOAT_EQ(topOut.y, main->top_pos.y + 180);
    EXPECT_FLOAT_EQ(bottomOut.y, main->buttom_pos.y - 220);
    ASSERT_TRUE(main->ui_welcome);
    EXPECT_EQ(main->ui_welcome->transform()->GetSiblingIndex(), 7);
    EXPECT_TRUE(welcomeTargets);
    EXPECT_EQ(welcomeShows, 0);
    // The gift exists from the first frame but is shown only after a short delay: no call yet
    // after one step, exactly one by 0.25 s.
    StepSeconds(0.25f);
    EXPECT_EQ(welcomeShows, 1);
    EXPECT_FALSE(At("ZheDangImage")->gameObject()->GetComponent<engine::Image>()->raycastTarget);
    // Three seconds is well past the one second in which a returning player's bars arrive, so
    // unchanged positions mean that no entrance was started at all.
    StepSeconds(3);
    EXPECT_FLOAT_EQ(At("TopUI")->localPosition().y, topOut.y);
    EXPECT_FLOAT_EQ(At("BottomUI")->localPosition().y, bottomOut.y);
    EXPECT_TRUE(Player::guideProgressArr.empty());
    EXPECT_TRUE(talks.empty());
}

TEST_F(HallMainScreenTest, AReturningPlayerSeesTheBarsComeInAndTheFirstTutorialOncePerInstallation) {
    Player::IsNewUser = 0;
    bingo::GlobalHelp::bSecondEnter = true;  // the welcome finished earlier in the run
    BuildHall();
    bingo::MainInAndOut* main = Main();
    // Both steps are recorded during the first frame, in memory and in the preferences, where the
    // list is joined with commas.
    EXPECT_EQ(Player::guideProgressArr, (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(engine::Prefs::GetString("guideProgress"), "101,102");
    StepSeconds(1.0f);
    EXPECT_NEAR(At("TopUI")->position().y, At("TopPos")->position().y, 0.01);
    EXPECT_NEAR(At("BottomUI")->localPosition().y, main->buttom_pos.y, 0.01);
    // The tutorial waits for the bars: they are in place at 1 s with no talk yet, and the talk is
    // there by 2 s.
    EXPECT_TRUE(talks.empty());
    StepSeconds(1.0f);
    ASSERT_EQ(talks.size(), 1u);
    // The flag is stored when the talk appears, not when it finishes, so a player who quits
    // halfway does not get the tutorial again.
    EXPECT_EQ(engine::Prefs::GetInt("new_guid_0"), 1);
    // The talk's finish leads to the play button.
    talks[0].finish();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].target, "PlayBtn");
    EXPECT_EQ(circles[0].hand, (engine::Vector3{40, -10, 0}));
    EXPECT_TRUE(circles[0].showHand);
    EXPECT_EQ(talks.size(), 2u);  // the play button's text beside it

    // Out and in again: the tutorial is not shown a second time.
    main_->SendMessageUpwards("MainShowOut");
    StepSeconds(1);
    main_->SendMessageUpwards("MainShowIn");
    // The first talk needed no more than 2 s, so 2.5 s without a new one shows that it was skipped
    // and not merely late.
    StepSeconds(2.5f);
    EXPECT_EQ(talks.size(), 2u);
}

TEST_F(HallMainScreenTest, ThePlayPulseStartsOnceAndEveryStopPutsTheButtonBackAtItsScale) {
    Player::IsNewUser = 0;
    BuildHall();
    auto* bottom = At("BottomUI")->gameObject()->GetComponent<bingo::BottonUI>();
    engine::Transform* play = At("BottomUI/PlayBtn");
    // Checks are made against the scale the component recorded, not against 1, so they hold
    // whatever scale the template gives the button.
    const engine::Vector3 recorded = bottom->init_scale_btn;
    StepSeconds(0.9f);  // the bar has arrived: the pulse is armed
    EXPECT_TRUE(bottom->bPlayLoop);
    bottom->PlayBtnAni();  // a second call starts no second pulse
    // About 6 s after the build the button is caught while enlarged: above its recorded scale and,
    // allowing for rounding, not above 1.1 times it.
    StepSeconds(4.5f + 0.6f);
    EXPECT_GT(play->localScale().x, recorded.x);
    EXPECT_LT(play->localScale().x, recorded.x * 1.1f + 1e-4f);
    // Two rounds show that a stop leaves nothing behind: a scale kept from the first round would
    // fail the equality with the recorded one, and a pulse that could not restart would miss the
    // peak.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Main()->MainShowOut();
        StepSeconds(0.6f);
        EXPECT_FALSE(bottom->bPlayLoop);
        EXPECT_FALSE(engine::Tweens::IsTweening(play));
        EXPECT_EQ(play->localScale(), recorded);
        Main()->MainShowIn();
        // In, the wait, then one grow and shrink: it peaks at 1.1 times the recorded scale.
        float peak = 0;
        // The scale is sampled on every frame because the peak lasts only a moment and a single
        // look could miss it.
        for (int frame = 0; frame < 30 * 8; ++frame) {
            Step();
            peak = std::max(peak, play->localScale().x);
        }
        EXPECT_NEAR(peak, recorded.x * 1.1f, 1e-3f);
    }
}

TEST_F(HallMainScreenTest, ThePlayButtonEntersTheDefaultLevelWithItsFixedSceneBundleName) {
    Player::IsNewUser = 0;
    BuildHall();
    auto* bottom = At("BottomUI")->gameObject()->GetComponent<bingo::BottonUI>();
    // The level id goes into the folders and the scene name, but the file name stays game100scene.
    // With 101 the path is Game/Game101/Game101Scene/game100scene.abpack.
    bottom->gameId = 101;
    // A waiting popup is queued so that the empty array at the end proves that entering the level
    // clears the queue.
    mid_->AddPush(bingo::ABName::None, "", "", -1, nullptr, [] {}, false, true, 3, false);
    StepSeconds(1);
    Press(At("BottomUI/PlayBtn")->gameObject());
    EXPECT_EQ(circleHides, 1);
    // The press hides the circle at once, while the scene follows later: none built yet, one after
    // 1.1 s.
    EXPECT_EQ(readyBuilds, 0);
    StepSeconds(1.1f);
    EXPECT_EQ(readyBuilds, 1);
    EXPECT_EQ(Player::gameSceneABLocalPath, "Game/Game101/Game101Scene/game100scene.abpack");
    EXPECT_EQ(Player::gameId, 101);
    EXPECT_EQ(Player::gameSceneName, "Game101");
    EXPECT_TRUE(Player::isFromHallToReady);
    EXPECT_FALSE(Player::isFromLoginToHall);
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtReadyScene);
    EXPECT_TRUE(mid_->pushPrefabArr.empty());
    // Pressing play also marks the first tutorial as seen, although no talk was finished here.
    EXPECT_EQ(engine::Prefs::GetInt("new_guid_0"), 1);
}

TEST_F(HallMainScreenTest, EnteringFromOutsideTheHallOnlyRecordsTheLevel) {
    Player::IsNewUser = 0;
    BuildHall();
    auto* bottom = At("BottomUI")->gameObject()->GetComponent<bingo::BottonUI>();
    // EnterMap decides by the current scene. Outside the hall it still fills in path, id and
    // tutorial flag, but it loads no scene and leaves isFromHallToReady false.
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    bottom->EnterMap();
    Step(2);
    EXPECT_EQ(readyBuilds, 0);
    EXPECT_FALSE(Player::isFromHallToReady);
    EXPECT_EQ(Player::gameSceneABLocalPath, "Game/Game100/Game100Scene/game100scene.abpack");
    EXPECT_EQ(Player::gameId, 100);
    EXPECT_EQ(engine::Prefs::GetInt("new_guid_0"), 1);
}

TEST_F(HallMainScreenTest, TheItemCounterCountsOnFromWhatItShowsAndATextThatIsNoNumberAsZero) {
    Player::IsNewUser = 0;
    // Set before the build, because the screen writes this number into its text when it starts.
    bingo::GlobalHelp::ItemNum = 40;
    BuildHall();
    engine::Text* items = At("TopUI/TopContent/daoju/Text")->gameObject()->GetComponent<engine::Text>();
    EXPECT_EQ(items->text(), "40");
    struct Case {
        const char* shown;
        const char* after;
        bool logged;
    };
    // Each message adds 100 to the number on display: 40 gives 140. The whole text has to be a
    // number, so "12x" counts as 0 and gives 100, not 112.
    const Case cases[] = {{"40", "140", false}, {"abc", "100", true}, {"", "100", true}, {"12x", "100", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A new capture for each case keeps the log line of one case from satisfying the next.
        testsupport::LogCapture log;
        items->SetText(c.shown);
        bingo::BaseMessage msg(bingo::GameMessageType::Welcom_AddItem);
        bingo::MessageDispatcher::GetInstance()->DispatchEvent(msg);
        EXPECT_EQ(items->text(), c.after);
        EXPECT_EQ(log.Contains("Welcome_AddItem"), c.logged);
    }
    // The stored total does not follow the text: it gains 100 for each of the four messages, 40 +
    // 4 * 100 = 440, even where the display restarted from zero.
    EXPECT_EQ(bingo::GlobalHelp::ItemNum, 440);
}

TEST_F(HallMainScreenTest, ThePictureCounterShowsCompleteLevelsInTheHallAndACappedCountInReady) {
    auto row = std::make_shared<bingo::BigMapModel>();
    row->Id = 7;
    // Three rows by three columns make 9 pieces, while 12 are recorded as collected. In Ready the
    // counter therefore shows 9/9 and logs the surplus.
    row->RowsAndColumns = {3, 3};
    bingo::csvBigMapModel::dict.InsertOrAssign(7, row);
    Player::pictureCountDict[7] = 12;
    Player::IsNewUser = 0;
    BuildHall();
    engine::Text* counter = At("TopUI/TopContent/TopPic/NumText")->gameObject()->GetComponent<engine::Text>();
    StepSeconds(0.1f);
    EXPECT_EQ(counter->text(), "0");  // no application object to count with: none

    // ShowNumStr chooses what to count by the current scene, so the same component now shows
    // pieces of one level instead of complete levels.
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    Player::gameId = 7;
    testsupport::LogCapture log;
    auto* pic = At("TopUI/TopContent/TopPic")->gameObject()->GetComponent<bingo::HallShowTopPic>();
    pic->ShowNumStr();
    EXPECT_EQ(counter->text(), "9/9");
    EXPECT_TRUE(log.Contains("碎片数量出错，获取碎片数大于 可获取碎片最大值"));

    Player::gameId = 8;  // no row: nothing written, but the level gets its 0 entry
    pic->ShowNumStr();
    EXPECT_EQ(counter->text(), "9/9");
    EXPECT_EQ(Player::pictureCountDict.count(8), 1u);
}

}  // namespace

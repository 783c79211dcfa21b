// The Ready scene: what opening it posts, the card choice, and the game scene load from a real bundle
// through the engine's web loader, with the click record reaching a loopback hall server.
#include "base/Player.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/ui/Canvas.h"
#include "hall/AchievementCanvasControl.h"
#include "hall/GuideCanvasControl.h"
#include "net/NetLobby.h"
#include "room/CardChoose_2020.h"
#include "room/CountDownToBegain.h"
#include "support/net/LoopbackServer.h"
#include "support/room/RoomFixture.h"

#include <gtest/gtest.h>

namespace {

using bingo::PackCommand;
using bingo::Player;

// Drives the Ready scene through the engine itself: tests set Player's static fields, load the
// scene, step frames and compare what was posted, highlighted or stored. The Player values have to
// be set before OpenReady, because opening the scene acts on them. Posts are collected in heard
// for the commands given to Listen, so listening starts before the action under test. Press goes
// through real mouse input, not a direct handler call. GameSceneLoadTest builds on this to run the
// controller's LoadScene routine against a packed bundle.
class ReadySceneTest : public roomtest::RoomFixture {
protected:
    // One frame runs before the lookup, so callers get the root after the load. Work that the
    // scene delays, such as the user info post, needs more stepping by the caller.
    engine::GameObject* OpenReady() {
        engine::SceneManager::LoadScene("Ready");
        Step(1);
        return engine::GameObject::Find("Ready");
    }
    // Gives null when the scene or the component is absent, so callers assert on it before
    // starting a routine.
    bingo::CountDownToBegain* Controller() {
        auto* root = engine::GameObject::Find("Ready");
        return root ? root->GetComponent<bingo::CountDownToBegain>() : nullptr;
    }
    // Buttons are numbered from 1 to 4. The result is used unchecked by Highlighted and Press, so
    // Ready must be open when they are called.
    engine::GameObject* Button(int n) { return engine::GameObject::Find("Ready/ChooseCardMian/Left/Btn" + std::to_string(n)); }
    bool Highlighted(int n) { return Button(n)->FindChild("SelectImage")->activeSelf(); }
    // The canvases are brought up to date first so that the button's screen point comes from the
    // current layout. Down and up at the same point make one click, and the two frames let its
    // effects show.
    void Press(int n) {
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(Button(n)));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    // Registration has to precede the first load of Ready. A derived fixture that overrides SetUp
    // must call this one, as GameSceneLoadTest does.
    void SetUp() override { bingo::RoomViewTypes::RegisterReadyScene(); }
};

TEST_F(ReadySceneTest, OpeningPostsTheSettledCountsThenTheUserInfo) {
    Listen({PackCommand::CC_RefreshUserTicketAndItemWithoutRall, PackCommand::CC_RefreshUserInfoShowUI});
    Player::hasGetSettlement = true;
    Player::oldTicketNum = 40;
    Player::oldItenNum = 6;
    // Starts as true so that the false expected below can only come from opening the scene.
    Player::hasSelectCard = true;
    // The toast of the last achievement received shows when Ready opens, and the list empties.
    ASSERT_NE(bingo::AchievementCanvasControl::Create(), nullptr);
    Player::achievementArr = {7, 9};
    // Taken before the load, so the delay measured below counts from the start of opening.
    const double opened = engine::Time::time();
    ASSERT_NE(OpenReady(), nullptr);
    EXPECT_TRUE(Player::achievementArr.empty());
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtReadyScene);
    EXPECT_FALSE(Player::hasSelectCard);
    StepSeconds(0.5f);
    ASSERT_EQ(HeardIds(), (std::vector<int>{1011, 1004}));
    // The message is reset before its fields are read; the ticket count 40 comes first and the
    // item count 6 second.
    heard[0].pack->ResetLocalMessage();
    EXPECT_EQ(heard[0].pack->ReadInt(), 40);
    EXPECT_EQ(heard[0].pack->ReadInt(), 6);
    // The user info may not come sooner than 0.1 s after opening. The small tolerance absorbs
    // rounding in the frame times.
    EXPECT_GE(heard[1].time - opened, 0.1 - 1e-6);

    // Without a settled round, neither.
    heard.clear();
    Player::hasGetSettlement = false;
    // Leaving Ready first makes the second OpenReady a fresh opening, not a look at the scene
    // already there.
    engine::SceneManager::LoadScene("1Main");
    Step(1);
    OpenReady();
    StepSeconds(0.5f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ReadySceneTest, CardChoicePreselectsFromTheStoredCount) {
    struct Case {
        int stored;
        int highlighted;  // 0: none
        // The value of Player::userChooseCardNum once the scene has settled.
        int after;
        int posts;
    };
    // A stored 0 falls back to 4, which is also written back. Values 1 to 4 light their own
    // button. A 7 matches no button: nothing lights, nothing is posted and the 7 stays stored.
    for (const Case c : {Case{0, 4, 4, 1}, Case{1, 1, 1, 1}, Case{2, 2, 2, 1}, Case{3, 3, 3, 1}, Case{4, 4, 4, 1}, Case{7, 0, 7, 0}}) {
        SCOPED_TRACE(c.stored);
        heard.clear();
        // Listening is set up again on each pass because the pass ends by resetting
        // NetEventHandler's statics.
        Listen({PackCommand::CC_ReadySceneChangeCardNum});
        Player::userChooseCardNum = c.stored;
        OpenReady();
        Drain();
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(Highlighted(n), n == c.highlighted) << n;
        EXPECT_EQ(Player::userChooseCardNum, c.after);
        EXPECT_EQ(Count(PackCommand::CC_ReadySceneChangeCardNum), c.posts);
        // Preselecting must stay silent, unlike a press, and must leave the click mask off so that
        // the buttons can be used.
        EXPECT_TRUE(Played().empty());
        EXPECT_FALSE(engine::GameObject::Find("Ready/ChooseCardMian")->FindChild("ClickMask")->activeSelf());
        bingo::NetEventHandler::ResetStatics();
        engine::SceneManager::LoadScene("1Main");
        Step(1);
    }
}

TEST_F(ReadySceneTest, PressesChooseUnlessTheCardsAreTaken) {
    // Makes available the two clips that the locked press is expected to play.
    ShipSounds({"Audio/New/littleButton_click", "Audio/New/SoftButton_click"});
    Player::userChooseCardNum = 4;
    OpenReady();
    Drain();
    // Listening starts only after opening has drained, so the post made by preselecting 4 is not
    // counted with those of the press.
    Listen({PackCommand::CC_ReadySceneChangeCardNum, PackCommand::CC_SomeViewPushOutToShow});
    // A press hides the tutorial canvas's dim layer.
    bingo::GuideCanvasControl* guide = bingo::GuideCanvasControl::Create();
    ASSERT_NE(guide, nullptr);
    // Switched on by hand so that the press has a visible layer to hide.
    guide->GetBlackBg()->SetActive(true);
    Press(2);
    Drain();
    EXPECT_FALSE(guide->GetBlackBg()->activeSelf());
    EXPECT_TRUE(Highlighted(2));
    EXPECT_FALSE(Highlighted(4));
    EXPECT_EQ(HeardIds(), (std::vector<int>{5013, 5005}));

    // Locked: the value is stored, both sounds play, the highlight stays and no 5005 is posted.
    heard.clear();
    // Set after opening, since opening Ready puts this flag back to false.
    Player::hasSelectCard = true;
    Press(3);
    Drain();
    EXPECT_EQ(Player::userChooseCardNum, 3);
    // The stored count and the highlight differ from here on: 3 is stored while button 2 stays
    // lit.
    EXPECT_TRUE(Highlighted(2));
    EXPECT_FALSE(Highlighted(3));
    EXPECT_EQ(HeardIds(), (std::vector<int>{5013}));
    EXPECT_TRUE(PlayedSound("littleButton_click"));
    EXPECT_TRUE(PlayedSound("SoftButton_click"));
}

class GameSceneLoadTest : public ReadySceneTest {
protected:
    void SetUp() override {
        ReadySceneTest::SetUp();
        Player::gameId = 100;
        // Must match the name of the packed entry, Game100.scene.json, or the bundle will not hold
        // the scene asked for.
        Player::gameSceneName = "Game100";
        Player::gameSceneABLocalPath = "Game/Game100/Game100Scene/game100scene.abpack";
    }
    // Packs two roots, one with a child, so the test can check both nesting and several roots. It
    // reads the path from Player, so that must be set first.
    void PackScene() {
        PackBundle(Player::gameSceneABLocalPath,
                   {{"Game100.scene.json",
                     R"({"roots": [{"name": "GameRoot", "children": [{"name": "CenterObj"}]}, {"name": "Main Camera"}]})"}});
    }
};

TEST_F(GameSceneLoadTest, LoadsTheSceneFromItsBundleAndRecordsTheClick) {
    testsupport::LoopbackServer server;
    auto* lobby = engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetLobby>();
    lobby->host = "127.0.0.1";
    lobby->port = server.port();
    lobby->ConnectHall();
    // The connection opens over several frames, and the click record needs it open before the load
    // starts.
    ASSERT_TRUE(StepUntil([] { return bingo::NetLobby::hallNetHasOpen; }));
    // The lobby has to outlive two scene changes, into Ready and then into Game100, or the
    // connection would go with the old scene.
    engine::DontDestroyOnLoad(lobby->gameObject());
    PackScene();
    // Non-default values, so that the clearing done by a successful load can be seen.
    Player::bingoRankDict = {{1, 2}};
    Player::lastBingoRank = 3;
    Player::hasGetSettlement = true;
    OpenReady();
    bingo::CountDownToBegain* ready = Controller();
    ASSERT_NE(ready, nullptr);
    ready->StartRoutine(ready->LoadScene());
    // No frame has run since StartRoutine, so the flag must be set in the routine's first stretch,
    // before it first waits.
    EXPECT_TRUE(ready->hasPushScene);
    ASSERT_TRUE(StepUntil([] { return engine::SceneManager::GetActiveScene().name == "Game100"; }));
    EXPECT_NE(engine::GameObject::Find("GameRoot/CenterObj"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Main Camera"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("Ready"), nullptr);
    EXPECT_TRUE(Player::bingoRankDict.empty());
    EXPECT_EQ(Player::lastBingoRank, 0);
    EXPECT_FALSE(Player::hasGetSettlement);
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtGameScene);
    // The record travels over a socket and can arrive later than the scene change, hence the wait.
    ASSERT_TRUE(server.WaitForPackages(1));
    const auto ids = server.ReceivedIds();
    // Searched for among the received ids, because the lobby may send other packages too.
    EXPECT_NE(std::find(ids.begin(), ids.end(), 182), ids.end());
    // The Ready scene's bundle is released after the switch; the scene keeps its objects.
    Step(2);
    EXPECT_FALSE(engine::SceneManager::HasScene("Game100"));
    EXPECT_NE(engine::GameObject::Find("GameRoot"), nullptr);
}

TEST_F(GameSceneLoadTest, AFailedLoadOnlyClearsTheFlag) {
    struct Case {
        const char* what;
        std::string path;
        // Whether a bundle is written at the path before the load is tried.
        bool pack;
        // Text that must appear in an error log entry.
        const char* logged;
    };
    // The first three cases have no bundle packed for them. The last one has a readable bundle
    // that lacks Game100, so it fails at a later stage and logs a different message.
    const std::vector<Case> cases = {
        {"a missing file", "Game/Game100/Game100Scene/game100scene.abpack", false, "game100scene.abpack"},
        {"a path leaving the data folder", "../outside/game100scene.abpack", false, "../outside/game100scene.abpack"},
        {"an absolute path", "/etc/passwd", false, "/etc/passwd"},
        {"a bundle without the scene", "Game/Game100/Other/other.abpack", true, "没有场景 Game100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player::gameSceneABLocalPath = c.path;
        if (c.pack) PackBundle(c.path, {{"Other.view.json", R"({"name": "Other"})"}});
        Player::bingoRankDict = {{1, 2}};
        OpenReady();
        bingo::CountDownToBegain* ready = Controller();
        ASSERT_NE(ready, nullptr);
        testsupport::LogCapture log(true);
        ready->StartRoutine(ready->LoadScene());
        // The flag going back to false marks the end of the failed attempt and lets the player try
        // again.
        ASSERT_TRUE(StepUntil([&] { return !ready->hasPushScene; }));
        // Extra time after the failure, so that a late scene change would still be caught.
        StepSeconds(0.2f);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Ready");
        EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtReadyScene);
        // The ranks survive a failure; they are cleared only when the load succeeds.
        EXPECT_EQ(Player::bingoRankDict.size(), 1u);
        EXPECT_TRUE(log.Contains(c.logged, engine::LogType::Error)) << log.All();
        // Leaves Ready so that the next case gets a new controller.
        engine::SceneManager::LoadScene("1Main");
        Step(1);
    }
}

}  // namespace

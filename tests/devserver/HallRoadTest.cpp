// The hall after the sign-in against the development server: the hall scene's nodes, icons and welcome from
// the served content, the returning player's bars, taps on the three levels (current, newer, no version
// file) and on the two activity icons, and the hall server's user info, click log and pushed achievements.
#include "DevServerFixture.h"

#include "base/Player.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/ActiveBtnPrefab.h"
#include "hall/CheckpointClick.h"
#include "hall/MidCanvasControl.h"

#include <algorithm>

using namespace devtest;

namespace {

constexpr const char* kGuest = "LoadCanvas/LoginUI/TouristBtn";
// Ends in a slash so that a node's name can be appended: level 102 gives
// ".../Viewport/Content/GamePointModel102".
constexpr const char* kMap = "Canvas/HallMain/BgScrollView/MapScroll/Viewport/Content/";
constexpr const char* kIcons = "Canvas/HallMain/LeftActive/";

// The tests call SignInToHall inside ASSERT_NO_FATAL_FAILURE because a fatal assertion in a helper
// returns only from that helper; without the wrapper the test would run on without a hall. The
// last test needs no client and skips the sign-in.
class HallRoadTest : public DevServerFixture {
protected:
    // A guest sign-in from the login screen into the hall, with the hall script's objects built.
    void SignInToHall() {
        // Waits for the objects themselves, not just the scene, since the tests press nodes and
        // icons right after this returns.
        SignInAsGuest([] { return Node(103) != nullptr && Find(std::string(kIcons) + "ActiveBtn7") != nullptr; });
    }
    // Null both when the object is missing and when it lacks the component, so it can be polled
    // while the hall is still being built. The pointer belongs to the running scene: look it up
    // again after a restart or a scene change.
    static bingo::CheckpointClick* Node(int level) {
        engine::GameObject* go = Find(kMap + ("GamePointModel" + std::to_string(level)));
        return go ? go->GetComponent<bingo::CheckpointClick>() : nullptr;
    }
    static std::string NodeTap(int level) { return kMap + ("GamePointModel" + std::to_string(level)) + "/ClickBtn"; }
};

TEST_F(HallRoadTest, TheFirstSignInShowsTheWelcomeAndTheHallScriptsNodesAndIconsAReturningPlayerGetsTheBars) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    EXPECT_EQ(bingo::Player::IsNewUser, 1);
    for (int level : {101, 102, 103}) {
        bingo::CheckpointClick* node = Node(level);
        ASSERT_NE(node, nullptr) << level;
        EXPECT_EQ(node->gameId, level);
        ASSERT_TRUE(node->BigMapModel);
        // The scene package's name follows from the level: 101 gives "game101scene.abpack".
        EXPECT_EQ(node->SceneAssetName, "game" + std::to_string(level) + "scene.abpack");
    }
    for (int id : {40, 7}) {
        engine::GameObject* icon = Find(std::string(kIcons) + "ActiveBtn" + std::to_string(id));
        ASSERT_NE(icon, nullptr) << id;
        auto* c = icon->GetComponent<bingo::ActiveBtnPrefab>();
        ASSERT_TRUE(c && c->model) << id;
        EXPECT_EQ(c->model->Id, id);
    }
    // A new player: the welcome gift from the hall's base bundle, the bars kept off screen.
    ASSERT_TRUE(RunUntil([] { return engine::GameObject::Find("Canvas/HallMain/UIWelcome(Clone)") != nullptr; }));
    // TopUI and TopPos share the parent HallMain, so their local positions compare directly. The
    // bar waits 180 units above its shown place.
    engine::Transform* top = Find("Canvas/HallMain/TopUI")->transform();
    engine::Transform* shown = Find("Canvas/HallMain/TopPos")->transform();
    EXPECT_NEAR(top->localPosition().y, shown->localPosition().y + 180, 0.01f);

    // The next sign-in is a returning player's: no welcome, and the bars slide in.
    RestartClient();
    // A guest is not signed in automatically on a later start, so the button has to be pressed
    // again.
    Tap({kGuest});
    ASSERT_TRUE(RunToHandOver()) << Status();
    ASSERT_TRUE(RunUntil([&] { return InHall() && Node(101) != nullptr; })) << Status();
    EXPECT_EQ(bingo::Player::IsNewUser, 0);
    // Looked up afresh, because the earlier transforms belonged to the client that was restarted.
    engine::Transform* bar = Find("Canvas/HallMain/TopUI")->transform();
    engine::Transform* barPos = Find("Canvas/HallMain/TopPos")->transform();
    ASSERT_TRUE(RunUntil([&] { return std::abs(bar->position().y - barPos->position().y) < 0.01f; }));
    // Checked only after the bars have arrived; right after the scene change a missing welcome
    // would prove little.
    EXPECT_EQ(Find("Canvas/HallMain/UIWelcome(Clone)"), nullptr);
    // The server's message log outlives the client's restart, so it holds one reply for each
    // sign-in, oldest first.
    const auto logins = Messages("hall", "send", 101);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0]["isNewUser"], 1);
    EXPECT_EQ(logins[1]["isNewUser"], 0);
}

TEST_F(HallRoadTest, TheCurrentLevelEntersReadyAtOnce) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    // Level 101 came with the content update: its package is current, the tap enters Ready.
    Press(NodeTap(101));
    ASSERT_TRUE(RunUntil([] { return bingo::Player::currentScene == bingo::PlayerCurrentScene::PlayerAtReadyScene; }));
    EXPECT_EQ(bingo::Player::gameId, 101);
    EXPECT_EQ(bingo::Player::gameSceneABLocalPath, "Game/Game101/Game101Scene/game101scene.abpack");
}

TEST_F(HallRoadTest, ANewerLevelIsDownloadedAtTheNodeAndASecondTapEnters) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    Press(NodeTap(102));
    // Also guards the next line, which dereferences the node: had the tap entered the level, the
    // lookup could return null.
    ASSERT_NE(Node(102), nullptr) << "the tap left the hall";
    EXPECT_FALSE(Node(102)->downLoadBtn->gameObject()->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::is_regular_file(P("Game/Game102/Game102Res/game102res.abpack")); }));
    // The scene path is set while the player is still in the hall, so it marks the end of the
    // download, not an entry.
    ASSERT_TRUE(RunUntil([&] { return bingo::Player::gameSceneABLocalPath == "Game/Game102/Game102Scene/game102scene.abpack"; }));
    // Just a wait: the counter turns the condition true on its 31st check, and the result is
    // ignored. It gives a wrong automatic entry time to show before the scene is checked.
    RunUntil([n = 30]() mutable { return n-- <= 0; });
    EXPECT_EQ(bingo::Player::currentScene, bingo::PlayerCurrentScene::PlayerAtHallScene) << "a download does not enter";
    Press(NodeTap(102));
    ASSERT_TRUE(RunUntil([] { return bingo::Player::currentScene == bingo::PlayerCurrentScene::PlayerAtReadyScene; }));
    EXPECT_EQ(bingo::Player::gameId, 102);
}

TEST_F(HallRoadTest, ALevelWithoutVersionFileStaysInTheHall) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    Press(NodeTap(103));
    // Staying in the hall gives no event to wait for, so a fixed number of frames passes before
    // the checks.
    RunUntil([n = 60]() mutable { return n-- <= 0; });
    EXPECT_EQ(bingo::Player::currentScene, bingo::PlayerCurrentScene::PlayerAtHallScene);
    EXPECT_FALSE(Node(103)->downLoadBtn->gameObject()->activeSelf()) << "only a failed download shows it again";
    // The failed request must leave nothing under the version file's name in the data folder.
    EXPECT_FALSE(std::filesystem::exists(P("Game/Game103/HotfixMain.lua.txt")));
}

TEST_F(HallRoadTest, TheIconsOpenTheirPopupsAfterTheActivityPackageAndTheGiftTapIsLoggedOnce) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    Press(std::string(kIcons) + "ActiveBtn40");
    ASSERT_TRUE(RunUntil([] {
        // Polled from the first frame after the press, so the control and its dim layer are both
        // checked before use.
        auto* mid = bingo::MidCanvasControl::Instance.get();
        return mid && mid->blackBg && mid->blackBg->transform()->Find("PiggyBankView(Clone)") != nullptr;
    }));
    EXPECT_TRUE(std::filesystem::is_regular_file(P("UI/Activity/Activity40/activity40.abpack")));
    EXPECT_EQ(Count("hall", "recv", 182), 0u) << "not a gift button";
    // The first popup was never closed, so its dim layer is switched off here before the next icon
    // is pressed.
    bingo::MidCanvasControl::Instance->blackBg->SetActive(false);

    Press(std::string(kIcons) + "ActiveBtn7");
    ASSERT_TRUE(RunUntil([] {
        auto* mid = bingo::MidCanvasControl::Instance.get();
        return mid && mid->blackBg && mid->blackBg->transform()->Find("DailyGiftView(Clone)") != nullptr;
    }));
    // Waits for at least one, not exactly one: two logs arriving between checks would slip past an
    // equality and end in a timeout instead of the size check below.
    ASSERT_TRUE(RunUntil([&] { return Count("hall", "recv", 182) >= 1; }));
    RunUntil([n = 30]() mutable { return n-- <= 0; });
    const auto clicks = Messages("hall", "recv", 182);
    ASSERT_EQ(clicks.size(), 1u) << "the rerun after the package check sends no second click log";
    EXPECT_EQ(clicks[0]["type"], 2);

    // The gift button of the icon's template logs the same click.
    Press(std::string(kIcons) + "ActiveBtn7/GetGiftBtn");
    // The count runs over the whole test, so 2 means one more than the icon's own click.
    ASSERT_TRUE(RunUntil([&] { return Count("hall", "recv", 182) == 2; }));
}

TEST_F(HallRoadTest, TheHallServerAnswersTheUserInfoAndPushesAchievementsAndTheDailyNotice) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    // The client may ask for its user info by itself too: the reply to this request is the next one.
    const std::size_t before = Count("hall", "send", 129);
    bingo::NetLobby::Instance->GetUserInfo();
    ASSERT_TRUE(RunUntil([&] { return Count("hall", "send", 129) > before; }));
    // Read from the back, since earlier replies may be in the log as well.
    const auto info = Messages("hall", "send", 129);
    EXPECT_EQ(info.back()["level"], 3);
    EXPECT_EQ(info.back()["tickets"], 500);
    // The server logs its reply when sending, which can be before the client has handled it, so
    // the player's fields need their own wait.
    ASSERT_TRUE(RunUntil([] { return bingo::Player::ticket == 500 && bingo::Player::level == 3; }));

    // Emptied first, so that a size of 2 can only come from the push.
    bingo::Player::achievementArr.clear();
    auto* mid = bingo::MidCanvasControl::Instance.get();
    ASSERT_TRUE(mid && mid->blackBg);
    engine::Image* dim = mid->blackBg->GetComponent<engine::Image>();
    ASSERT_NE(dim, nullptr);
    // Hidden and opaque white is a known starting state: an alpha of 0 later shows that the notice
    // has changed the layer.
    mid->blackBg->SetActive(false);
    dim->SetColor({1, 1, 1, 1});
    EXPECT_EQ(server_->hall().PushAchievements({1, 2}, 5), 1u);
    ASSERT_TRUE(RunUntil([] { return bingo::Player::achievementArr.size() == 2; }));
    EXPECT_EQ(bingo::Player::achievementArr, (std::vector<std::int32_t>{1, 2}));
    // 158 with 5 in the hall: the daily notice is queued and shown at once, on its transparent dim layer.
    ASSERT_TRUE(RunUntil([&] { return dim->color().a == 0; }));
    // An empty queue shows that the notice was taken out when shown, not left waiting.
    EXPECT_TRUE(mid->pushPrefabArr.empty());
}

TEST_F(HallRoadTest, OnDemandPackagesAreServedButNotListed) {
    const auto listed = server_->content().ListedFiles(1);
    auto has = [&](const std::string& f) { return std::find(listed.begin(), listed.end(), f) != listed.end(); };
    EXPECT_TRUE(has("Game/Game101/HotfixMain.lua.txt"));
    EXPECT_TRUE(has("Game/Game101/Game101Res/game101res.abpack"));
    EXPECT_TRUE(has("SceneUIPrefab/HallSceneUIPrefab/HallBase/hallbase.abpack"));
    // Level 101 is listed and arrives with the content update; 102 is not, which is why the hall
    // test has to download it at its node.
    EXPECT_FALSE(has("Game/Game102/HotfixMain.lua.txt"));
    EXPECT_FALSE(has("Game/Game102/Game102Res/game102res.abpack"));
    EXPECT_FALSE(has("UI/Activity/Activity40/activity40.abpack"));
    const std::string served = server_->wwwDir() + "/2.0.1/android/";
    // Entries without an extension, such as Game102Res/Game102Res, are files named after their
    // folder, so the check asks for a regular file and not mere existence.
    for (const char* f : {"Game/Game102/HotfixMain.lua.txt", "Game/Game102/Game102Res/game102res.abpack",
                          "Game/Game102/Game102Res/Game102Res", "UI/Activity/Activity40/HotfixMain.lua.txt",
                          "UI/Activity/Activity40/activity40.abpack", "UI/Activity/Activity40/Activity40"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(served + f)) << f;
    }
    // Not even the folder exists, which is what the test of level 103 relies on.
    EXPECT_FALSE(std::filesystem::exists(served + "Game/Game103"));
}

}  // namespace

// The hall's on-demand packages against the development server, reached by taps as a player reaches them:
// the bottom bar's game list (the game's scene package compared and downloaded with the button's progress,
// then "Ready"), the first map node's script check of that game, the album's keyed package, pet 1's
// package and the scratch card's mini-game package.
#include "DevServerFixture.h"

#include "base/Player.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "hall/BottomGameItemClick.h"
#include "hall/CheckpointClick.h"
#include "hall/DownLoadManager.h"
#include "hall/LuaHotfix.h"
#include "lua/LuaEnv.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>

using namespace devtest;

namespace {

// These strings are joined by plain concatenation. kHall ends in a slash, so object names follow
// it directly, while kGameFolder has none and callers add "/" themselves. kGameFolder is a
// relative folder, so the same string works with P() for the client's copy and with Served() for
// the server's.
constexpr const char* kGuest = "LoadCanvas/LoginUI/TouristBtn";
constexpr const char* kHall = "Canvas/HallMain/";
constexpr const char* kGameFolder = "BottomGame/GameSceneAsset/Game200";

// The tests share one pattern: sign in, tap an object, step frames until the result shows, then
// compare the file in the client's data folder byte for byte with the server's. A restart or a
// second tap then checks that the stored copy is used again.
class HallDownloadsRoadTest : public DevServerFixture {
protected:
    void SignInToHall() {
        // The hall scene counts as entered once "1Main" exists, so the wait also asks for a button
        // of the downloads bar, which the tests press next.
        SignInAsGuest([] { return Find(std::string(kHall) + "DownloadsBar/MiniGameBtn") != nullptr; });
    }
    // The sample player is new at the first sign-in, when the bars stay off screen: the next one's bars
    // slide in, and the bottom bar is where a tap reaches it.
    void SignInWithTheBars() {
        // A failed ASSERT inside a helper returns from that helper alone. The wrapper checks for
        // such a failure and returns here too, so no later step runs against a client that never
        // reached the hall.
        ASSERT_NO_FATAL_FAILURE(SignInToHall());
        RestartClient();
        ASSERT_NO_FATAL_FAILURE(EnterHallWithTheBars());
    }
    // Expects a client that was just started and is waiting at the login screen. It ends when the
    // bottom bar has come to rest at y = -320, give or take 0.01, because a press during the slide
    // could miss the button. The GamesBtn lookup stands before the position test, so bar is
    // dereferenced after something below it was found.
    void EnterHallWithTheBars() {
        Tap({kGuest});
        ASSERT_TRUE(RunToHandOver()) << Status();
        ASSERT_TRUE(RunUntil([&] {
            engine::GameObject* bar = Find(std::string(kHall) + "BottomUI");
            return InHall() && Find(std::string(kHall) + "BottomUI/GamesBtn") &&
                   std::abs(bar->transform()->localPosition().y - -320) < 0.01f;
        })) << Status();
    }
    // Reads the file from the server's folder on disk, not through a request, so it adds nothing
    // to the served paths. The path is fixed to version 2.0.1. A missing file gives an empty
    // string.
    std::string Served(const std::string& rel) const { return Read(server_->wwwDir() + "/2.0.1/android/" + rel); }
    static bool InReady() { return bingo::Player::currentScene == bingo::PlayerCurrentScene::PlayerAtReadyScene; }
};

TEST_F(HallDownloadsRoadTest, TheBottomGameListOpensInTheBarsPlaceAndATapBesideTheGamesClosesIt) {
    ASSERT_NO_FATAL_FAILURE(SignInWithTheBars());
    engine::GameObject* bar = Find(std::string(kHall) + "BottomUI");
    ASSERT_NE(bar, nullptr);
    // The list is still inactive at this point, so it is reached through the transform of the
    // parent it shares with the bar.
    engine::Transform* listTransform = bar->transform()->parent()->Find("UIBottomGameList");
    ASSERT_NE(listTransform, nullptr);
    engine::GameObject* list = listTransform->gameObject();
    EXPECT_FALSE(list->activeSelf());
    engine::Transform* game = listTransform->Find("Games/BottomGame200");
    ASSERT_NE(game, nullptr);
    auto* button = game->gameObject()->GetComponent<bingo::BottomGameItemClick>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->gameId, 200);
    EXPECT_EQ(button->RootAssetName, "Game200");
    EXPECT_EQ(button->SceneAssetName, "game200scene.abpack");
    EXPECT_EQ(button->SceneName, "Game200");
    ASSERT_TRUE(button->progressModel && button->progressImg && button->progressText);
    EXPECT_EQ(button->progressModel->name(), "Progress");
    EXPECT_FALSE(button->progressModel->activeSelf());

    // Press returns after the tap has been delivered and three more frames have run, so the switch
    // between bar and list can be checked straight away.
    Press(std::string(kHall) + "BottomUI/GamesBtn");
    EXPECT_TRUE(list->activeSelf());
    EXPECT_FALSE(bar->activeSelf());
    Press(std::string(kHall) + "UIBottomGameList/TouchBg");
    EXPECT_FALSE(list->activeSelf());
    EXPECT_TRUE(bar->activeSelf());
}

TEST_F(HallDownloadsRoadTest, ABottomGameIsDownloadedWithItsProgressThenEntersReadyAndNextTimeEntersAtOnce) {
    ASSERT_NO_FATAL_FAILURE(SignInWithTheBars());
    EXPECT_FALSE(std::filesystem::exists(P(kGameFolder)));
    Press(std::string(kHall) + "BottomUI/GamesBtn");
    auto* button = Find(std::string(kHall) + "UIBottomGameList/Games/BottomGame200")->GetComponent<bingo::BottomGameItemClick>();
    ASSERT_NE(button, nullptr);
    // These are held as Refs and tested in each pass of the loop below, because the hall is left
    // while the loop is still running.
    engine::Ref<engine::Text> text = button->progressText;
    engine::Ref<engine::Image> fill = button->progressImg;
    engine::Ref<engine::GameObject> view = button->progressModel;
    std::vector<std::string> shown;
    bool viewShown = false;
    // The tap is installed directly instead of through Press, which would step frames itself and
    // could let the progress text change unseen.
    engine::ScheduledTaps::Install({{std::string(kHall) + "UIBottomGameList/Games/BottomGame200", 0}});
    ASSERT_TRUE(RunUntil([&] {
        // A text is stored when it differs from the last one stored, so shown holds the sequence
        // of changes and not one entry per frame.
        if (text && (shown.empty() || shown.back() != text->text())) shown.push_back(text->text());
        viewShown = viewShown || (view && view->activeSelf());
        return InReady();
    })) << Status();
    // The scene bundle and the folder's manifest: 50 after the first, 100 (and the view hidden, the hall
    // left) after the second.
    EXPECT_TRUE(viewShown);
    // Two files make up the download, so the first one finished gives 1 of 2, shown as "50.0%".
    EXPECT_NE(std::find(shown.begin(), shown.end(), "50.0%"), shown.end()) << ::testing::PrintToString(shown);
    EXPECT_EQ(bingo::Player::gameId, 200);
    EXPECT_EQ(bingo::Player::gameSceneName, "Game200");
    EXPECT_EQ(bingo::Player::gameSceneABLocalPath, std::string(kGameFolder) + "/game200scene.abpack");
    for (const char* f : {"game200scene.abpack", "Game200"}) {
        EXPECT_EQ(Read(P(std::string(kGameFolder) + "/" + f)), Served(std::string(kGameFolder) + "/" + f)) << f;
    }
    EXPECT_EQ(Read(P(std::string(kGameFolder) + "/HotfixMain.lua.txt")), Served(std::string(kGameFolder) + "/HotfixMain.lua.txt"));
    // The temp_ file must be gone once the script is stored under its final name.
    EXPECT_FALSE(std::filesystem::exists(P(std::string(kGameFolder) + "/temp_HotfixMain.lua.txt")));

    // The next visit finds the package current: no download, "Ready" at once.
    RestartClient();
    // The player is no longer new after the sign-ins above, so one entry is enough for the bars to
    // appear.
    ASSERT_NO_FATAL_FAILURE(EnterHallWithTheBars());
    // Capturing starts once the hall is up, which keeps the messages of the start-up out of the
    // checks below.
    testsupport::LogCapture log;
    Press(std::string(kHall) + "BottomUI/GamesBtn");
    engine::ScheduledTaps::Install({{std::string(kHall) + "UIBottomGameList/Games/BottomGame200", 0}});
    ASSERT_TRUE(RunUntil([] { return InReady(); }));
    // The first message says there is no version update and the local script is run; the second
    // says an update exists and is downloaded first.
    EXPECT_TRUE(log.Contains("无版本更新，直接执行本地脚本"));
    EXPECT_FALSE(log.Contains("有版本更新，先下载更新的版本"));
    EXPECT_FALSE(std::filesystem::exists(P(std::string(kGameFolder) + "/temp_HotfixMain.lua.txt")));
}

TEST_F(HallDownloadsRoadTest, TheFirstMapNodeFetchesAndRunsTheBottomGamesScripts) {
    // The capture must exist before the sign-in, since the map node's check runs on entering the
    // hall without a tap.
    testsupport::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    ASSERT_TRUE(RunUntil([&] { return log.Contains("HallMain: the scripts of game 200 ran"); }));
    engine::GameObject* node = Find(std::string(kHall) + "BgScrollView/MapScroll/Viewport/Content/GamePointModel101");
    ASSERT_NE(node, nullptr);
    auto* hotfix = node->GetComponent<bingo::LuaHotfix>();
    ASSERT_TRUE(hotfix && hotfix->luaenv);
    EXPECT_TRUE(hotfix->IsNeedUpdate());
    EXPECT_EQ(hotfix->gameName, "Game200");
    EXPECT_EQ(hotfix->sceneABPath, std::string(kGameFolder) + "/game200scene.abpack");
    // Both scripts ran in the checker's own interpreter, which saw the checker as "LuaHotfix".
    auto game = hotfix->luaenv->GetGlobal<bingo::lua::LuaTable>("Game200");
    ASSERT_TRUE(game);
    // value_or turns a missing field into 0, so the comparison with 12 fails cleanly instead of
    // reading an empty value.
    EXPECT_EQ(game->GetField<int>("balls").value_or(0), 12);
    EXPECT_EQ(game->GetField<std::string>("scene").value_or(""), std::string(kGameFolder) + "/game200scene.abpack");
    EXPECT_FALSE(bingo::LuaEnv::Shared().GetGlobal<bingo::lua::LuaTable>("Game200")) << "the hall's interpreter has none";
    for (const char* script : {"Game200Main", "Game200Rules"}) {
        EXPECT_EQ(Read(P(std::string("Game/Game200/lua/") + script + ".txt")),
                  Served(std::string("Game/Game200/lua/") + script + ".txt"))
            << script;
    }
    EXPECT_EQ(Read(P("Game/Game200/HotfixMain.lua.txt")), Served("Game/Game200/HotfixMain.lua.txt"));

    // The next hall visit finds the scripts current and runs the local copies.
    log.Clear();
    RestartClient();
    Tap({kGuest});
    ASSERT_TRUE(RunToHandOver()) << Status();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("HallMain: the scripts of game 200 ran"); }));
    EXPECT_TRUE(log.Contains("无版本更新，直接执行本地脚本"));
    // The restart ended the first scene, so the component is looked up anew and the old pointer is
    // not used again.
    hotfix = Find(std::string(kHall) + "BgScrollView/MapScroll/Viewport/Content/GamePointModel101")->GetComponent<bingo::LuaHotfix>();
    ASSERT_NE(hotfix, nullptr);
    EXPECT_FALSE(hotfix->IsNeedUpdate());
    EXPECT_FALSE(std::filesystem::exists(P("Game/Game200/temp_HotfixMain.lua.txt")));
}

TEST_F(HallDownloadsRoadTest, TheAlbumsKeyedPackageIsFetchedOnceRecordedAndOpened) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    const std::string bundle = "UI/UIAlbum/uialbum.abpack";
    EXPECT_FALSE(std::filesystem::exists(P(bundle)));
    Press(std::string(kHall) + "DownloadsBar/AlbumBtn");
    ASSERT_TRUE(RunUntil([&] { return Find(std::string(kHall) + "AlbumView") != nullptr; })) << Status();
    EXPECT_EQ(Read(P(bundle)), Served(bundle));
    EXPECT_EQ(engine::Prefs::GetInt("AlbumSystem", 0), 1);
    // Both the progress table and the waiting queue must be empty again once the package has
    // arrived.
    EXPECT_TRUE(bingo::DownLoadManager::systemDownload_ProgressDic.empty());
    EXPECT_TRUE(bingo::DownLoadManager::downloadArr3.empty());
    // A second tap opens the package already in place: nothing is queued.
    engine::Destroy(Find(std::string(kHall) + "AlbumView"));
    Press(std::string(kHall) + "DownloadsBar/AlbumBtn");
    EXPECT_TRUE(bingo::DownLoadManager::systemDownload_ProgressDic.empty());
    EXPECT_NE(Find(std::string(kHall) + "AlbumView"), nullptr);
}

TEST_F(HallDownloadsRoadTest, PetOnesPackageIsFetchedThenThePetIsShownAndClosed) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    testsupport::LogCapture log;
    const std::string bundle = "Common/Pet_1/pet_1.abpack";
    Press(std::string(kHall) + "DownloadsBar/PetBtn");
    ASSERT_TRUE(RunUntil([&] { return Find("MidCanvas/blackBg/Pet(Clone)") != nullptr; })) << Status();
    EXPECT_EQ(Read(P(bundle)), Served(bundle));
    auto* hub = bingo::DownLoadManager::Instance.get();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->HasBeganDownloadPet);
    ASSERT_TRUE(hub->progressModel);
    EXPECT_FLOAT_EQ(hub->progressModel->transform()->localPosition().x, -10000) << "the pet view is parked";
    // The pet object can exist before the hall reports it as shown, so the test waits for the
    // report before pressing the close button.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("HallMain: the pet is shown"); }));
    Press("MidCanvas/blackBg/Pet(Clone)/CloseBtn");
    EXPECT_EQ(Find("MidCanvas/blackBg/Pet(Clone)"), nullptr);
    // Passes when the background is not found as well as when it is found inactive.
    EXPECT_FALSE(Find("MidCanvas/blackBg") && Find("MidCanvas/blackBg")->activeSelf());

    // With the package in place the pet is shown without a download.
    log.Clear();
    Press(std::string(kHall) + "DownloadsBar/PetBtn");
    ASSERT_TRUE(RunUntil([&] { return Find("MidCanvas/blackBg/Pet(Clone)") != nullptr; }));
    EXPECT_FALSE(log.Contains("HallMain: pet 1 is in"));
}

TEST_F(HallDownloadsRoadTest, TheScratchCardsMiniGamePackageIsFetchedMarkedAndOpened) {
    ASSERT_NO_FATAL_FAILURE(SignInToHall());
    const std::string folder = "MiNiGame/12/";
    testsupport::LogCapture log;
    Press(std::string(kHall) + "DownloadsBar/MiniGameBtn");
    ASSERT_TRUE(RunUntil([&] { return Find(std::string(kHall) + "ScratchCard") != nullptr; })) << Status();
    // The check answers 1 while the package still has to be fetched, and 0 on the second tap
    // below.
    EXPECT_TRUE(log.Contains("HallMain: mini game 12 check 1"));
    EXPECT_EQ(Read(P(folder + "12.abpack")), Served(folder + "12.abpack"));
    EXPECT_EQ(Read(P(folder + "HotfixMain.lua.txt")), Served(folder + "HotfixMain.lua.txt"));
    EXPECT_EQ(engine::Prefs::GetInt("MiniGameSystem_12", 0), 1);

    // Current now: the check answers 0 and the card opens from the device's package.
    engine::Destroy(Find(std::string(kHall) + "ScratchCard"));
    log.Clear();
    Press(std::string(kHall) + "DownloadsBar/MiniGameBtn");
    ASSERT_TRUE(RunUntil([&] { return Find(std::string(kHall) + "ScratchCard") != nullptr; }));
    EXPECT_TRUE(log.Contains("HallMain: mini game 12 check 0"));
}

// No client is started here. The test compares the server's content list with the files in its
// folder: packages fetched on demand must be present but unlisted.
TEST_F(HallDownloadsRoadTest, TheNewPackagesAreServedButOnlyTheHallsOwnBundlesAreListed) {
    const auto listed = server_->content().ListedFiles(1);
    auto has = [&](const std::string& f) { return std::find(listed.begin(), listed.end(), f) != listed.end(); };
    EXPECT_TRUE(has("BottomGame/Asset/asset.abpack"));
    EXPECT_TRUE(has("UI/UIPet/uipet.abpack"));
    EXPECT_TRUE(has("config/BottomGameBtn.csv"));
    for (const char* f : {"BottomGame/GameSceneAsset/Game200/HotfixMain.lua.txt",
                          "BottomGame/GameSceneAsset/Game200/game200scene.abpack", "Game/Game200/HotfixMain.lua.txt",
                          "Game/Game200/lua/Game200Main.txt", "UI/UIAlbum/uialbum.abpack", "Common/Pet_1/pet_1.abpack",
                          "MiNiGame/12/12.abpack", "MiNiGame/12/HotfixMain.lua.txt"}) {
        EXPECT_FALSE(has(f)) << f;
        // An empty result would mean the file is missing or has no content, so this shows that the
        // unlisted file is really there.
        EXPECT_FALSE(Served(f).empty()) << f;
    }
    for (const char* manifest : {"BottomGame/GameSceneAsset/Game200/Game200", "UI/UIAlbum/UIAlbum",
                                 "Common/Pet_1/Pet_1", "MiNiGame/12/12"}) {
        EXPECT_FALSE(Served(manifest).empty()) << manifest;
    }
}

}  // namespace

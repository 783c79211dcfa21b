// The map level node: its picture badges, its edge scaling in the map's strip, and taps through the real
// download hub against a loopback https resource server, into the Ready scene or a download.
#include "hall/CheckpointClick.h"

#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CheckPointManager.h"
#include "hall/DownLoadManager.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "support/hall/HallFixture.h"

#include <optional>

namespace {

using bingo::CheckpointClick;
using bingo::Player;

class CheckpointClickTest : public halltest::HallFixture {
protected:
    CheckpointClickTest() {
        // The builder runs inside the scene load, so it sees the hall objects at the moment of the
        // switch; checking them after the load would be too late. parked_ is empty except in the
        // test that sets it, which leaves parkedAtReady false elsewhere.
        engine::SceneManager::RegisterScene("Ready", [this] {
            ++readyBuilds;
            // What stood when the scene was built: the views parked, the dim layer cleared.
            parkedAtReady = parked_ && parked_->transform()->parent() == mid_->transform() &&
                            parked_->transform()->localPosition().x == -10000;
            clearedAtReady = !mid_->blackBg->activeSelf() && mid_->blackBg->transform()->childCount() == 0;
            engine::GameObject::Create("ReadyRoot");
        });
    }

    static void Row(int id, int type) {
        auto row = std::make_shared<bingo::BigMapModel>();
        row->Id = id;
        row->Map_Type = type;
        bingo::csvBigMapModel::dict.InsertOrAssign(id, row);
    }
    // Puts a version file on the device in the text form the hub itself saves. Giving it the
    // version passed to ServeLevel makes the level current, so a tap needs no download.
    void LocalVersion(int id, const std::string& version) {
        temp_.Write("persistent/Game/Game" + std::to_string(id) + "/HotfixMain.lua.txt",
                    "version_code = { version = \"" + version + "\" }");
    }
    // An empty reference counts as not shown, so an expected "hidden" also passes for a badge
    // object the node does not have.
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
    bool InReady() const { return readyBuilds > 0; }

    int readyBuilds = 0;
    bool parkedAtReady = false, clearedAtReady = false;
    // A Ref rather than a raw pointer: it reads as null once the object is destroyed, so the scene
    // builder can test it before use.
    engine::Ref<engine::GameObject> parked_;
};

TEST_F(CheckpointClickTest, BadgesFollowTheCountsTheTypeAndTheHolidayGate) {
    struct Case {
        const char* name;
        int type, got, total, holiday;  // got -1: no count; holiday -1: not gated, -2: gated without entry
        bool arrived, hidden;
        bool rightTop, rightBottom, finish, holidayBadge;
        const char* text;
        bool joinable;
    };
    // In each row, the four flags after arrived and hidden are the expected badges. With 3 of 10,
    // type 0 shows the right top badge with "3/10"; at 10 of 10 only the finish badge shows and
    // the text stays empty. The hidden flag suppresses the badge, yet the text is still written.
    const Case cases[] = {
        {"type 0, 3 of 10", 0, 3, 10, -1, true, false, true, false, false, false, "3/10", true},
        {"type 0, 10 of 10", 0, 10, 10, -1, true, false, false, false, true, false, "", true},
        {"type 0, 11 of 10 changes nothing", 0, 11, 10, -1, true, false, false, false, false, false, "", true},
        {"type 0, no count yet is 0 of 10", 0, -1, 10, -1, true, false, true, false, false, false, "0/10", true},
        {"counts not arrived", 0, 3, 10, -1, false, false, false, false, false, false, "", true},
        {"hidden flag", 0, 3, 10, -1, true, true, false, false, false, false, "3/10", true},
        {"type 1 not gated", 1, 3, 10, -1, true, false, false, false, false, false, "", true},
        {"type 1 gated at 50", 1, 3, 10, 50, true, false, false, false, false, false, "", false},
        {"type 1 gated at 100", 1, 3, 10, 100, true, false, false, true, false, false, "3/10", true},
        {"type 1 gated at 100, 10 of 10", 1, 10, 10, 100, true, false, false, false, true, false, "", true},
        {"type 1 gated without an entry", 1, 3, 10, -2, true, false, false, false, false, false, "", false},
        {"type 2, 3 of 10", 2, 3, 10, -1, true, false, false, false, false, true, "3/10", true},
        {"type 2, 11 of 10", 2, 11, 10, -1, true, false, false, false, false, false, "", true},
    };
    // Each case takes a fresh level id, starting at 11, and a holiday game id 900 above it, such
    // as 911. The tables are static, so reusing an id would let one case's counts leak into the
    // next.
    int level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++level;
        Row(level, c.type);
        bingo::csvBigMapModel::scaleID.InsertOrAssign(level, c.total);
        // A count of -1 leaves the level without an entry, which differs from a stored 0 in the
        // table but must show the same "0/10".
        if (c.got >= 0) Player::pictureCountDict[level] = c.got;
        const int holidayGame = 900 + level;
        // Both 50 and -2 link the level to a holiday game, but only values from 0 up get a
        // progress entry. So -2 gives a gated level whose progress is unknown.
        if (c.holiday != -1) Player::halloweenId_gameIdDic[level] = holidayGame;
        if (c.holiday >= 0) Player::gameId_HalloweenProgressDic[holidayGame] = c.holiday;
        Player::hasGetPictrueCountFromServer = c.arrived;
        CheckpointClick* node = Node(level, 400, c.hidden);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Shown(node->RightTopProgressModel), c.rightTop);
        EXPECT_EQ(Shown(node->RightBottomProgressModel), c.rightBottom);
        EXPECT_EQ(Shown(node->finishProgressObj), c.finish);
        EXPECT_EQ(Shown(node->bottomPicHolidayObj), c.holidayBadge);
        // Only the text belonging to the case's type is read: holiday text for type 2, right
        // bottom for type 1, right top for type 0.
        const std::string shownText = c.type == 2 ? node->bottomPicHolidayProgressText->text()
                                      : c.type == 1 ? node->RightBottomProgressText->text()
                                                    : node->RightTopProgressText->text();
        EXPECT_EQ(shownText, c.text);
        EXPECT_EQ(node->halloweenProgressAllowJoinGame, c.joinable);
        // Creating the node leaves a progress entry of 0 for a gated level that had none. The
        // count is checked first because indexing a missing key would insert the zero by itself
        // and hide its absence.
        if (c.holiday == -2) {
            ASSERT_EQ(Player::gameId_HalloweenProgressDic.count(holidayGame), 1u);
            EXPECT_EQ(Player::gameId_HalloweenProgressDic[holidayGame], 0);
        }
    }
}

TEST_F(CheckpointClickTest, ANodeShrinksAndSinksAtTheEdgesOfTheStrip) {
    auto* scroll = Map()->parent()->parent()->gameObject()->GetComponent<engine::ScrollRect>();
    // Unrestricted movement without inertia keeps the scroll view from pulling the map back or
    // letting it drift after the test places it by hand.
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    Row(1, 0);
    CheckpointClick* node = Node(1);
    node->transform()->SetLocalPosition({400, 10, 0});
    // The rest position is set to the same point as the node, so the expected y values are offsets
    // from 10: sunk by 72 gives -62.
    node->localDefPos = {400, 10, 0};
    EXPECT_EQ(node->parentScrollRect.get(), scroll);
    struct Case {
        float a, startScale, scale, y;
    };
    const Case cases[] = {
        {60, 1, 0.5f, 10 - 72},   // 60 from the left edge
        {840, 1, 0.5f, 10 - 72},  // 60 from the right edge
        {500, 1, 1, 10},          // mid-strip: back at its own place
        {500, 1.2f, 1.2f, 10},    // mid-strip while the press bounce grows it: kept
        {0, 1, 0, 10},            // beyond the left edge
        {900, 1, 0, 10},          // beyond the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // Scale and position are reset for every case, since the previous one left the node shrunk
        // or sunk. Starting at 1.2 imitates a press bounce in progress, which mid-strip must not
        // be flattened to 1.
        node->transform()->SetLocalScale({c.startScale, c.startScale, c.startScale});
        node->transform()->SetLocalPosition({400, 10, 0});
        // The node sits at x 400 in the map, so moving the map to a - 400 puts it at a in the
        // strip. For a = 60 the map goes to -340. The right edge is at 900, which makes 840 the
        // mirror of 60.
        Map()->SetLocalPosition({c.a - 400, 0, 0});
        Step();
        EXPECT_FLOAT_EQ(node->transform()->localScale().x, c.scale);
        EXPECT_FLOAT_EQ(node->transform()->localPosition().y, c.y);
        EXPECT_FLOAT_EQ(node->transform()->localPosition().x, 400);
    }
}

TEST_F(CheckpointClickTest, ACurrentPackageParksTheViewsClearsTheDimLayerThenEntersReady) {
    // Server and device hold the same version, so the tap leads straight to the scene instead of a
    // download.
    ServeLevel(1, "1.0.0");
    LocalVersion(1, "1.0.0");
    Row(2, 0);
    CheckpointClick* node = Node(1);
    node->SceneAssetName = "game1scene.abpack";  // as the scripts set it up
    CheckpointClick* other = Node(2, 600);
    // A level view of another node, and a popup on the dim layer.
    parked_ = engine::GameObject::Create("ProgressModel(Clone)", other->transform());
    // Registering the view in the hub's list lets a tap on node 1 park a view that hangs under
    // node 2.
    bingo::DownLoadManager::objArr.emplace_back(parked_.get());
    engine::GameObject::Create("Popup", mid_->blackBg->transform());
    mid_->blackBg->SetActive(true);

    Press(node->clickBtn->gameObject());
    // Checked before any frame is stepped: the tap itself hides the button, without waiting for
    // the server's answer.
    EXPECT_FALSE(node->downLoadBtn->gameObject()->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return InReady(); }));
    EXPECT_TRUE(parkedAtReady);
    EXPECT_TRUE(clearedAtReady);
    // Exactly one build, so the tap did not load the scene twice.
    EXPECT_EQ(readyBuilds, 1);
    EXPECT_EQ(Player::gameId, 1);
    EXPECT_EQ(Player::gameSceneName, "Game1");
    // The path is built from the level id and SceneAssetName: id 1 gives Game/Game1/Game1Scene/
    // followed by the asset name.
    EXPECT_EQ(Player::gameSceneABLocalPath, "Game/Game1/Game1Scene/game1scene.abpack");
    EXPECT_FALSE(Player::isFromLoginToHall);
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtReadyScene);
}

TEST_F(CheckpointClickTest, ANewerPackageDownloadsOnTheFirstTapAndTheSecondTapEnters) {
    ServeLevel(3, "1.0.1");
    Row(3, 0);
    CheckpointClick* node = Node(3);
    node->SceneAssetName = "game3scene.abpack";
    Press(node->clickBtn->gameObject());
    // The scene path stays empty until the level is ready to enter, so it serves as the signal
    // that the download has completed.
    ASSERT_TRUE(StepUntil([] { return !Player::gameSceneABLocalPath.empty(); }));
    EXPECT_EQ(Player::gameSceneABLocalPath, "Game/Game3/Game3Scene/game3scene.abpack");
    EXPECT_TRUE(Exists(LevelFolder(3) + "/Game3Res/game3res.abpack"));
    // Half a second of extra frames gives an unwanted automatic entry time to show itself;
    // finishing a download must leave the player in the hall.
    StepSeconds(0.5f);
    EXPECT_FALSE(InReady());
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtHallScene);

    Press(node->clickBtn->gameObject());
    ASSERT_TRUE(StepUntil([&] { return InReady(); }));
    EXPECT_EQ(Player::gameId, 3);
}

TEST_F(CheckpointClickTest, AFailedDownloadHidesTheNodesViewAndShowsTheDownloadButtonAgain) {
    ServeLevel(4, "1.0.0", false);  // no package on the server
    CheckpointClick* node = Node(4);
    // The view is switched on by hand, so finding it off at the end proves that the failure hid
    // it.
    node->progressModel->SetActive(true);
    Press(node->downLoadBtn->gameObject());
    // This check must come before the wait: if the button had never been hidden, the wait below
    // would succeed at once and prove nothing.
    EXPECT_FALSE(node->downLoadBtn->gameObject()->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return node->downLoadBtn->gameObject()->activeSelf(); }));
    EXPECT_FALSE(node->progressModel->activeSelf());
    EXPECT_FALSE(InReady());
}

TEST_F(CheckpointClickTest, ACompletionAfterTheHallIsLeftOrTheNodeIsGoneDoesNothing) {
    // The package check of a current level answers after the player left the hall.
    ServeLevel(1, "1.0.0");
    LocalVersion(1, "1.0.0");
    CheckpointClick* left = Node(1);
    left->BtnClick();
    // The scene value changes with no frame stepped since the tap, so the answer to the version
    // check can only be handled after the player has left.
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtGardenScene;
    ASSERT_TRUE(StepUntil([] { return engine::GameObject::Find("ProgressModel(Clone)") == nullptr; }));
    StepSeconds(0.2f);
    EXPECT_FALSE(InReady());
    EXPECT_TRUE(Player::gameSceneABLocalPath.empty());

    // A download that finishes after its node is destroyed (its view parked first, as a scene change does).
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;
    ServeLevel(5, "1.0.1");
    CheckpointClick* gone = Node(5, 600);
    gone->BtnClick();
    // Waits until the package itself is being fetched, so that the node is destroyed in the middle
    // of a download rather than during the version check.
    ASSERT_TRUE(StepUntil([] {
        return !bingo::DownLoadManager::downloadArr2.empty() && bingo::DownLoadManager::downloadArr2.front()->isBeganDownload;
    }));
    // The view hangs under the node and would be destroyed with it; parking it first keeps the
    // download alive.
    hub_->SaveDownloadObj();
    engine::DestroyImmediate(gone->gameObject());
    ASSERT_TRUE(StepUntil([] { return bingo::DownLoadManager::downloadArr2.empty(); }));
    StepSeconds(0.2f);
    // The package still reaches the disk although its node is gone; only the node's own follow-up,
    // the scene path and scene change, must not happen.
    EXPECT_TRUE(Exists(LevelFolder(5) + "/Game5Res/game5res.abpack"));
    EXPECT_TRUE(Player::gameSceneABLocalPath.empty());
    EXPECT_FALSE(InReady());
}

TEST_F(CheckpointClickTest, AHolidayLevelBelowItsProgressTakesNoTapUntilItReaches100) {
    ServeLevel(6, "1.0.0");
    LocalVersion(6, "1.0.0");
    // Links level 6 to holiday game 96 without any progress entry, so the node starts out closed
    // to taps.
    Player::halloweenId_gameIdDic[6] = 96;
    CheckpointClick* node = Node(6);
    EXPECT_FALSE(node->halloweenProgressAllowJoinGame);
    const int before = server_.fileRequests();
    Press(node->clickBtn->gameObject());
    StepSeconds(0.5f);
    // An unchanged request count shows that the tap was refused before it reached the hub, not
    // merely that no scene was opened.
    EXPECT_EQ(server_.fileRequests(), before);
    EXPECT_TRUE(node->downLoadBtn->gameObject()->activeSelf());

    // The holiday progress comes from the hall server to the scripts' entry point, then the map refreshes.
    OpenHall();
    constexpr std::int32_t kProgress = static_cast<std::int32_t>(bingo::PackCommand::SC_GetHalloweenProgress);
    // Binds the node's own handler to the message, so the reply below travels over the wire and
    // through the event dispatch instead of a direct call.
    bingo::NetEventHandler::AddNetEvent(kProgress, bingo::PackageEventHandler::Bind(node, &CheckpointClick::GetHalloweenProgress));
    bingo::Package reply(kProgress);
    reply.Write(static_cast<std::int16_t>(100));
    ASSERT_TRUE(wire_.Send(-1, reply));
    ASSERT_TRUE(StepUntil([&] { return node->HalloweenProgerss == 100; }));
    EXPECT_EQ(Player::gameId_HalloweenProgressDic[6], 100);
    // The node's gate looks progress up under the holiday game id, here 96, so that entry is
    // filled before AddIcon evaluates the gate again.
    Player::gameId_HalloweenProgressDic[96] = 100;
    node->AddIcon();
    Press(node->clickBtn->gameObject());
    ASSERT_TRUE(StepUntil([&] { return InReady(); }));
}

}  // namespace

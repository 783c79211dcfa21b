// The script API's common asset loader, scene jumps, recommendations and view operations, on real bundle
// files in the persistent folder and real scene objects.
#include "support/lua/LuaBehaviourTestFixture.h"
#include "support/LogCapture.h"

#include "config/csvBigMapModel.h"
#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/ABManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/SceneManager.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "hall/CheckActiveManager.h"
#include "hall/MidCanvasControl.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "bind/LuaCallHost.h"
#include "services/sdk/SdkRecorder.h"
#include "content/BundleAssets.h"

#include <filesystem>
#include <fstream>

namespace bingotest {
namespace {

using bingo::LuaCallHost;
namespace fs = std::filesystem;

// Drives the host functions that scripts use for assets, scene changes and views, by direct calls
// and by evaluated script text, and checks registries, scene objects and recorded SDK calls. Asset
// tests pack PNG files into a bundle under the persistent folder and load it by the same relative
// path, which is also its key in the bundle registry. Scene tests register a scene first and step
// a frame after the request, because the switch happens only then. The map test installs its own
// checkpoint hooks and sets shared counts before it refreshes nodes.
class LuaCallHostAssetsTest : public LuaHostTest {
protected:
    LuaCallHostAssetsTest() {
        LuaCallHost::Install();
    }
    ~LuaCallHostAssetsTest() override {
    }

    // A bundle at persistent/<abPath> holding one sprite and texture per name, from 4 x 4 PNGs.
    void MakeBundle(const std::string& abPath, const std::vector<std::string>& names) {
        // The counter gives each bundle its own source folder (src_1, src_2), so a second bundle
        // does not pack the first one's images as well.
        const fs::path folder = temp_.path() / ("src_" + std::to_string(++bundles_));
        fs::create_directories(folder);
        for (const auto& n : names) {
            engine::Texture2D t(4, 4);
            auto png = t.EncodeToPNG();
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the packer reads it.
            std::ofstream(folder / (n + ".png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                        static_cast<std::streamsize>(png.size()));
        }
        const fs::path out = fs::path(persistentDir()) / abPath;
        fs::create_directories(out.parent_path());
        std::string error;
        engine::BundlePackOptions options;
        options.name = abPath;
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the bundle.
        ASSERT_TRUE(engine::PackBundleFolder(folder.string(), out.string(), options, &error)) << error;
    }

    // Collects the recorded analytics calls that report a failed bundle load, in the order they
    // were made, so that tests can index them.
    std::vector<nlohmann::ordered_json> NilEvents() {
        std::vector<nlohmann::ordered_json> out;
        // An event counts when its name matches exactly or when the name occurs anywhere in its
        // arguments.
        for (const auto& c : bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track"))
            if (c.args.value("eventName", "") == "GetAssetFromAB_nil" || c.args.dump().find("GetAssetFromAB_nil") != std::string::npos)
                out.push_back(c.args);
        return out;
    }

    int bundles_ = 0;
};

TEST_F(LuaCallHostAssetsTest, ABundleIsReadFromItsFileOnceAndThenServedFromTheRegistry) {
    MakeBundle("Common/Test/test.abpack", {"star"});
    // The first request opens the file and leaves the bundle in the registry under this path.
    auto first = LuaCallHost::GetAssetFromAB("Common/Test/test.abpack", "star", "Sprite");
    ASSERT_TRUE(first) << log.All();
    EXPECT_STREQ(first->TypeName(), "Sprite");
    EXPECT_TRUE(bingo::ABManager::GetABWithPath("Common/Test/test.abpack"));
    // With the file gone, any later success can only come from the registry.
    fs::remove(fs::path(persistentDir()) / "Common/Test/test.abpack");
    // The second call does not touch the file.
    EXPECT_TRUE(LuaCallHost::GetAssetFromAB("Common/Test/test.abpack", "star", "Texture2D"));
    // A name the bundle does not carry: nothing, without an event.
    EXPECT_FALSE(LuaCallHost::GetAssetFromAB("Common/Test/test.abpack", "moon", "Sprite"));
    EXPECT_TRUE(NilEvents().empty());
    // Compiled callers reach the same loader.
    EXPECT_TRUE(bingo::BundleAssets::Load<engine::Sprite>("Common/Test/test.abpack", "star"));
}

TEST_F(LuaCallHostAssetsTest, MissingAndBrokenBundleFilesAreReportedOncePerCall) {
    // Two identical calls must give two events: a failure is not remembered, and the second call
    // looks for the file again.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(LuaCallHost::GetAssetFromAB("Common/None/none.abpack", "x", "Sprite"));
    auto events = NilEvents();
    ASSERT_EQ(events.size(), 2u);
    const std::string dump = events[0].dump();
    EXPECT_NE(dump.find("File not Exists,Line180"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Common/None/none.abpack"), std::string::npos) << dump;

    // This file exists but is no archive, so it takes a different failure branch from the missing
    // file and adds the third event, at index 2.
    temp_.Write("persistent/Common/Bad/bad.abpack", "not a zip at all");
    EXPECT_FALSE(LuaCallHost::GetAssetFromAB("Common/Bad/bad.abpack", "x", ""));
    events = NilEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[2].dump().find("Incomplete  File ,Line166"), std::string::npos) << events[2].dump();
    // A bundle that failed to open must not be registered, or later calls would be served from a
    // broken entry.
    EXPECT_FALSE(bingo::ABManager::GetABWithPath("Common/Bad/bad.abpack"));

    // A path that would leave the data folder never reaches the disk.
    temp_.Write("outside.abpack", "x");
    // The file does exist one level above the persistent folder, so the empty result cannot be put
    // down to a missing file.
    EXPECT_FALSE(LuaCallHost::GetAssetFromAB("../outside.abpack", "x", ""));
    // A key registered without a bundle is an error of the call, logged.
    bingo::ABManager::SaveABWithPath("Common/Null/null.abpack", nullptr);
    EXPECT_FALSE(LuaCallHost::GetAssetFromAB("Common/Null/null.abpack", "x", ""));
    // The null entry ends as a log line and an empty result; no exception reaches the caller.
    EXPECT_TRUE(log.Contains("171行  ex:")) << log.All();
}

TEST_F(LuaCallHostAssetsTest, ScriptsNameAssetTypesByClassOrName) {
    MakeBundle("Common/Item/item.abpack", {"coin"});
    MakeBundle("Common/Achievement/achievement.abpack", {"cup"});
    // The type is passed as the class itself here and as a string in the next call; both forms
    // must select an asset.
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetAssetFromAB('Common/Item/item.abpack', 'coin', Sprite, 0, false).name"),
              "coin");
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetAssetFromAB('Common/Item/item.abpack', 'coin', 'Texture2D').width == 4"));
    // The named lookups take only the asset name and find the bundle path themselves, which is why
    // the two bundles above sit at exactly these paths.
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetItemImage('coin').name"), "coin");
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetAchievementImage('cup').name"), "cup");
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetThumbnailIconImage('coin', 1) == nil"));
    // The well-known sprite bundles give nothing without an event when their file is missing.
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetIconImage('x') == nil"));
    EXPECT_TRUE(NilEvents().empty());
    // Unlike the icon lookup before it, this one does report its missing file, so the event count
    // goes from 0 to 1.
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetHeadKuangImage('x') == nil"));
    EXPECT_EQ(NilEvents().size(), 1u);
}

TEST_F(LuaCallHostAssetsTest, PuzzlePiecesAreCutTopRowFirstWithTheirMargins) {
    // With a side of 100 pixels both coordinates fit into a colour byte, so red can carry x and
    // green can carry y.
    auto tex = std::make_shared<engine::Texture2D>(100, 100);
    // Mark each pixel with its coordinates so that a piece tells where it was cut from.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            tex->SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    // Texture rows count from the bottom, so the top row of a 2 x 2 cut starts at y 50 and comes
    // first. A margin of 10 takes the 50-pixel cell down to 40 but does not move its origin: piece
    // 1 still starts at (50, 50).
    struct Case {
        int margin, size;
        std::vector<std::pair<int, int>> origins;  // source x, y of pieces 0..3
    } cases[] = {
        {0, 50, {{0, 50}, {50, 50}, {0, 0}, {50, 0}}},
        {10, 40, {{0, 50}, {50, 50}, {0, 0}, {50, 0}}},
    };
    for (const auto& c : cases) {
        auto pieces = LuaCallHost::ScaleTextureCutOut(tex, 2, 2, c.margin);
        ASSERT_EQ(pieces.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(pieces[k]->width(), c.size);
            EXPECT_EQ(pieces[k]->height(), c.size);
            EXPECT_EQ(pieces[k]->anisoLevel, 2);
            // The pixels of a piece are applied once as a whole, not once per pixel.
            EXPECT_EQ(pieces[k]->applyCount(), 1);
            const auto p = pieces[k]->GetPixel(0, 0);
            EXPECT_EQ(p.r, c.origins[k].first) << "margin " << c.margin << " piece " << k;
            EXPECT_EQ(p.g, c.origins[k].second) << "margin " << c.margin << " piece " << k;
        }
    }
    // Counts that cannot cut anything give no pieces instead of a division by zero.
    for (auto [r, c, m] : {std::tuple{0, 2, 0}, {2, 0, 0}, {2, 2, 60}, {2, 2, -1}})
        EXPECT_TRUE(LuaCallHost::ScaleTextureCutOut(tex, r, c, m).empty()) << r << " " << c << " " << m;

    env().SetGlobal("tex", tex);
    // The number of arguments picks the form: rows, columns and margin give a list of textures,
    // while x, y, width and height give a single sprite.
    EXPECT_EQ(Eval<int>("#LuaCallHost.ScaleTextureCutOut(tex, 2, 2, 0)"), 4);
    EXPECT_EQ(Eval<float>("LuaCallHost.ScaleTextureCutOut(tex, 10, 20, 30, 40).rect.height"), 40.0f);
    // The cut would reach x 120 and y 130 on a 100 x 100 texture, so the script gets nil, not a
    // clipped sprite.
    EXPECT_TRUE(Eval<bool>("LuaCallHost.ScaleTextureCutOut(tex, 90, 90, 30, 40) == nil"));
}

TEST_F(LuaCallHostAssetsTest, ANotchedScreenIsAtLeastTwiceAsWideAsHigh) {
    struct Case {
        int w, h;
        bool notched;
    } cases[] = {{2436, 1125, true}, {2000, 1000, true}, {1920, 1080, false}, {1080, 1920, false}};
    for (const auto& c : cases) {
        // The limit is inclusive: 2000 x 1000 is exactly 2 and counts, 1920 x 1080 is about 1.78
        // and does not. A portrait screen stays below 1 and so never qualifies.
        engine::Device::SetScreenSize(c.w, c.h);
        EXPECT_EQ(Eval<bool>("LuaCallHost.CheckIsLiuHai()"), c.notched) << c.w << "x" << c.h;
    }
}

TEST_F(LuaCallHostAssetsTest, EnteringAGameWorksOnlyFromTheHall) {
    engine::SceneManager::RegisterScene("Ready", [] { engine::GameObject::Create("ReadyRoot"); });
    // Outside the hall the request must leave the game id and scene name untouched, not merely
    // skip the scene change.
    bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    Run("LuaCallHost.AddEnterTheGame(7)");
    EXPECT_NE(bingo::Player::gameId, 7);
    EXPECT_TRUE(bingo::Player::gameSceneName.empty());

    bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;
    // Set to true first, so that finding it false afterwards proves that entering the game cleared
    // it.
    bingo::Player::isFromLoginToHall = true;
    Run("LuaCallHost.AddEnterTheGame(7)");
    // The path and the scene name are both built from the id, so 7 appears in every part that
    // names the game.
    EXPECT_EQ(bingo::Player::gameSceneABLocalPath, "Game/Game7/Game7Scene/game7scene.abpack");
    EXPECT_EQ(bingo::Player::gameSceneName, "Game7");
    EXPECT_EQ(bingo::Player::gameId, 7);
    EXPECT_FALSE(bingo::Player::isFromLoginToHall);
    // The request only marks the scene change; the active scene is replaced while this frame is
    // stepped.
    Step();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Ready");
}

TEST_F(LuaCallHostAssetsTest, TheReadySceneJumpRecordsTheLevelAndSwitchesAtTheEndOfTheFrame) {
    engine::SceneManager::RegisterScene("Ready", [] {});
    // The jump takes no argument, so the level it records has to be in the shared player state
    // beforehand.
    bingo::Player::gameId = 3;
    Run("LuaCallHost.LoadReadyScene()");
    const auto attribution = bingo::sdk::SdkRecorder::CallsOf("Attribution", "TrackEvent");
    // Exactly one event per jump; the ASSERT also guards the index used below.
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_NE(attribution[0].args.dump().find("T07"), std::string::npos) << attribution[0].args.dump();
    EXPECT_NE(attribution[0].args.dump().find("themeid"), std::string::npos);
    EXPECT_TRUE(log.Contains("LuacalHelper  LoadReadyScene"));
    Step();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Ready");
    // The jump after a game names the same target scene, so the log line is what tells it from the
    // jump before.
    Run("LuaCallHost.JumpSceneWhenGameOver()");
    EXPECT_TRUE(log.Contains("LoadScene  Ready   JumpScene"));
    // Without the application object the hall jump logs and changes nothing.
    Run("LuaCallHost.LoadHallScene()");
    EXPECT_TRUE(log.Contains("没有 GameManager, 无法回到大厅", engine::LogType::Error));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Ready");
}

TEST_F(LuaCallHostAssetsTest, RecommendationsQueueAPopupOrStartTheActivityDownload) {
    auto* canvas = engine::GameObject::Create("MidCanvas");
    auto* mid = canvas->AddComponent<bingo::MidCanvasControl>();
    // The real activity updater: with no table row for the activity its check logs and stops.
    auto* active = engine::GameObject::Create("ActiveProgressModel")->AddComponent<bingo::CheckActiveManager>();
    // Hides the fixture's member of the same name; the lambda below searches this capture, which
    // sees only what is logged from here on.
    testsupport::LogCapture log(true);
    auto downloads = [&] { return log.Contains("SystemUI配置表中不存在该活动：12"); };

    auto row = std::make_shared<bingo::SystemUIBtnModel>();
    // The id has to match the number in the log text above, since that line is the sign that the
    // download check was reached.
    row->Id = 12;
    // A null row is ignored, as is a row that names no view.
    LuaCallHost::AddRecommendModel(nullptr);
    LuaCallHost::AddRecommendModel(row);  // no view template name: nothing
    EXPECT_TRUE(mid->pushPrefabArr.empty());

    row->RecommendPrefabName = "UIRecommend";
    row->RecommendPrefabABLocalPath = "Hall/Recommend/recommend.abpack";
    LuaCallHost::AddRecommendModel(row);
    ASSERT_EQ(mid->pushPrefabArr.size(), 1u);
    // The queued entry carries the recommendation's popup type, 3.
    EXPECT_EQ(mid->pushPrefabArr[0]->type, 3);
    EXPECT_FALSE(downloads());

    // With an activity id set, the same row goes to the download check and no longer to the popup
    // queue, so the queue length stays at 1.
    row->GiftPackageForActiveSysId = 5;
    LuaCallHost::AddRecommendModel(row);
    EXPECT_TRUE(downloads());
    EXPECT_TRUE(bingo::CheckActiveManager::state.DownLoadEndWithSysId);
    // Confirms that the check ran on the updater created above, which is reached through its
    // static instance.
    EXPECT_EQ(bingo::CheckActiveManager::Instance.get(), active);
    EXPECT_EQ(mid->pushPrefabArr.size(), 1u);
}

TEST_F(LuaCallHostAssetsTest, ViewsBuiltForTheScripts) {
    Run("img = LuaCallHost.CreatePinTuImage(10, -20, 30, 40)");
    auto* go = engine::GameObject::Find("pintuImage");
    ASSERT_TRUE(go);
    // The cast fails on a plain transform, so this checks that the object was created with a
    // layout rectangle.
    auto* rect = dynamic_cast<engine::RectTransform*>(go->transform());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->sizeDelta(), (engine::Vector2{30, 40}));
    // Both anchors sit at the top left corner, which makes the anchored position (10, -20) mean 10
    // to the right and 20 down.
    EXPECT_EQ(rect->anchorMin(), (engine::Vector2{0, 1}));
    EXPECT_EQ(rect->anchorMax(), (engine::Vector2{0, 1}));
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{10, -20}));
    EXPECT_TRUE(go->GetComponent<engine::Image>());
    // The image is created without a parent; attaching it is left to the script.
    EXPECT_EQ(go->parent(), nullptr);

    // The point object's world x and y, taken as a screen point, against the image's rectangle.
    auto* point = engine::GameObject::Create("point");
    env().SetGlobal("point", point);
    // One unit from the image's position lies within its 30 x 40 area, while 100 units away in x
    // is outside, whatever the pivot.
    point->transform()->SetPosition({rect->position().x + 1, rect->position().y + 1, 0});
    EXPECT_TRUE(Eval<bool>("LuaCallHost.MyRectangleContainsScreenPoint(img, point)"));
    point->transform()->SetPosition({rect->position().x + 100, rect->position().y, 0});
    EXPECT_FALSE(Eval<bool>("LuaCallHost.MyRectangleContainsScreenPoint(img, point)"));
    // A nil image answers false and raises no script error.
    EXPECT_FALSE(Eval<bool>("LuaCallHost.MyRectangleContainsScreenPoint(nil, point)"));

    // Components by type name; the layout rectangle replaces a plain transform.
    auto* plain = engine::GameObject::Create("plain");
    env().SetGlobal("plain", plain);
    EXPECT_TRUE(Eval<bool>("LuaCallHost.AddComponent(plain, 'NoSuchType') == nil"));
    EXPECT_TRUE(Eval<bool>("LuaCallHost.AddComponent(plain, 'Image') ~= nil"));
    EXPECT_TRUE(plain->GetComponent<engine::Image>());
    // Adding this type swaps the object's transform for another one, so a transform pointer taken
    // earlier must be fetched again.
    Run("LuaCallHost.AddComponent(plain, 'RectTransform')");
    EXPECT_TRUE(dynamic_cast<engine::RectTransform*>(plain->transform()));
    // Taken after the swap: a second request has to keep the existing rectangle, or every holder
    // of this pointer would be left with a stale one.
    auto* before = plain->transform();
    Run("LuaCallHost.AddComponent(plain, 'RectTransform')");
    EXPECT_EQ(plain->transform(), before);
}

TEST_F(LuaCallHostAssetsTest, AScriptStartsAScriptOnAnObject) {
    WriteScript("LuaScript/ui/Added", "function awake() trace[#trace + 1] = 'awake' end "
                                      "function start() trace[#trace + 1] = 'start' end "
                                      "function onmessage(p) trace[#trace + 1] = 'msg ' .. p:ReadInt() end");
    auto* go = engine::GameObject::Create("host");
    env().SetGlobal("host", go);
    // The table of ids becomes the component's subscription list.
    Run("c = LuaCallHost.AddLuaBehaviourCustomStart(host, 'LuaScript/ui/Added', {5100})");
    // Both callbacks have run by the time the call returns; no frame is stepped here.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"awake", "start"}));
    auto* c = go->GetComponent<bingo::LuaBehaviourCustomStart>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->subscribedIds(), std::vector<int>{5100});
    // The "onmessage" function is a callback taking a Package.
    c->SendMessageToLua(MakePackage(5100, {9}));
    EXPECT_EQ(Trace().back(), "msg 9");
    EXPECT_TRUE(Eval<bool>("c.luaScriptPath == 'LuaScript/ui/Added'"));
}

TEST_F(LuaCallHostAssetsTest, TheBoomEffectGoesUnderItsParentAtItsOwnPlacement) {
    temp_.Write("shipped/Resources/effect/1003.view.json",
                R"({"name": "1003", "transform": {"type": "RectTransform", "anchoredPosition": [5, 6]},
                    "components": [{"type": "Image"}]})");
    auto* parent = engine::GameObject::CreateWith<engine::RectTransform>("Cell");
    // A parent away from the origin makes a wrong placement visible: the effect must keep its own
    // (5, 6) and not take over or make up for the parent's 100.
    parent->transform()->SetLocalPosition({100, 100, 0});
    env().SetGlobal("cell", parent);
    Run("LuaCallHost.ShowBoom(cell)");
    // The index below needs this child, so the test stops here with the log if the view did not
    // load.
    ASSERT_EQ(parent->childCount(), 1) << log.All();
    auto* boom = parent->GetChild(0);
    EXPECT_EQ(boom->name(), "1003(Clone)");
    EXPECT_EQ(static_cast<engine::RectTransform*>(boom->transform())->anchoredPosition(), (engine::Vector2{5, 6}));
    EXPECT_TRUE(boom->GetComponent<engine::Image>());
    // A nil parent creates nothing, so the child count stays at 1.
    Run("LuaCallHost.ShowBoom(nil)");
    EXPECT_EQ(parent->childCount(), 1);

    // The mid canvas takes the main camera; without a mid canvas nothing happens.
    Run("LuaCallHost.SetMidCanvasCamera()");
    auto* midGo = engine::GameObject::Create("MidCanvas");
    auto* canvas = midGo->AddComponent<engine::Canvas>();
    // The canvas and its controller share one object; the second call has both to work with, while
    // the first had neither.
    midGo->AddComponent<bingo::MidCanvasControl>();
    Run("LuaCallHost.SetMidCanvasCamera()");
    EXPECT_EQ(canvas->worldCamera, "Main Camera");
}

// A map node as the hall builds it: progress text and completion image, and the picture counter with its
// picture and its own completion image.
struct MapNode {
    engine::GameObject* node;
    engine::GameObject* progress;
    engine::GameObject* complete;
    engine::GameObject* counter;
    engine::GameObject* picture;
};

MapNode MakeNode(const std::string& name, engine::Transform* parent) {
    MapNode n{};
    n.node = engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
    n.progress = engine::GameObject::Create("ProgressText", n.node->transform());
    // The dash marks text that no refresh has written, so an untouched node can be told from an
    // updated one.
    n.progress->AddComponent<engine::Text>()->SetText("-");
    n.complete = engine::GameObject::Create("CompleteImage", n.node->transform());
    n.counter = engine::GameObject::Create("PointNumImage", n.node->transform());
    // The picture hangs under the counter and not directly under the node, so its place in the
    // tree depends on the counter.
    n.picture = engine::GameObject::Create("PicImage", n.counter->transform());
    return n;
}

TEST_F(LuaCallHostAssetsTest, MapNodesShowTheirPictureProgress) {
    std::map<engine::GameObject*, bingo::CheckpointSetup> setUp;
    // Records what each node was set up with, keyed by the node object, in place of the checkpoint
    // component.
    LuaCallHost::Hooks::setUpCheckpoint = [&](engine::GameObject* node, const bingo::CheckpointSetup& s) {
        setUp[node] = s;
    };
    // Answers the level from the recorded setup. A node that was never set up gives no value, and
    // that is how the scroll view pass recognises children that are not levels.
    LuaCallHost::Hooks::checkpointGameId = [&](engine::GameObject* node) -> std::optional<std::int32_t> {
        auto it = setUp.find(node);
        if (it == setUp.end()) return std::nullopt;
        return it->second.gameId;
    };
    // Level 7 needs 9 pictures and the player has 3 of them, which gives the text "3/9" below.
    bingo::csvBigMapModel::scaleID.InsertOrAssign(7, 9);
    bingo::Player::pictureCountDict = {{7, 3}};

    auto* content = engine::GameObject::CreateWith<engine::RectTransform>("Content");
    MapNode a = MakeNode("GamePointModel(Clone)", content->transform());
    MapNode other = MakeNode("Decoration", content->transform());
    auto row = std::make_shared<bingo::BigMapModel>();
    row->Id = 7;
    LuaCallHost::HandleGamePoint(row, a.node, 0.8f);
    // The single scale factor is applied to all three axes.
    EXPECT_EQ(a.node->transform()->localScale(), (engine::Vector3{0.8f, 0.8f, 0.8f}));
    EXPECT_FALSE(a.counter->activeSelf());
    ASSERT_EQ(setUp.count(a.node), 1u);
    EXPECT_EQ(setUp[a.node].gameId, 7);
    // The asset and scene names are derived from the row's id alone; the row sets no names.
    EXPECT_EQ(setUp[a.node].RootAssetName, "Game7Scene");
    EXPECT_EQ(setUp[a.node].SceneAssetName, "game7scene.abpack");
    EXPECT_EQ(setUp[a.node].SceneName, "Game7");

    LuaCallHost::HandlePointObj(a.node, false);
    // The text is written even though its object stays hidden, so it is ready when the progress is
    // shown later.
    EXPECT_EQ(a.progress->GetComponent<engine::Text>()->text(), "3/9");
    EXPECT_FALSE(a.progress->activeSelf());
    EXPECT_FALSE(a.complete->activeSelf());
    EXPECT_FALSE(a.picture->activeSelf());

    // The scroll view pass shows every level node once the counts are in, and leaves other children alone.
    auto* view = engine::GameObject::Create("MapScroll");
    view->AddComponent<engine::ScrollRect>()->content = static_cast<engine::RectTransform*>(content->transform());
    env().SetGlobal("view", view);
    // Now the count equals the needed 9, so the level is complete when the pass reaches it.
    bingo::Player::pictureCountDict[7] = 9;
    Run("LuaCallHost.RefreshHallMapPicProgressFromPlayerData(view)");
    EXPECT_FALSE(a.progress->activeSelf());  // counts not from the server yet
    bingo::Player::hasGetPictrueCountFromServer = true;
    Run("LuaCallHost.RefreshHallMapPicProgressFromPlayerData(view)");
    EXPECT_TRUE(a.progress->activeSelf());
    EXPECT_TRUE(a.picture->activeSelf());
    EXPECT_EQ(a.progress->GetComponent<engine::Text>()->text(), "3/9");  // a full count keeps the old text
    // This child has the same parts as a level node but no recorded setup, so the pass must skip
    // it.
    EXPECT_EQ(other.progress->GetComponent<engine::Text>()->text(), "-");

    // A level without a needed count, and a node without its parts, change nothing.
    bingo::csvBigMapModel::scaleID.clear();
    LuaCallHost::HandlePointObj(a.node, false);
    EXPECT_TRUE(log.Contains("csvBigMapModel.scaleID  不包含gamePointId:7"));
    // The progress was left visible by the pass above; it stays so, because the missing count ends
    // the call before visibility is changed.
    EXPECT_TRUE(a.progress->activeSelf());
}

}  // namespace
}  // namespace bingotest

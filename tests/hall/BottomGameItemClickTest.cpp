// The bottom game button against a loopback https resource server, tapped through the event system: a first
// tap downloads the scene package while the button's view shows the progress and a second tap is ignored;
// an identical version file opens the Ready scene at once; a package that fails for good leaves the version
// file unwritten and the Ready scene closed; a version file that cannot be fetched changes nothing; a copy
// of a built button keeps its game and points at its own progress view.
#include "hall/BottomGameItemClick.h"
#include "hall/LuaHotfix.h"

#include "base/Player.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/hall/DownloadHubFixture.h"

#include <nlohmann/json.hpp>

namespace {

using bingo::BottomGameItemClick;

constexpr const char* kButton = R"({
  "name": "BottomGame7",
  "transform": {"type": "RectTransform", "sizeDelta": [200, 100]},
  "components": [
    {"type": "Image"}, {"type": "Button"},
    {"type": "BottomGameItemClick", "progressModel": "Progress", "progressImg": "Progress/Fill",
     "progressText": "Progress/Percent", "gameId": 7, "RootAssetName": "Game7",
     "SceneAssetName": "game7scene.abpack", "SceneName": "Game7"}],
  "children": [
    {"name": "Progress", "active": false, "children": [
      {"name": "Fill", "components": [{"type": "Image", "fillAmount": 0}]},
      {"name": "Percent", "components": [{"type": "Text", "text": "0%"}]}]}]})";

class BottomGameItemClickTest : public halltest::DownloadHubFixture {
protected:
    BottomGameItemClickTest() {
        BottomGameItemClick::RegisterViewType();
        engine::SceneManager::RegisterScene("Ready", [] {});
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("HallCanvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        engine::DontDestroyOnLoad(canvas);  // the button outlives the switch to the Ready scene
        engine::ViewTemplate view(nlohmann::json::parse(kButton), nullptr);
        engine::GameObject* go = view.Instantiate(canvas->transform());
        button_ = go->GetComponent<BottomGameItemClick>();
        Step();
    }

    static constexpr const char* kFolder = "BottomGame/GameSceneAsset/Game7";
    std::string Local(const std::string& name = {}) const {
        return persistentDir() + "/" + kFolder + (name.empty() ? "" : "/" + name);
    }
    void WriteLocal(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(Local());
        std::ofstream(Local(name), std::ios::binary) << bytes;
    }
    void ServeVersion(const std::string& text) { temp_.Write(std::string("server/v1/android/") + kFolder + "/HotfixMain.lua.txt", text); }

    void Tap() {
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(button_->gameObject()));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    bool InReady() const { return engine::SceneManager::GetActiveScene().name == "Ready"; }
    std::string Shown() const { return button_->progressText->text(); }

    engine::Ref<BottomGameItemClick> button_;
};

TEST_F(BottomGameItemClickTest, AFirstTapDownloadsWithProgressASecondTapIsIgnoredAndACurrentPackageOpensAtOnce) {
    ServeVersion("version_code = { version = \"1.0.0\" }");
    ServeBundle(kFolder, "Game7", "game7scene.abpack");
    WriteLocal("stale.txt", "x");

    std::vector<std::pair<std::string, float>> shown;
    Tap();
    EXPECT_TRUE(button_->busy());
    EXPECT_EQ(bingo::Player::gameId, 7);
    EXPECT_EQ(bingo::Player::gameSceneName, "Game7");
    ASSERT_TRUE(StepUntil([&] { return button_->progressModel->activeSelf(); }));
    Tap();  // while the download runs: ignored
    bool hiddenAt100 = false;
    ASSERT_TRUE(StepUntil([&] {
        if (shown.empty() || shown.back().first != Shown()) shown.emplace_back(Shown(), button_->progressImg->fillAmount());
        if (Shown() == "100.0%" && !button_->progressModel->activeSelf()) hiddenAt100 = true;
        return InReady();
    }));
    EXPECT_TRUE(hiddenAt100);
    // A scene bundle without dependencies: the bundle, then the manifest.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, float>>{{"0%", 0}, {"0.0%", 0}, {"50.0%", 0.5f}, {"100.0%", 1}}));
    EXPECT_TRUE(button_->isNeedUpdate);
    // The folder was rebuilt: the old file is gone, the package and the real version file are there.
    EXPECT_FALSE(Exists(Local("stale.txt")));
    EXPECT_FALSE(Exists(Local("temp_HotfixMain.lua.txt")));
    EXPECT_TRUE(Exists(Local("game7scene.abpack")));
    EXPECT_EQ(Read(Local("HotfixMain.lua.txt")), "version_code = { version = \"1.0.0\" }");
    EXPECT_EQ(bingo::Player::gameSceneABLocalPath, std::string(kFolder) + "/game7scene.abpack");
    // One version file and three package files: the second tap fetched nothing.
    EXPECT_EQ(server_.fileRequests(), 4);
    EXPECT_FALSE(button_->busy());
}

TEST_F(BottomGameItemClickTest, AnIdenticalVersionFileOpensTheReadySceneWithoutADownload) {
    ServeVersion("version_code = { version = \"1.0.0\" }");
    WriteLocal("HotfixMain.lua.txt", "version_code = { version = \"1.0.0\" }");
    Tap();
    ASSERT_TRUE(StepUntil([&] { return InReady(); }));
    EXPECT_EQ(server_.fileRequests(), 1);
    EXPECT_FALSE(Exists(Local("temp_HotfixMain.lua.txt")));
    EXPECT_FALSE(button_->isNeedUpdate);
}

TEST_F(BottomGameItemClickTest, APackageThatFailsForGoodLeavesTheVersionFileUnwrittenAndTheButtonUsable) {
    ServeVersion("version_code = { version = \"1.0.1\" }");  // no package on the server
    Tap();
    ASSERT_TRUE(StepUntil([&] { return button_ && !button_->busy(); }));
    EXPECT_EQ(Shown(), "Downloading Failed");
    StepSeconds(2.2f);
    ASSERT_TRUE(button_);
    EXPECT_FALSE(button_->progressModel->activeSelf());
    EXPECT_FALSE(InReady());
    EXPECT_FALSE(Exists(Local("HotfixMain.lua.txt")));

    // A version file that cannot be fetched: nothing happens, and the button takes the next tap.
    std::filesystem::remove(ServerBase() + "/" + kFolder + "/HotfixMain.lua.txt");
    const int before = server_.fileRequests();
    Tap();
    ASSERT_TRUE(StepUntil([&] { return !button_->busy(); }));
    EXPECT_EQ(server_.fileRequests(), before + 1);
    EXPECT_FALSE(button_->progressModel->activeSelf());
    EXPECT_FALSE(InReady());
}

TEST_F(BottomGameItemClickTest, ACopyOfABuiltButtonKeepsItsGameAndItsOwnProgressView) {
    button_->gameObject()->AddComponent<bingo::LuaHotfix>();
    engine::GameObject* copy = engine::Instantiate(button_->gameObject(), button_->transform()->parent());
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<BottomGameItemClick>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copy->GetComponent<bingo::LuaHotfix>(), nullptr);
    EXPECT_EQ(copied->gameId, 7);
    EXPECT_EQ(copied->SceneName, "Game7");
    ASSERT_NE(copied->progressText.get(), nullptr);
    EXPECT_NE(copied->progressText.get(), button_->progressText.get());
    EXPECT_EQ(copied->progressModel->transform()->parent(), copy->transform());
    EXPECT_FALSE(copied->busy());
}

}  // namespace

// The loading screens: the one background load of "0Loading", the tip rotation, the plain loading bar and
// the vertical placement of a loading view.
#include "support/startup/AppFixture.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "startup/TestAudio1.h"
#include "engine/assets/ViewTemplate.h"

#include <nlohmann/json.hpp>

#include <set>

using bingo::TestAudio1;

namespace {

class TestAudio1Test : public apptest::AppFixture {
protected:
    TestAudio1Test() {
        bingo::GameSetting::languageModel =
            std::make_shared<bingo::LanguageModel>(bingo::LanguageModel{10, "english", "English"});
        bingo::GameSetting::HasInitLuanguage = true;
        auto& texts = bingo::csvquorvale_language_base::languageDic["english"];
        for (int id = 54008; id <= 54013; ++id) texts[id] = "tip" + std::to_string(id);
        engine::SceneManager::RegisterScene("0Loading", [this] { ++loadSceneBuilds_; });
        engine::SceneManager::RegisterScene("1Main", [this] { ++mainBuilds_; });
    }
    int loadSceneBuilds_ = 0;
    int mainBuilds_ = 0;
};

TEST_F(TestAudio1Test, LoadsTheLoadSceneOnceAtFiveHundredths) {
    auto* screen = TestAudio1::CreateLoadingScreen();
    Step(10);  // 0.005 ten times in single precision stays just below 0.05
    EXPECT_FALSE(screen->isLoadScene);
    Step(1);
    EXPECT_TRUE(screen->isLoadScene);
    ASSERT_NE(screen->loadOperation, nullptr);
    Step(60);
    EXPECT_EQ(loadSceneBuilds_, 1);
}

TEST_F(TestAudio1Test, CopiesTheStatusLineAndLabelsThePercent) {
    auto* gm = MakeGameManager(true);
    engine::SceneManager::RegisterScene("0Loading", [] {});
    auto* screen = TestAudio1::CreateLoadingScreen();
    gm->loadShowTips = "checking";
    Step(4);
    EXPECT_EQ(screen->statuText->text(), "checking");
    EXPECT_EQ(screen->percentText->text(), "2%");
}

TEST_F(TestAudio1Test, EveryTipShowsOnceThreeSecondsApartInRandomOrder) {
    engine::Random::Script({5.0f, 0.0f, 3.0f, 0.0f, 1.0f, 0.0f});
    auto* screen = TestAudio1::CreateLoadingScreen();
    Step(1);
    screen->loadImg = nullptr;  // no bar: the screen stays, so the whole rotation can be watched
    std::vector<std::string> shown{screen->filePrecentText->text()};
    EXPECT_EQ(shown[0], "tip54013");  // the last of the list can come first
    for (int i = 0; i < 5; ++i) {
        StepSeconds(3.0f);
        shown.push_back(screen->filePrecentText->text());
    }
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 6u);
    EXPECT_TRUE(screen->tipsArr.empty());
    StepSeconds(6.0f);
    EXPECT_EQ(screen->filePrecentText->text(), shown.back());
}

TEST_F(TestAudio1Test, LoadingRequestsTheHallOnceWhenFull) {
    auto* go = engine::GameObject::Create("Loading");
    auto* bar = engine::GameObject::Create("Bar", go->transform())->AddComponent<engine::Image>();
    bar->SetFillAmount(0);
    auto* loading = go->AddComponent<bingo::Loading>();
    loading->loadImg = bar;
    engine::Ref<bingo::Loading> alive(loading);
    Step(190);
    EXPECT_FALSE(loading->hasPushScene);
    EXPECT_LT(bar->fillAmount(), 1.0f);
    Step(15);
    EXPECT_EQ(mainBuilds_, 1);
    EXPECT_FALSE(alive);  // the hall scene replaced the one holding the screen
    Step(30);
    EXPECT_EQ(mainBuilds_, 1);
}

TEST_F(TestAudio1Test, LoadImgCustomPlacesTheViewByScreenHeight) {
    engine::Device::SetScreenSize(1280, 720);
    auto* view = engine::GameObject::Create("View");
    auto* custom = engine::GameObject::Create("Custom")->AddComponent<bingo::LoadImgCustom>();
    custom->loadUI = view;
    Step(1);
    EXPECT_NEAR(view->transform()->localPosition().y, -226.0f, 0.01f);
}

// A view template can hold the plain loading screen and the loading-view placement: built with their
// references into the copy, they fill the bar and place the view as when made in code; a copy of the copy
// points at its own parts.
TEST_F(TestAudio1Test, TemplatesHoldTheLoadingScreens) {
    TestAudio1::RegisterViewTypes();
    engine::Device::SetScreenSize(1280, 720);
    engine::ViewTemplate view(nlohmann::json::parse(R"({
      "name": "LoadingView",
      "components": [
        {"type": "Loading", "loadImg": "Bar", "percentText": "Percent"},
        {"type": "LoadImgCustom", "loadUI": "Panel"}],
      "children": [
        {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0}]},
        {"name": "Percent", "components": [{"type": "Text"}]},
        {"name": "Panel"}]})"),
                              nullptr);
    engine::GameObject* go = view.Instantiate();
    ASSERT_NE(go, nullptr);
    auto* loading = go->GetComponent<bingo::Loading>();
    auto* custom = go->GetComponent<bingo::LoadImgCustom>();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(custom, nullptr);
    auto* bar = go->transform()->Find("Bar")->gameObject()->GetComponent<engine::Image>();
    EXPECT_EQ(loading->loadImg.get(), bar);
    EXPECT_EQ(custom->loadUI.get(), go->transform()->Find("Panel")->gameObject());

    engine::GameObject* copy = engine::Instantiate(go);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<bingo::Loading>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->loadImg.get(), copy->transform()->Find("Bar")->gameObject()->GetComponent<engine::Image>());
    EXPECT_EQ(copy->GetComponent<bingo::LoadImgCustom>()->loadUI.get(), copy->transform()->Find("Panel")->gameObject());

    Step(11);
    EXPECT_NEAR(bar->fillAmount(), 0.055f, 1e-4);
    EXPECT_EQ(loading->percentText->text(), "5%");
    EXPECT_NEAR(go->transform()->Find("Panel")->localPosition().y, -226.0f, 0.01f);
}

}  // namespace

// The loading screens of the start-up.
#include "startup/TestAudio1.h"

#include "config/GameSetting.h"
#include "config/csvquorvale_language_base.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"

#include <cmath>

namespace bingo {
namespace {

// Builds and drives the loading screens of the start-up. TestAudio1 moves its bar towards a target
// by a fixed step per frame, starts the background load of "0Loading" on the way and copies the
// status line from GameManager. Loading fills its bar only after GameUpdate has reported an
// update, then enters "1Main". Both bars advance by frames rather than by bytes loaded, and both
// percent labels are computed from the bar's fill, rounded down.
void SetPercent(engine::Text* text, const engine::Image* bar) {
    if (!text || !bar) return;
    text->SetText(std::to_string(static_cast<int>(std::floor(bar->fillAmount() * 100.0f))) + "%");
}

}  // namespace

TestAudio1* TestAudio1::CreateLoadingScreen() {
    auto* canvasObj = engine::GameObject::CreateWith<engine::RectTransform>("BeforeLoadCanvas");
    canvasObj->AddComponent<engine::Canvas>();
    auto* screen = engine::GameObject::CreateWith<engine::RectTransform>("TestAudio1", canvasObj->transform());
    // Each child is created with a RectTransform, which Start later looks for by a dynamic_cast on
    // the bar and the star.
    const auto child = [screen](const char* name) {
        return engine::GameObject::CreateWith<engine::RectTransform>(name, screen->transform());
    };
    auto* bar = child("LoadImg");
    auto* star = child("StarImage");
    auto* percent = child("PercentText")->AddComponent<engine::Text>();
    auto* tip = child("TipsText")->AddComponent<engine::Text>();
    auto* status = child("StatuText")->AddComponent<engine::Text>();
    auto* image = bar->AddComponent<engine::Image>();
    image->SetFillAmount(0);
    // The references are filled in after the component is added, so Awake must not rely on them;
    // Start is the first to use them.
    auto* screenComponent = screen->AddComponent<TestAudio1>();
    screenComponent->loadImg = image;
    screenComponent->percentText = percent;
    screenComponent->filePrecentText = tip;
    screenComponent->statuText = status;
    screenComponent->starImageObj = star;
    return screenComponent;
}

void TestAudio1::Awake() {
    // Without "init" the language is left alone here, and LoadManager::CheckVersion sets it up
    // later.
    if (engine::Prefs::GetString("init") == "true") GameSetting::InitLuanguage();
    engine::Log::Info("+++++++++" + std::to_string(engine::Device::screenHeight()));
}

void TestAudio1::HandleTips() {
    tipsArr.clear();
    // Both ends are included, which gives six tips. The list is cleared first, so a repeated call
    // doesn't double them.
    for (int id = 54008; id <= 54013; ++id) tipsArr.push_back(csvquorvale_language_base::GetTextWithTextId(id));
}

// Shows the tips in random order without repeats by erasing each one as it is drawn. Six tips at 3
// seconds each last about 18 seconds; after that the routine ends and the last tip stays on
// screen.
engine::Routine TestAudio1::ShowTips2() {
    while (!tipsArr.empty()) {
        // The upper bound must be exclusive, since i indexes the list directly; the loop test
        // keeps the range from being empty.
        const int i = engine::Random::Range(0, static_cast<int>(tipsArr.size()));
        if (filePrecentText) filePrecentText->SetText(tipsArr[static_cast<std::size_t>(i)]);
        tipsArr.erase(tipsArr.begin() + i);
        co_await engine::Seconds(3.0f);
    }
}

void TestAudio1::Start() {
    isLoadScene = false;
    targetPorgressPrecent = 0.1f;
    HandleTips();
    StartRoutine(ShowTips2());
    if (loadImg) loadImg_RectTransform = dynamic_cast<engine::RectTransform*>(loadImg->transform());
    if (starImageObj) starImageObj_RectTransform = dynamic_cast<engine::RectTransform*>(starImageObj->transform());
}

void TestAudio1::Update() {
    if (GameManager* gm = GameManager::Instance.get()) {
        if (statuText) statuText->SetText(gm->loadShowTips);
    }
    if (!loadImg) return;
    // From 0 to a target of 0.1 takes about 20 frames, and the scene load below starts after about
    // 10. The last step may end slightly above the target.
    if (loadImg->fillAmount() < targetPorgressPrecent) loadImg->SetFillAmount(loadImg->fillAmount() + 0.005f);
    // isLoadScene lets the load start once, although the fill stays above 0.05 on every later
    // frame.
    if (!isLoadScene && loadImg->fillAmount() >= 0.05f) {
        isLoadScene = true;
        engine::Log::Info("TestAudio1: loading 0Loading");
        loadOperation = engine::SceneManager::LoadSceneAsync("0Loading");
    }
    SetPercent(percentText.get(), loadImg.get());
    if (engine::RectTransform* bar = loadImg_RectTransform.get()) {
        if (engine::RectTransform* star = starImageObj_RectTransform.get()) {
            const float w = bar->rect().width;
            const float s = star->rect().width;
            // Maps the fill onto -w/2 to w/2 and then shifts the star left. With w = 600, s = 36
            // and a fill of 0.5 this is 300 - 300 - 10 - 45 = -55.
            star->SetLocalPosition({w * loadImg->fillAmount() - w * 0.5f - s / 3.6f - 45.0f, 8.0f, 0.0f});
        }
    }
}

void TestAudio1::RegisterViewTypes() {
    engine::ComponentTypes::Define<Loading>("Loading", [](auto& t) {
        t.template Reference<engine::Image>("loadImg", &Loading::loadImg);
        t.template Reference<engine::Text>("percentText", &Loading::percentText);
    });
    engine::ComponentTypes::Define<LoadImgCustom>("LoadImgCustom", [](auto& t) {
        t.template Reference<engine::GameObject>("loadUI", &LoadImgCustom::loadUI);
    });
}

void Loading::RemapReferences(const engine::CloneMap& map) {
    loadImg = map.Map(loadImg);
    percentText = map.Map(percentText);
}

void LoadImgCustom::RemapReferences(const engine::CloneMap& map) { loadUI = map.Map(loadUI); }

void Loading::Start() {
    if (percentText) percentText->SetText("");
    // With no update bNeedUpdate stays false, and Update then neither moves the bar nor loads
    // "1Main".
    if (GameUpdate::CheckUpdate()) {
        GameUpdate::Download();
        bNeedUpdate = true;
    }
}

void Loading::Update() {
    if (!bNeedUpdate || !loadImg) return;
    // An empty bar needs about 200 frames to fill at this step.
    loadImg->SetFillAmount(loadImg->fillAmount() + 0.005f);
    if (loadImg->fillAmount() >= 1.0f) {
        loadImg->SetFillAmount(1.0f);
        // The bar stays full while the component lives, so this branch is entered again each
        // frame; the flag keeps the scene from being loaded twice.
        if (!hasPushScene) {
            hasPushScene = true;
            engine::SceneManager::LoadScene("1Main");
        }
    }
    SetPercent(percentText.get(), loadImg.get());
}

void LoadImgCustom::Start() {
    engine::GameObject* view = loadUI.get();
    if (!view) return;
    screenH = static_cast<float>(engine::Device::screenHeight());
    posYScale = 0.31388888f;
    // A screen height of 1080 gives about -339. The factor is written out here, so changing
    // posYScale alone doesn't move the view.
    posY = -0.31388888f * screenH;
    view->transform()->SetLocalPosition({0.0f, posY, 0.0f});
}

}  // namespace bingo

// The load scene's driver: its scene, first frame, the choice after 1 s, the per-frame bar logic with the
// version-check retry and the hand-over to the login screen, and the update step record.
#include "startup/LoadManager.h"

#include "config/csvquorvale_language_base.h"
#include "content/ABManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/NetLobby.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"
#include "startup/Helper.h"
#include "startup/LoginHooks.h"
#include "content/BundleAssets.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/input/EventSystem.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace bingo {
namespace {

engine::GameObject* UiObject(const std::string& name, engine::Transform* parent) {
    return engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
}

// The classic locale keeps the decimal point a "." whatever the global locale is, so 0.78f gives
// "0.78" in the step record.
std::string Number(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

}  // namespace

LoadManager* LoadManager::CreateLoadScene() {
    auto* canvasObj = UiObject("LoadCanvas", nullptr);
    canvasObj->AddComponent<engine::Canvas>();
    canvasObj->AddComponent<engine::GraphicRaycaster>();  // the login screen's buttons take presses
    auto* screen = UiObject("LoadManager", canvasObj->transform());
    auto* bar = UiObject("LoadImg", screen->transform())->AddComponent<engine::Image>();
    auto* percent = UiObject("PercentText", screen->transform())->AddComponent<engine::Text>();
    auto* status = UiObject("StatuText", screen->transform())->AddComponent<engine::Text>();
    auto* disk = UiObject("DiskSpaceText", screen->transform())->AddComponent<engine::Text>();
    auto* small = UiObject("SmallProgress", screen->transform());
    auto* smallFill = UiObject("ProgressImage", small->transform())->AddComponent<engine::Image>();
    UiObject("NumText", small->transform())->AddComponent<engine::Text>();
    // Stays hidden until BegainDownload finds a queue with something in it.
    small->SetActive(false);
    // Stands in for the login view until the hand-over builds it from the content (BuildLoginView).
    auto* login = UiObject(kLoginViewTemplate, canvasObj->transform());
    login->SetActive(false);

    auto* manager = screen->AddComponent<LoadManager>();
    manager->loadImg = bar;
    manager->percentText = percent;
    manager->statuText = status;
    manager->DiskSpaceText = disk;
    manager->SmallProgress = small;
    manager->SmallProgress_ProgressImage = smallFill;
    manager->LoginUI = login;
    return manager;
}

// Only stores the text in the GameManager; Update copies it to the label on each frame once
// bNeedUpdate is set. Without a GameManager the text is dropped.
void LoadManager::SetStatus(const std::string& text) {
    if (GameManager* gm = GameManager::Instance.get()) gm->loadShowTips = text;
}

void LoadManager::SetStatusText(int textId) { SetStatus(csvquorvale_language_base::GetTextWithTextId(textId)); }

void LoadManager::SetPercentLabel() {
    if (!percentText || !loadImg) return;
    // Rounded down, so a fill of 0.978 shows 97% and 100% appears only with a full bar.
    const int whole = static_cast<int>(std::floor(loadImg->fillAmount() * 100.0f));
    percentText->SetText(std::to_string(whole) + "%");
}

std::string LoadManager::FlagsText() const {
    return " hasBeganDownLoad:" + Flag(hasBeganDownLoad) + " NetLobby.hallNetHasOpen:" + Flag(NetLobby::hallNetHasOpen) +
           " NetSocialContact.SocialContactNetHasOpen:" + Flag(SocialContactNetHasOpen()) +
           "  downloadIndex:" + std::to_string(downloadIndex);
}

std::string LoadManager::InitText() const { return " GameManager.hasInitGame:" + Flag(GameManager::hasInitGame); }

// Clears what an earlier visit left, then deals with outdated content before StartInit is started:
// StartInit looks for "version.txt" a second later and must see the folder as it is after the
// deletion.
void LoadManager::Start() {
    loadQuene.clear();
    updateStepArr.clear();
    One_updateStepArr.clear();
    updateStepArr.push_back(One_updateStepArr);
    if (LoginHooks::ShowLoginBackground) LoginHooks::ShowLoginBackground();
    targetPorgressPrecent = 0.1f;
    if (loadImg) loadImg->SetFillAmount(0.1f);
    SetPercentLabel();

    const auto stored = GameUpdate::GetVersionInfo(GameManager::GetPersistentDataPathWithOutFile("version.txt"));
    // No version file means nothing to remove here. An empty one counts as kNoVersion.
    if (stored && VersionLower(stored->empty() ? GameUpdate::kNoVersion : *stored, "2.0.0")) {
        // Content older than 2.0.0 is removed; the settings store and the credential store are not content.
        engine::Log::Info("LoadManager: stored content " + *stored + " is below 2.0.0, emptying the data folder");
        // The names are matched as parts of the path, so a file such as "prefs.sqlite-wal" is kept
        // as well. "version.txt" goes, which sends StartInit to the unpack branch.
        Helper::DelectDir(engine::Application::persistentDataPath(), {"prefs.sqlite", "secure-store."});
    }
    StartRoutine(StartInit());
}

engine::Routine LoadManager::StartInit() {
    co_await engine::Seconds(1.0f);
    if (percentText) percentText->SetText("");
    // From here on Update shows the status text and moves the bar; until then it serves only the
    // retry timer.
    bNeedUpdate = true;
    Player::isFromLoginToHall = true;
    Player::currentScene = PlayerCurrentScene::PlayerAtLoadScene;
    std::error_code ec;
    const bool hasStored =
        std::filesystem::is_regular_file(GameManager::GetPersistentDataPathWithOutFile("version.txt"), ec);
    // One reason is enough to unpack. An unpack that was cut off leaves its mark, so it is done
    // again even when "version.txt" exists and "init" is "true".
    if (!hasStored || engine::Prefs::GetString("init") != "true" ||
        UnpackPending(engine::Application::persistentDataPath()) || GameUpdate::LocalVersionCompare()) {
        std::string text = csvquorvale_language_base::GetTextWithTextId(54014);
        // The built-in English line covers a language table that has no text for this id.
        if (text.empty()) text = "File is being decompressed, please wait(no data usage).";
        SetStatus(text);
        targetPorgressPrecent = 0.78f;
        StartRoutine(LoadZip());
    } else {
        StartRoutine(CheckVersion());
    }
    Player::hasOverGuide = engine::Prefs::GetString("guide") == "true";
    Player::userChooseHardLevelId = engine::Prefs::GetInt("userChooseHardLevelId", 0);
    Player::guideProgressArr.clear();
    const std::string progress = engine::Prefs::GetString("guideProgress");
    if (!progress.empty()) {
        std::stringstream in(progress);
        for (std::string part; std::getline(in, part, ',');) Player::guideProgressArr.push_back(part);
        // getline gives no part after a trailing comma, so it is added here: "3,4," becomes "3",
        // "4" and an empty part, and the count stays one more than the number of commas.
        if (progress.back() == ',') Player::guideProgressArr.emplace_back();
    }
    engine::Log::Info("guideProgressArr.Count:" + std::to_string(Player::guideProgressArr.size()));
}

void LoadManager::Update() {
    const float dt = engine::Time::deltaTime();
    // Runs ahead of the bNeedUpdate test. Every 12 s it asks for the version again until a
    // download has begun; after that the timer still turns over but starts nothing.
    if (canStartTimer && !isBigUpdate) {
        loadTime += dt;
        if (loadTime >= kRetrySeconds) {
            loadTime = 0;
            if (!hasBeganDownLoad) StartRoutine(CheckVersion());
        }
    }
    if (!bNeedUpdate) return;
    if (statuText) {
        if (GameManager* gm = GameManager::Instance.get()) statuText->SetText(gm->loadShowTips);
    }
    if (!loadImg) return;
    if (loadImg->fillAmount() < targetPorgressPrecent) {
        // The step is per frame, not per second. From 0.1 to 0.78 takes about 136 frames once
        // "init" is "true" and about 1360 before that, when the long first unpack has to be
        // covered.
        const float step = engine::Prefs::GetString("init") == "true" ? 0.005f : 0.0005f;
        loadImg->SetFillAmount(loadImg->fillAmount() + step);
    }
    // An empty queue counts as finished too, since 0 >= 0.
    if (NetLobby::hallNetHasOpen && downloadIndex >= static_cast<int>(loadQuene.size())) {
        // The branch is entered on every frame from now on; the flag keeps the record to one line.
        if (!tmpBool_1) {
            tmpBool_1 = true;
            AddUpdateStepString("LoadManager_Line1609 update() loadQuene.Count:" + std::to_string(loadQuene.size()) +
                                FlagsText() + InitText() + " targetPorgressPrecent:" + Number(targetPorgressPrecent));
        }
        targetPorgressPrecent = 1.0f;
        // Skips the rest of the slow climb. The last 0.02 is still covered by the steps above,
        // about four frames at 0.005.
        if (loadImg->fillAmount() < 0.98f) loadImg->SetFillAmount(0.98f);
    }
    // The exact comparison needs SetFillAmount to cap the value at 1, because the steps may
    // overshoot.
    if (NetLobby::hallNetHasOpen && loadImg->fillAmount() == 1.0f) {
        CompareVersionInUpdate_Timer -= dt;
        // The timer starts at 0, so the first full frame checks at once; later checks come a
        // second apart, which spares reading the stored version on every frame.
        if (CompareVersionInUpdate_Timer <= 0) {
            LocalVersionFromTxt = GameUpdate::StoredVersion();
            CompareVersionInUpdate_Timer = 1.0f;
            // The server's version must be known and the stored one equal or higher. With 2.0.1
            // stored and 2.0.3 on the server the screen stays and the test is repeated a second
            // later.
            if (ServerOpenVersion && !VersionLower(LocalVersionFromTxt, *ServerOpenVersion) && !hasPushScene) {
                hasPushScene = true;
                IsDecompressionAssetsZip = false;
                BuildLoginView();
                // LoginUI is read again here because BuildLoginView may have replaced the object
                // it refers to.
                if (engine::GameObject* login = LoginUI.get()) login->SetActive(true);
                ABManager::ClearAll();
                AddUpdateStepString("LoadManager_Line1631 update() loadQuene.Count:" + std::to_string(loadQuene.size()) +
                                    FlagsText() + InitText() + " targetPorgressPrecent:" + Number(targetPorgressPrecent));
                Upload_UpdateStepString();
                // The return below skips the update at the end of the method, so the label gets
                // its last value here.
                SetPercentLabel();
                // The login view is a sibling under the canvas, not a child of this object, so it
                // stays visible.
                gameObject()->SetActive(false);
                return;
            }
        }
    }
    SetPercentLabel();
}

// Lines are kept in groups of six. The eleventh group takes a single line, after which the first
// test drops everything, so a visit records at most 10 * 6 + 1 = 61 lines.
void LoadManager::AddUpdateStepString(const std::string& line) {
    if (updateStepArr.size() > 10) return;
    if (updateStepArr.empty()) updateStepArr.emplace_back();
    if (updateStepArr.back().size() > 5) updateStepArr.emplace_back();
    updateStepArr.back().push_back(line);
    One_updateStepArr = updateStepArr.back();
}

void LoadManager::Upload_UpdateStepString() {
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    properties["parameter_string_1"] = GameUpdate::StoredVersion();
    properties["parameter_string_2"] = GameManager::Instance ? GameManager::Instance->serverVersionStr : std::string();
    // The two versions take numbers 1 and 2, so the groups start at 3 and eleven of them end at
    // "parameter_string_13".
    int n = 3;
    for (const auto& group : updateStepArr) {
        std::string joined;
        for (std::size_t i = 0; i < group.size(); ++i) joined += (i ? "\n" : "") + group[i];
        properties["parameter_string_" + std::to_string(n++)] = joined;
    }
    sdk::SdkServices::ProductAnalytics().Track("Upload_UpdateStepString", properties);
}

void LoadManager::BuildLoginView() {
    engine::GameObject* placeholder = LoginUI.get();
    if (!placeholder || loginViewBuilt_) return;
    loginViewBuilt_ = true;
    // The persistent background canvas first; a copy made while one lives destroys itself.
    if (!LoginHooks::ShowLoginBackground) {
        // With a ShowLoginBackground hook this is skipped, as Start has already called the hook.
        if (auto bg = BundleAssets::Load<engine::ViewTemplate>(kLoginViewBundle, kLoginBackgroundTemplate)) {
            if (engine::GameObject* go = engine::Instantiate(bg)) go->SetName(kLoginBackgroundTemplate);
        }
    }
    auto view = BundleAssets::Load<engine::ViewTemplate>(kLoginViewBundle, kLoginViewTemplate);
    if (!view) {
        engine::Log::Error(std::string("LoadManager: no login view \"") + kLoginViewTemplate + "\" in " + kLoginViewBundle);
        return;
    }
    engine::Transform* parent = placeholder->transform()->parent();
    const int index = placeholder->transform()->GetSiblingIndex();
    engine::DestroyImmediate(placeholder);
    engine::GameObject* built = engine::Instantiate(view, parent);
    if (!built) return;
    built->SetName(kLoginViewTemplate);
    built->transform()->SetSiblingIndex(index);
    built->SetActive(false);
    LoginUI = built;
}

// False as well while there is no social connection object at all.
bool LoadManager::SocialContactNetHasOpen() {
    NetBase* social = AppServices::SocialNet.get();
    return social && social->bConnect.load();
}

}  // namespace bingo

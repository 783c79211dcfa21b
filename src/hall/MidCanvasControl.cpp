// The popup queue of the mid canvas.
#include "hall/MidCanvasControl.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "content/ABManager.h"
#include "ui/AppAudio.h"
#include "base/Paths.h"
#include "engine/web/WebRequest.h"
#include "engine/platform/SafePath.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"
#include "net/AppServices.h"
#include "content/BundleAssets.h"
#include "net/LobbyServices.h"
#include "startup/AppHooks.h"
#include "startup/Helper.h"

#include <algorithm>
#include <filesystem>

namespace bingo {

// Shows queued popups one at a time on a dim layer that survives scene changes. Awake publishes
// the component through Instance and through hooks in LobbyServices and AppHooks, and OnDestroy
// takes them back. AddPush stores entries sorted by type; ShowPush clears the layer, takes the
// first usable entry and passes it to Show, which runs the entry's action or instantiates its
// template. CloseAndShowNext moves the queue on. ShowPrefabClick goes round the queue and opens a
// view straight on the layer, loading its bundle in a coroutine when it is not registered yet.
MidCanvasControl* MidCanvasControl::Create() {
    auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("MidCanvas");
    canvas->SetActive(false);  // wakes with its dim layer in place
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(kSortingOrder);
    // The popups on the dim layer take the player's taps.
    canvas->AddComponent<engine::GraphicRaycaster>();
    auto* bg = engine::GameObject::CreateWith<engine::RectTransform>("blackBg", canvas->transform());
    bg->AddComponent<engine::Image>();
    bg->SetActive(false);
    auto* mid = canvas->AddComponent<MidCanvasControl>();
    mid->blackBg = bg;
    canvas->SetActive(true);
    return mid;
}

void MidCanvasControl::Awake() {
    // A second instance leaves before it touches the hooks, so those of the first stay in force.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    // The hooks hold a raw this. Each one set here needs its reset in OnDestroy, or it would call
    // into a destroyed component.
    LobbyServices::AddPush = [this](const std::string& localPath, const std::string& prefabName, std::int32_t msgId,
                                    std::function<void()> doSth, std::int32_t type) {
        // With no pack given, AddPush stores neither msgId nor pack, so the number passed here
        // does not reach the entry.
        AddPush(ABName::None, localPath, prefabName, msgId, nullptr, std::move(doSth), false, true, type, true);
    };
    LobbyServices::ShowPushIfIdle = [this] {
        engine::GameObject* bg = blackBg.get();
        // A missing layer counts as idle, so the queue is still started.
        if (!bg || !bg->activeSelf()) ShowPush();
    };
    AppHooks::DestroyAllAndHidden = [this] { DestroyAllAndHidden(); };
    AppHooks::MidCanvas = [this] { return gameObject(); };
    AppHooks::PopupLayer = [this] { return blackBg.get(); };
    AppHooks::ShowPrefabClick = [this](ABName abName, const std::string& abPath, const std::string& assetName) {
        ShowPrefabClick(abName, abPath, assetName);
    };
}

void MidCanvasControl::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here; it must not clear the hooks of the
    // live instance.
    if (Instance.get() != this) return;
    Instance = nullptr;
    LobbyServices::AddPush = nullptr;
    LobbyServices::ShowPushIfIdle = nullptr;
    AppHooks::DestroyAllAndHidden = nullptr;
    AppHooks::MidCanvas = nullptr;
    AppHooks::PopupLayer = nullptr;
    AppHooks::ShowPrefabClick = nullptr;
}

PushModelPtr MidCanvasControl::AddPush(ABName abname, const std::string& localPath, const std::string& prefabName,
                                       std::int32_t msgId, PackagePtr pack, std::function<void()> doSth,
                                       bool insertToFirst, bool showBlackBgAlph, std::int32_t type,
                                       bool isClearBgBeforeShow) {
    engine::Log::Info("AddPush ------" + localPath + " --  " + prefabName);
    auto model = std::make_shared<PushModel>();
    model->abName = abname;
    model->localPath = localPath;
    model->prefabName = prefabName;
    model->type = type;
    model->showBlackBgAlph = showBlackBgAlph;
    model->clearBgBeforeShow = isClearBgBeforeShow;
    if (doSth) model->doLocalPush = std::move(doSth);
    if (msgId > 0 && pack) {
        model->msgId = msgId;
        model->pack = std::move(pack);
    }
    if (insertToFirst) pushPrefabArr.insert(pushPrefabArr.begin(), model);
    else pushPrefabArr.push_back(model);
    // The type outranks insertToFirst: putting type 2 in front of types 1 and 3 gives 2, 1, 3, and
    // the sort turns that into 1, 2, 3.
    if (pushPrefabArr.size() > 1) SortPushPrefabArr();
    return model;
}

void MidCanvasControl::SortPushPrefabArr() {
    std::sort(pushPrefabArr.begin(), pushPrefabArr.end(),
              [](const PushModelPtr& a, const PushModelPtr& b) { return a->type < b->type; });
}

void MidCanvasControl::ClearBlackBg() {
    engine::GameObject* bg = blackBg.get();
    if (!bg) return;
    // The count is taken once and the index only rises, so this walk needs Destroy to leave the
    // child list unchanged while the loop runs.
    for (int i = 0, n = bg->childCount(); i < n; ++i) engine::Destroy(bg->GetChild(i));
}

void MidCanvasControl::ShowPush() {
    while (true) {
        // Done before the empty test, so the old popup is gone whether another entry follows or
        // the layer is hidden.
        ClearBlackBg();
        if (pushPrefabArr.empty()) {
            if (auto* bg = blackBg.get()) bg->SetActive(false);
            return;
        }
        PushModelPtr model = pushPrefabArr.front();
        // The entry leaves the queue before it is shown. Its action may then queue or advance
        // without meeting it again, and an entry that fails is not tried a second time.
        pushPrefabArr.erase(pushPrefabArr.begin());
        // Without the hook no entry is skipped. With three entries of which the first two are
        // downloading, both are dropped and the third is shown; if all are dropped, the next pass
        // finds the queue empty and hides the layer.
        if (AppServices::IsAbPathInDownloadQuene && AppServices::IsAbPathInDownloadQuene(model->localPath)) {
            engine::Log::Error("153行 ShowPush()  Ab包 " + model->localPath + " 正在下载中，跳过该ab包，弹下一个界面");
            continue;
        }
        Show(model);
        return;
    }
}

void MidCanvasControl::Show(const PushModelPtr& model) {
    if (!model) return;
    try {
        if (model->IsShowClickAudio) {
            if (auto* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1.0f);
        }
        if (auto* bg = blackBg.get()) {
            if (auto* image = bg->GetComponent<engine::Image>()) {
                // 210 / 255 is an alpha of about 0.82. Entries that want no dimming get alpha 0,
                // and the layer still serves as the parent of their view.
                image->SetColor(model->showBlackBgAlph ? engine::Color(0, 0, 0, 210.0f / 255.0f)
                                                       : engine::Color(0, 0, 0, 0));
            }
        }
        // An action takes the place of the template. The layer is not activated on this path; only
        // ShowTemplate does that.
        if (model->doLocalPush) {
            model->doLocalPush();
            return;
        }
        ShowTemplate(model);
    } catch (const std::exception& e) {
        engine::Log::Error("MidCanvasShowError MidCanvasControl_Line_317 " + model->localPath + " " +
                           model->prefabName + ": " + e.what());
        ReportShowError(*model, e.what());
    }
}

void MidCanvasControl::ReportShowError(const PushModel& model, const std::string& error) {
    // Whether the bundle file is there; a path that would leave the data folder counts as missing.
    bool exists = false;
    const std::string root = Paths::GetPersistentDataPathWithOutFile("");
    if (!root.empty()) {
        if (auto file = engine::SafePath::Join(root, model.localPath)) {
            // The error-code overload keeps a file-system error from throwing, which matters
            // because this runs inside the catch handler of Show.
            std::error_code ec;
            exists = std::filesystem::exists(*file, ec);
        }
    }
    nlohmann::ordered_json p;
    p["parameter_1"] = std::to_string(Player::pid);
    p["parameter_2"] = std::to_string(Player::ClubId);
    p["parameter_3"] = "MidCanvasControl_Line_317";
    p["parameter_4"] = error;
    p["parameter_5"] = model.localPath;
    p["parameter_6"] = model.prefabName;
    p["parameter_7"] = exists ? "True" : "False";
    sdk::SdkServices::ProductAnalytics().Track("MidCanvasShowError", p);
}

void MidCanvasControl::ShowTemplate(const PushModelPtr& model) {
    // Asked before the load, so it tells whether the bundle was registered beforehand, not as a
    // result of this load. The log and the rank-award message below depend on it.
    const bool wasRegistered = static_cast<bool>(ABManager::GetABWithPath(model->localPath));
    auto view = BundleAssets::Load<engine::ViewTemplate>(model->localPath, model->prefabName);
    if (!view) {
        // A template that cannot be loaded gives way to the next entry. This can come back here
        // through ShowPush and Show, but each round takes one entry from the queue.
        CloseAndShowNext();
        return;
    }
    engine::GameObject* bg = blackBg.get();
    if (bg) bg->SetActive(true);
    if (wasRegistered) engine::Log::Info("model.prefabName:" + model->prefabName + "  model.localPath:" + model->localPath);
    engine::GameObject* go = engine::Instantiate(view, bg ? bg->transform() : nullptr);
    if (go) Helper::UIOpenTweener(go);
    if (wasRegistered && model->msgId == static_cast<std::int32_t>(PackCommand::SC_GetRankAward) && model->pack) {
        model->pack->Reset();
        // The rank-award pack is reused for the local message. The new id is written after Reset
        // so that the reset cannot undo it.
        model->pack->msgid = PackCommand::CC_PushRankAward;
        AppServices::PushLocalOnHall(model->pack);
    }
}

void MidCanvasControl::CloseAndShowNext() {
    if (pushPrefabArr.empty()) {
        DestroyAllAndHidden();
        return;
    }
    if (pushPrefabArr.front()->clearBgBeforeShow) ClearBlackBg();
    ShowPush();
}

void MidCanvasControl::Stop() { pushPrefabArr.clear(); }

void MidCanvasControl::HiddenBlackBg() {
    if (auto* bg = blackBg.get()) bg->SetActive(false);
}

void MidCanvasControl::DestroyAllAndHidden() {
    ClearBlackBg();
    if (auto* bg = blackBg.get()) bg->SetActive(false);
}

// --- Popups opened on the dim layer without the queue.

void MidCanvasControl::ShowPrefab(const engine::AssetBundlePtr& bundle, const std::string& assetName) {
    // The layer is not cleared here, so a popup already on it stays and the new view joins it.
    // When no template is found the layer keeps its state.
    auto view = engine::AssetCast<engine::ViewTemplate>(bundle->LoadAsset(assetName));
    if (!view) return;
    engine::GameObject* bg = blackBg.get();
    if (bg) bg->SetActive(true);
    engine::GameObject* go = engine::Instantiate(view, bg ? bg->transform() : nullptr);
    if (go) Helper::UIOpenTweener(go);
}

void MidCanvasControl::ShowPrefabClick(ABName abName, const std::string& abPath, const std::string& assetName) {
    if (auto* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1.0f);
    // A registered bundle opens within this call; any other opens later, once the coroutine has
    // read the file.
    if (auto bundle = ABManager::GetABWithPath(abPath)) {
        ShowPrefab(bundle, assetName);
        return;
    }
    StartRoutine(ShowPrefabRoutine(static_cast<int>(abName), abPath, assetName));
}

engine::Routine MidCanvasControl::ShowPrefabRoutine(int abName, std::string abPath, std::string assetName) {
    engine::Log::Info("1173行 abName：" + std::to_string(abName) + "  localPath:" + abPath + "  prefabName:" + assetName);
    if (!engine::SafePath::IsSafe(abPath)) {
        engine::Log::Error("ShowPrefabClick: 拒绝路径 " + abPath);
        co_return;
    }
    auto request = engine::WebRequest::Get(Paths::GetPersistentDataPath(abPath));
    request->Send();
    co_await request;
    if (request->isError()) co_return;
    // Looked up again because another click may have registered the same bundle during the wait;
    // that one is used instead of loading a second copy.
    auto bundle = ABManager::GetABWithPath(abPath);
    if (!bundle) {
        bundle = engine::AssetBundle::LoadFromMemory(request->data());
        if (!bundle) co_return;
        // From now on ShowPrefabClick finds the bundle and skips the coroutine.
        ABManager::SaveABWithPath(abPath, bundle);
    }
    ShowPrefab(bundle, assetName);
}

}  // namespace bingo

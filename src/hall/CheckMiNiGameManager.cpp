// The mini-game package updater: per-request answers, the queue and the completion mark.
#include "hall/CheckMiNiGameManager.h"

#include "base/Paths.h"
#include "config/csvMod_minigame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/ProgressViews.h"
#include "lua/PackageVersionFile.h"
#include "startup/GameManager.h"

namespace bingo {

// Checks one mini-game package at a time against the server and reports the result to the caller
// as a number, then queues the package if it is newer. CheckMiniGame builds the paths,
// CheckMiniGameUpdate decides, and the base class downloads and calls OnItemSaved when a package
// is complete. The queue and the callbacks sit in static state shared by these steps. After a
// failed file the queue waits until a tap on the progress background calls Retry.
void CheckMiNiGameManager::ResetStatics() {
    Instance = nullptr;
    state = Shared{};
}

void CheckMiNiGameManager::Awake() {
    // Only the first instance registers itself; a later one destroys its object and returns before
    // it touches the shared registration.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    GameManager::SetProgressViewCheck("MiNiGameProgressModel", [] { return bool(Instance); });
}

void CheckMiNiGameManager::OnDestroy() {
    // Keeps a destroyed duplicate from unregistering the instance that is still in use.
    if (Instance.get() != this) return;
    Instance = nullptr;
    GameManager::SetProgressViewCheck("MiNiGameProgressModel", nullptr);
}

void CheckMiNiGameManager::Start() {
    // The base class sets itself up first. The retry button is optional: without a "progressBg"
    // child or its Button, no listener is added.
    PackageUpdaterBase::Start();
    if (engine::Transform* bg = transform()->Find("progressBg")) {
        if (auto* button = bg->gameObject()->GetComponent<engine::Button>()) {
            engine::Ref<CheckMiNiGameManager> self(this);
            button->onClick.AddListener([self] {
                if (auto* m = self.get()) m->Retry();
            });
        }
    }
}

void CheckMiNiGameManager::Retry() {
    // Only after a failed file, and never beside a download that still runs.
    if (!state.hasDowloadError || DownloadRunning()) return;
    // Cleared before the restart, so a second tap does nothing until another file fails.
    state.hasDowloadError = false;
    ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::kWaiting, 0);
    // Index and total go back to zero together, so the new attempt does not count on from the
    // progress of the failed one.
    downloadIndex = 0;
    state.totalPregress = 0;
    BegainDownLoadForIndexImpl();
}

bool CheckMiNiGameManager::IsQueneHasTheId(std::int32_t miniGameId, bool isAddToRecommend) const {
    if (isAddToRecommend) return false;
    for (const auto& item : state.loadQuene) {
        // The queue items are shared with the activity updater, so systemUIId holds the mini-game
        // id here.
        if (item.systemUIId == miniGameId) return true;
    }
    return false;
}

void CheckMiNiGameManager::ClickAndDownLoadActive(std::int32_t miniGameId, engine::Transform* trans,
                                                  engine::Vector2 localPos, IdResult callBack, bool isAddToRecommend,
                                                  bool clearDownLoadQuene) {
    // A request for a queued id ends here without calling callBack. isAddToRecommend serves only
    // to get past this test and is not passed on.
    if (IsQueneHasTheId(miniGameId, isAddToRecommend)) return;
    if (trans) parentTransform = trans;
    loaclPos = localPos;
    if (clearDownLoadQuene) {
        StopRunningDownload();
        state.priorityId = miniGameId;
        state.priorityPending = true;
    }
    CheckMiniGame(miniGameId, std::move(callBack), true);
}

// An id without a table row returns silently, and callBack is not called. For row 1001 with the
// base "MiniGame" the folder is "MiniGame/1001", the manifest "1001" and the bundle "1001.abpack";
// assetPath keeps the base without the id.
void CheckMiNiGameManager::CheckMiniGame(std::int32_t miniGameId, IdResult callBack, bool isShowProgress) {
    auto row = csvMod_minigame::GetItemData(miniGameId);
    if (!row) return;
    ResetView();
    miNiGameModel = row;
    const std::string id = std::to_string(row->Id);
    const std::string base = Paths::GetLocalPathWithOutEndEngine(row->ShowPrefabABLocalPath, 2);
    const std::string folder = base + "/" + id;
    const std::string root = ProgressViews::ResourceBaseUrl();
    state.assetPath = root + "/" + base;
    StartRoutine(CheckMiniGameUpdate(root + "/" + folder, versionName, Paths::GetPersistentDataPathWithOutFile(folder),
                                     id, id + ".abpack", state.DownLoadEnd, std::move(callBack), miniGameId,
                                     isShowProgress));
}

// checkIsNeedUpdateEnd receives -1 if the version file could not be fetched, 0 if the package is
// current and 1 if it is newer. The 1 is sent before the download is queued, so it does not mean
// that the package is ready; action reports that later, through the queue item.
engine::Routine CheckMiNiGameManager::CheckMiniGameUpdate(std::string url, std::string, std::string localPath,
                                                          std::string assetMainfiestName, std::string assetName,
                                                          std::function<void()> action, IdResult checkIsNeedUpdateEnd,
                                                          std::int32_t miniGameId, bool isShowProgress) {
    PackageVersionFile::Check check;
    co_await PackageVersionFile::Compare(url, localPath, this, &check);
    using Outcome = PackageVersionFile::Check::Outcome;
    // Without a newer package nothing will be queued for this id, so its priority is dropped and
    // the stopped queue goes on. A priority that meanwhile belongs to another id is left alone.
    if (check.outcome != Outcome::Newer && state.priorityPending && state.priorityId == miniGameId) {
        state.priorityPending = false;
        if (!state.isBeganDownload && !state.loadQuene.empty()) BegainDownLoadForIndexImpl();
    }
    if (check.outcome == Outcome::FetchFailed) {
        engine::Log::Error("CheckMiniGameUpdate 版本文件对比出错,直接显示本地 1001的小游戏  www.error:" + check.error);
        engine::Log::Info("url:" + url);
        if (action) action();
        if (checkIsNeedUpdateEnd) checkIsNeedUpdateEnd(miniGameId, -1);
        co_return;
    }
    // The remaining outcomes end without an answer to either callback.
    if (check.outcome != Outcome::Newer && check.outcome != Outcome::Current) co_return;
    if (check.outcome == Outcome::Current) {
        engine::Log::Info("无版本更新，直接执行本地脚本");
        // Both callbacks run here, the plain one first; neither replaces the other.
        if (action) action();
        if (checkIsNeedUpdateEnd) checkIsNeedUpdateEnd(miniGameId, 0);
        Paths::DeleteFile(localPath, PackageVersionFile::kTempName);
        co_return;
    }
    if (checkIsNeedUpdateEnd) checkIsNeedUpdateEnd(miniGameId, 1);
    if (isShowProgress) ShowView();
    state.isNeedUpdate = true;
    engine::Log::Info("有版本更新，先下载更新的版本" + url + "   assetName:" + assetName);
    ++state.isHaveSthNeedUpdateCount;
    MyLoadQuene item(url, assetMainfiestName, assetName, localPath, [] {}, false, miniGameId, nullptr);
    item.callback = std::move(action);
    // Read after the wait, whereas action was copied from state when the check began. A callback
    // replaced in between therefore affects this field but not action.
    item.theWholeABHasDownLoadOver = state.DownLoadEndWithSysId;
    item.versionBytes.assign(check.serverBytes.begin(), check.serverBytes.end());
    QueueItem(std::move(item));
}

// Answers with the same -1, 0 and 1, but queues nothing, shows no view and leaves the priority as
// it is. Other outcomes give no answer.
engine::Routine CheckMiNiGameManager::CheckMiniGameUpdate_OnlyGetIsNeedUpdate_IEnumerator(
    std::string url, std::string, std::string localPath, std::int32_t miniGameId, IdResult callBack) {
    PackageVersionFile::Check check;
    co_await PackageVersionFile::Compare(url, localPath, this, &check);
    using Outcome = PackageVersionFile::Check::Outcome;
    if (!callBack) co_return;
    if (check.outcome == Outcome::FetchFailed) callBack(miniGameId, -1);
    else if (check.outcome == Outcome::Newer) callBack(miniGameId, 1);
    else if (check.outcome == Outcome::Current) callBack(miniGameId, 0);
}

void CheckMiNiGameManager::OnItemSaved(MyLoadQuene& item) {
    try {
        Paths::CreateFile(item.SaveLocalPath, PackageVersionFile::kName, item.versionBytes, true);
        // Set after the version file inside the same try, so a failed write also leaves the mark
        // unset. Game 1001 is stored as "MiniGameSystem_1001" with the value 1.
        engine::Prefs::SetInt("MiniGameSystem_" + std::to_string(item.systemUIId), 1);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CheckMiNiGameManager 写入版本文件失败:") + e.what());
    }
}

// Stopping the routines alone would leave isBeganDownload true, and a finished check would then
// not restart the waiting queue.
void CheckMiNiGameManager::StopAllCoroutine() {
    StopAllRoutines();
    downloadRun_ = {};
    state.isBeganDownload = false;
}

}  // namespace bingo

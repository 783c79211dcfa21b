// The activity package updater: version checks, the queue of newer packages and their completion.
#include "hall/CheckActiveManager.h"

#include "base/Paths.h"
#include "base/Player.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/ABManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/SafePath.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"
#include "hall/ProgressViews.h"
#include "lua/PackageVersionFile.h"
#include "startup/GameManager.h"
#include "ui/NetToSever.h"

namespace bingo {

// Each request turns a table row into a package folder, checks its version and then either answers
// at once or puts the package in the shared download queue. ClickAndDownLoadActive leads to
// CheckActivePoint, which starts CheckActiveUpdate; the base class runs the queue and comes back
// through OnItemSaved or OnItemError. Queue, callbacks and priority live in the static state, so
// they belong to the class rather than to one object. A priority request stops the running
// download first, and a check that ends without a newer package has to start the queue again.
void CheckActiveManager::ResetStatics() {
    Instance = nullptr;
    state = Shared{};
}

void CheckActiveManager::Awake() {
    // A second instance removes itself and leaves the first one, with its registration, in place.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    GameManager::SetProgressViewCheck("ActiveProgressModel", [] { return bool(Instance); });
}

void CheckActiveManager::OnDestroy() {
    // A duplicate destroyed in Awake also gets here; without this test it would clear the
    // registration of the instance that stays.
    if (Instance.get() != this) return;
    Instance = nullptr;
    GameManager::SetProgressViewCheck("ActiveProgressModel", nullptr);
}

// A positive gift package id replaces the row's own id: Id 12 with gift id 0 gives "Activity12",
// with gift id 5 "Activity5". The number is returned too, because the manifest and bundle names
// are built from it.
std::pair<std::string, int> CheckActiveManager::PackageOf(const SystemUIBtnModel& row) {
    const int n = row.GiftPackageForActiveSysId > 0 ? row.GiftPackageForActiveSysId : row.Id;
    const std::string base = Paths::GetLocalPathWithOutEndEngine(row.ShowPrefabABLocalPath, 2);
    return {base.empty() ? "Activity" + std::to_string(n) : base + "/Activity" + std::to_string(n), n};
}

bool CheckActiveManager::IsQueneHasTheId(std::int32_t systemUIId, bool isAddToRecommend) const {
    // A recommendation counts as not queued, so the same id may stand in the queue twice.
    if (isAddToRecommend) return false;
    for (const auto& item : state.loadQuene) {
        if (item.systemUIId == systemUIId) return true;
    }
    return false;
}

void CheckActiveManager::ClickAndDownLoadActive(std::int32_t systemUIId, engine::Transform* trans,
                                                engine::Vector2 localPos, bool isAddToRecommend,
                                                bool clearDownLoadQuene) {
    // Returns before the view's parent, the position or the running download is touched, so a
    // repeated tap does not disturb a queued package.
    if (IsQueneHasTheId(systemUIId, isAddToRecommend)) return;
    if (trans) parentTransform = trans;
    loaclPos = localPos;
    if (clearDownLoadQuene) {
        // The running download stops; the packages queued before keep their callbacks and run after this one.
        StopRunningDownload();
        // Marked before the check starts, because CheckActiveUpdate compares this id when it
        // decides whether to release the priority.
        state.priorityId = systemUIId;
        state.priorityPending = true;
    }
    CheckActivePoint(systemUIId, isAddToRecommend);
}

void CheckActiveManager::CheckActivePoint(std::int32_t systemUIId, bool isAddToRecommend) {
    auto row = csvSystemUIBtnModel::GetItemData(systemUIId);
    if (!row) {
        engine::Log::Info("SystemUI配置表中不存在该活动：" + std::to_string(systemUIId));
        return;
    }
    ResetView();
    systemUIBtnModel = row;
    const auto [folder, n] = PackageOf(*row);
    // The folder comes from table data and becomes both a URL and a local directory, so a rejected
    // path stops here, before any request or file access.
    if (!engine::SafePath::IsSafe(folder)) {
        engine::Log::Error("CheckActiveManager: 活动包路径无效: " + folder);
        return;
    }
    const std::string base = ProgressViews::ResourceBaseUrl();
    state.assetPath = base + "/" + Paths::GetLocalPathWithOutEndEngine(row->ShowPrefabABLocalPath, 2);
    const std::string url = base + "/" + folder;
    const std::string local = Paths::GetPersistentDataPathWithOutFile(folder);
    // The two names differ in case: package 12 has the manifest "Activity12" and the bundle
    // "activity12.abpack". Case-sensitive file systems need them exactly so.
    const std::string manifest = "Activity" + std::to_string(n);
    const std::string bundle = "activity" + std::to_string(n) + ".abpack";
    if (state.checkPointType == CheckPointType::GetAssetFromLocal) {
        std::error_code ec;
        // In local mode an existing bundle is answered without a version check, while a missing
        // one falls through to the server comparison. The error_code overload makes a file system
        // error count as missing instead of throwing.
        if (std::filesystem::is_regular_file(local + "/" + bundle, ec)) {
            // DownLoadEnd is used only while no update is counted; with a count of 2 the answer
            // goes to the callback that takes the id.
            if (state.DownLoadEnd && state.isHaveSthNeedUpdateCount == 0) state.DownLoadEnd();
            else if (state.DownLoadEndWithSysId) state.DownLoadEndWithSysId(systemUIId);
            return;
        }
    } else if (state.checkPointType != CheckPointType::CompareVersionCodeFromServer) {
        return;
    }
    // The callbacks are copied into the routine, so a later request that replaces them in state
    // does not redirect this one's answer.
    StartRoutine(CheckActiveUpdate(url, versionName, local, manifest, bundle, state.DownLoadEnd,
                                   state.DownLoadEndWithSysId, isAddToRecommend, systemUIId));
}

engine::Routine CheckActiveManager::CheckActiveUpdate(std::string url, std::string versionFileName,
                                                      std::string localPath, std::string assetMainfiestName,
                                                      std::string assetName, std::function<void()> action,
                                                      std::function<void(std::int32_t)> actionWithSysId,
                                                      bool isAddToRecommend, std::int32_t systemUIId) {
    (void)versionFileName;
    PackageVersionFile::Check check;
    co_await PackageVersionFile::Compare(url, localPath, this, &check);
    // One answer per request: the callback with the id is used only if there is no plain one.
    auto answer = [&] {
        if (action) action();
        else if (actionWithSysId) actionWithSysId(systemUIId);
    };
    // For a request that will not enter the queue: gives up its priority and restarts the packages
    // that were stopped for it. The id test protects a later request: if 15 took the priority
    // while 12 was being checked, the end of 12 changes nothing.
    auto releasePriority = [&] {
        if (state.priorityPending && state.priorityId == systemUIId) {
            state.priorityPending = false;
            if (!state.isBeganDownload && !state.loadQuene.empty()) BegainDownLoadForIndexImpl();
        }
    };
    switch (check.outcome) {
        case PackageVersionFile::Check::Outcome::FetchFailed:
            engine::Log::Info("CheckActiveUpdate 版本文件对比出错,直接显示本地活动");
            releasePriority();
            answer();
            co_return;
        // These outcomes call neither callback; only the priority is released.
        case PackageVersionFile::Check::Outcome::Invalid:
        case PackageVersionFile::Check::Outcome::Pending:
            releasePriority();
            co_return;
        case PackageVersionFile::Check::Outcome::Current: {
            engine::Log::Info("无版本更新，直接执行本地脚本");
            MidCanvasControl* mid = MidCanvasControl::Instance.get();
            if (isAddToRecommend && mid && !mid->pushPrefabArr.empty()) {
                engine::Log::Info("376行   isAddToRecommend == true");
                if (auto row = csvSystemUIBtnModel::GetItemData(systemUIId)) {
                    engine::Log::Info("380行  AddPush");
                    AddRecommendPopup(*row, false);
                }
            }
            releasePriority();
            answer();
            Paths::DeleteFile(localPath, PackageVersionFile::kTempName);
            co_return;
        }
        case PackageVersionFile::Check::Outcome::Newer: break;
    }
    ShowView();
    state.isNeedUpdate = true;
    engine::Log::Info("有版本更新，先下载更新的版本" + url + "   assetName:" + assetName);
    // Raised before the item is queued; CheckActivePoint reads this count to choose between the
    // two callbacks.
    ++state.isHaveSthNeedUpdateCount;
    MyLoadQuene item(url, assetMainfiestName, assetName, localPath, [] {}, isAddToRecommend, systemUIId,
                     std::move(actionWithSysId));
    item.callback = std::move(action);
    // The version bytes travel with the item and reach the disk only in OnItemSaved, so a package
    // that was never completed is not recorded as current.
    item.versionBytes.assign(check.serverBytes.begin(), check.serverBytes.end());
    // This mark is taken off again in OnItemSaved.
    DownLoadManager::Add_ActiveUpdate_InSystemUI(systemUIId);
    QueueItem(std::move(item));
}

void CheckActiveManager::OnItemSaved(MyLoadQuene& item) {
    DownLoadManager::Remove_ActiveUpdate_InSystemUI(item.systemUIId);
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (item.isAddToRecommend && mid && mid->blackBg && mid->blackBg->activeSelf()) {
        if (auto row = csvSystemUIBtnModel::GetItemData(item.systemUIId)) AddRecommendPopup(*row, true);
    }
    try {
        Paths::CreateFile(item.SaveLocalPath, PackageVersionFile::kName, item.versionBytes, true);
    } catch (const std::exception& e) {
        // A failed write is only logged. The package stays, but the new version is not recorded
        // for the next comparison.
        engine::Log::Error(std::string("CheckActiveManager 写入版本文件失败:") + e.what());
    }
}

void CheckActiveManager::OnItemError() {
    StartRoutine(ParkAfter(2.0f, true));
}

// The popup is pushed from the recommendation bundle, while the bundle released below is the show
// bundle. The release also happens without a mid canvas, and afterDownload changes only the log
// text.
void CheckActiveManager::AddRecommendPopup(const SystemUIBtnModel& row, bool afterDownload) {
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) {
        mid->AddPush(ABManager::GetABNameFromABPath(row.RecommendPrefabABLocalPath), row.RecommendPrefabABLocalPath,
                     row.RecommendPrefabName, -1, nullptr, nullptr, false, true, 3, true);
    }
    if (ABManager::GetABFromEachDic(Player::gameId, row.ShowPrefabABLocalPath)) {
        engine::Log::Info(std::string(afterDownload ? "=======================CheckActiveManager  591行"
                                                    : "==================CheckActiveManager  389行") +
                          "   ab.Unload(false);卸载AB包   model.RecommendPrefabABLocalPath：" +
                          row.RecommendPrefabABLocalPath + "  model.RecommendPrefabName:" + row.RecommendPrefabName);
    }
    if (ABManager::path_Ab_Dic.count(row.ShowPrefabABLocalPath) != 0) {
        if (!afterDownload) engine::Log::Info("396行  ABManager.addMoreDic.Remove(model.ShowPrefabABLocalPath);");
        ABManager::DestoryABWithPath(row.ShowPrefabABLocalPath);
    }
}

// The run handle and the flag are cleared along with the routines; a flag left true would keep
// releasePriority from starting the queue again.
void CheckActiveManager::StopAllCoroutine() {
    StopAllRoutines();
    downloadRun_ = {};
    state.isBeganDownload = false;
}

void CheckActiveManager::Command_NetOpen(const PackagePtr&) {
    engine::Log::Info("CheckActiveManager  游戏服务器 连接成功");
    if (state.isJumpScene && Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) {
        // Cleared before the jump, so a later reconnect does not load the Ready scene again. The
        // view is parked first because this object outlives the hall scene.
        state.isJumpScene = false;
        BackToDefalutPos();
        engine::SceneManager::LoadScene("Ready");
        Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
    }
    if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever();
}

void CheckActiveManager::Command_RoomReq(const PackagePtr& pack) {
    if (pack) pack->Reset();
}

}  // namespace bingo

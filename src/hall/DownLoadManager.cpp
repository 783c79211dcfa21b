// The download hub: the level queue, progress views, keyed packages, pets and the activity run.
#include "hall/DownLoadManager.h"

#include "base/Paths.h"
#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/ABManager.h"
#include "content/FloatSystemControl.h"
#include "content/LoadAssetBundle2.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CheckActiveManager.h"
#include "hall/CheckMiNiGameManager.h"
#include "hall/CheckPointManager.h"
#include "hall/MidCanvasControl.h"
#include "hall/ProgressViews.h"
#include "lua/PackageVersionFile.h"
#include "net/AppServices.h"
#include "startup/GameManager.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"

#include <algorithm>
#include <filesystem>

namespace bingo {

namespace {

// Runs several separate kinds of download and the progress views that show them. A level goes
// through DownLoadGame, a version check in CheckGameUpdate and the queue downloadArr2, whose front
// entry downloads until LevelEnded removes it and starts the next. Keyed packages follow a similar
// path in downloadArr3, with retries and a list of final failures, while pets use one shared view
// and a busy flag. The activity run hands its rows to CheckActiveManager and is told when one is
// done. Queued handles can go null, so both queue starters drop dead entries first.
constexpr std::int32_t kActivitySavedMessage = 1037;

bool InHall() { return Player::currentScene == PlayerCurrentScene::PlayerAtHallScene; }

template <class T>
void RemoveFrom(std::vector<engine::Ref<T>>& list, const T* entry) {
    // Compares by object identity, not by key or level id, so only the handles to this very entry
    // go.
    std::erase_if(list, [entry](const engine::Ref<T>& r) { return r.get() == entry; });
}

}  // namespace

// --- Hub lifecycle.

void DownLoadManager::RegisterViewTypes() {
    // The quoted names are plain data that the compiler does not check against the members, so
    // renaming a member does not rename its field.
    engine::ComponentTypes::Define<CheckPointManager>("CheckPointManager", [](auto& t) {
        t.template Reference<engine::Image>("progressImg", &CheckPointManager::progressImg);
        t.template Reference<engine::Text>("progressText", &CheckPointManager::progressText);
    });
    engine::ComponentTypes::Define<SingleDownloadQuene>("SingleDownloadQuene", [](auto& t) {
        t.template Reference<engine::GameObject>("ProgressBg", &SingleDownloadQuene::ProgressBg);
        t.template Reference<engine::Image>("progressImg", &SingleDownloadQuene::progressImg);
        t.template Reference<engine::Text>("progressText", &SingleDownloadQuene::progressText);
    });
    engine::ComponentTypes::Define<CheckActiveManager>("CheckActiveManager", [](auto& t) {
        t.template Reference<engine::Image>("progressImg", &CheckActiveManager::progressImg);
        t.template Reference<engine::Text>("progressText", &CheckActiveManager::progressText);
    });
    engine::ComponentTypes::Define<CheckMiNiGameManager>("CheckMiNiGameManager", [](auto& t) {
        t.template Reference<engine::Image>("progressImg", &CheckMiNiGameManager::progressImg);
        t.template Reference<engine::Text>("progressText", &CheckMiNiGameManager::progressText);
    });
}

// Only forgets: the lists are cleared without destroying the objects they refer to.
// CheckpointGameId goes too, so SetTheProgressViewToBigMapPoint does nothing until it is assigned
// again.
void DownLoadManager::ResetStatics() {
    Instance = nullptr;
    downloadArr2.clear();
    GameHasBeginDownLoad = false;
    objArr.clear();
    isRestartDownload = false;
    ActiveUpdate_InSystemUI.clear();
    systemDownload_ProgressDic.clear();
    downloadArr3.clear();
    downloadFailArr3.clear();
    HasBeginDownLoadSth = false;
    ActiveArr.clear();
    ActiveArrHasDownLoadOver = false;
    CheckpointGameId = nullptr;
}

DownLoadManager* DownLoadManager::Create() {
    if (Instance) return Instance.get();
    return engine::GameObject::Create("DownLoadManager")->AddComponent<DownLoadManager>();
}

void DownLoadManager::Awake() {
    // A second hub removes itself and returns before it can touch the shared state of the first.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    isRestartDownload = true;
    engine::DontDestroyOnLoad(gameObject());
    AppServices::IsAbPathInDownloadQuene = [](const std::string& abPath) { return IsAbPathInDownloadQuene(abPath); };
}

void DownLoadManager::OnDestroy() {
    // A duplicate rejected by Awake also ends here; without this check it would clear the Instance
    // and the hook of the surviving hub.
    if (Instance.get() != this) return;
    Instance = nullptr;
    AppServices::IsAbPathInDownloadQuene = nullptr;
}

void DownLoadManager::Update() {
    if (!InHall() && GameHasBeginDownLoad && !isRestartDownload) isRestartDownload = true;
}

engine::Routine DownLoadManager::DestroyLater(engine::Ref<engine::GameObject> go, float seconds) {
    // The object may be destroyed by other means during the wait, so the handle is resolved only
    // afterwards.
    co_await engine::Seconds(seconds);
    ProgressViews::DestroyIfAlive(go.get());
}

engine::Routine DownLoadManager::RunNamedLater(float seconds, std::function<void()> fn) {
    // fn is a by-value parameter, so the coroutine frame owns it through the wait; a reference
    // could dangle once the caller has returned.
    co_await engine::Seconds(seconds);
    fn();
}

// --- Level queue.

bool DownLoadManager::IsAddToGameArr(int gameid) const {
    // The result is true when the level is absent from the queue, so that it can still be added.
    // With level 7 queued, 7 gives false and 8 gives true; dead entries do not count.
    for (const auto& entry : downloadArr2) {
        if (entry && entry->gameid == gameid) return false;
    }
    return true;
}

bool DownLoadManager::IsHaveJumpReadyCP() const {
    return std::any_of(downloadArr2.begin(), downloadArr2.end(),
                       [](const auto& e) { return e && e->isNeedToJumpToReady; });
}

// A level not yet queued gets a new view filled from the arguments. The level at the front is
// checked again with the view it has, and a level waiting behind the front is ignored. The first
// two cases go on to CheckGameUpdate, which decides whether anything is queued.
void DownLoadManager::DownLoadGame(int gameId, engine::Transform* trans, engine::Vector2 localPos,
                                   bool isNeedToJumpToReady_, std::function<void()> DownLoadEnd,
                                   std::function<void()> DownLoadFail, std::function<void()> EndWithOutDownLoad,
                                   int indexForTasksUI) {
    engine::Ref<CheckPointManager> view;
    if (IsAddToGameArr(gameId)) {
        engine::GameObject* go = ProgressViews::Create();
        CheckPointManager* cp = go ? go->GetComponent<CheckPointManager>() : nullptr;
        if (!cp) {
            engine::Log::Error("DownLoadManager: 进度条模板没有 CheckPointManager");
            ProgressViews::DestroyIfAlive(go);
            return;
        }
        cp->checkPointType = CheckPointType::CompareVersionCodeFromServer;
        cp->indexForTasksUI = indexForTasksUI;
        cp->isNeedToJumpToReady = isNeedToJumpToReady_;
        isNeedToJumpToReady = isNeedToJumpToReady_;
        if (DownLoadEnd) cp->DownLoadEnd = std::move(DownLoadEnd);
        if (DownLoadFail) cp->SetDownLoadFailFun(std::move(DownLoadFail));
        if (EndWithOutDownLoad) cp->EndWithOutDownLoad = std::move(EndWithOutDownLoad);
        cp->parentTransform = trans;
        cp->loaclPos = localPos;
        cp->gameid = gameId;
        // While a queued level is due to jump to Ready, no further level is accepted. The new view
        // is not in downloadArr2 yet, so it cannot match itself, and it is destroyed unused.
        if (IsHaveJumpReadyCP()) {
            engine::DestroyImmediate(go);
            return;
        }
        view = cp;
    } else if (downloadArr2.front() && downloadArr2.front()->gameid == gameId) {
        view = downloadArr2.front();
        // Stopping the routines and lowering the flag lets CheckGameUpdate start this same entry
        // again through DownLoadTheFirstOne when the package turns out to be newer on the server.
        // The front exists here, because IsAddToGameArr gives false only for a queue with a live
        // entry.
        view->StopAllRoutines();
        GameHasBeginDownLoad = false;
    } else {
        return;
    }
    StartRoutine(CheckGameUpdate(view));
}

// Compares the level's version file with the server's. A newer package is queued, a current one
// runs the caller's callback at once, and any other outcome drops the view unless it is queued.
engine::Routine DownLoadManager::CheckGameUpdate(engine::Ref<CheckPointManager> view) {
    if (!view) co_return;
    auto row = csvBigMapModel::GetBigMapData(view->gameid);
    if (!row) {
        engine::Log::Info("配置表中不存在关卡：" + std::to_string(view->gameid));
        co_return;
    }
    const std::string id = std::to_string(row->Id);
    const std::string url = ProgressViews::ResourceBaseUrl() + "/Game/Game" + id;
    PackageVersionFile::Check check;
    co_await PackageVersionFile::Compare(url, Paths::GetPersistentDataPathWithOutFile("Game/Game" + id), this, &check);
    // The view may have been destroyed while the comparison was waiting, so the handle is resolved
    // again.
    CheckPointManager* cp = view.get();
    if (!cp) co_return;
    using Outcome = PackageVersionFile::Check::Outcome;
    if (check.outcome == Outcome::FetchFailed) {
        engine::Log::Info("CheckGameUpdate 版本文件对比出错,直接运行本地游戏 " + url + "/" + PackageVersionFile::kName);
        engine::Log::Info("www.error:  " + check.error);
        if (TopUI* top = TopUI::Instance.get()) top->ShowMessage("Download Error");
        // A view in the queue is left to the queue, which removes it in LevelEnded; one that never
        // got in has no other owner and goes here.
        if (IsAddToGameArr(cp->gameid)) ProgressViews::DestroyIfAlive(cp->gameObject());
        co_return;
    }
    if (check.outcome != Outcome::Newer && check.outcome != Outcome::Current) {
        if (IsAddToGameArr(cp->gameid)) ProgressViews::DestroyIfAlive(cp->gameObject());
        co_return;
    }
    if (check.outcome == Outcome::Newer) {
        // A front level that was checked again is already queued and skips this block, so it does
        // not enter twice.
        if (IsAddToGameArr(cp->gameid)) {
            if (!downloadArr2.empty()) {
                cp->ShowProgressModelWithParentTransform();
                if (cp->progressText) cp->progressText->SetText(ProgressViews::kWaiting);
            }
            // The queue holds at most the front level and one waiting level, and the latest
            // request wins the waiting place. With levels 3 and 5 queued, a request for 8 destroys
            // the view of 5 and leaves 3 and 8.
            if (downloadArr2.size() >= 2) {
                if (downloadArr2[1]) downloadArr2[1]->DestoryObj();
                downloadArr2.erase(downloadArr2.begin() + 1);
            }
            downloadArr2.emplace_back(cp);
        }
        objArr.emplace_back(cp->gameObject());
        // With a download already running the new entry just waits; LevelEnded gets to it later.
        if (!GameHasBeginDownLoad) DownLoadTheFirstOne();
        co_return;
    }
    // With nothing to download, EndWithOutDownLoad takes precedence over DownLoadEnd. Only the
    // fallback, and only in the hall, sets the jump flag and the Player's level, and it does so
    // before the callback runs so that the callback finds them ready.
    if (cp->EndWithOutDownLoad) {
        cp->EndWithOutDownLoad();
    } else if (cp->DownLoadEnd) {
        if (InHall()) {
            isNeedToJumpToReady = true;
            Player::gameId = row->Id;
            Player::gameSceneName = "Game" + id;
        }
        cp->DownLoadEnd();
    }
    // The callback may have destroyed the view, hence the new test of the handle. A queued view
    // stays for the queue to remove.
    if (view && IsAddToGameArr(cp->gameid)) StartRoutine(DestroyLater(engine::Ref<engine::GameObject>(cp->gameObject()), 0.1f));
}

void DownLoadManager::DownLoadTheFirstOne() {
    // Views can be destroyed while they wait, so dead handles are dropped before the front is
    // used.
    std::erase_if(downloadArr2, [](const auto& e) { return !e; });
    if (downloadArr2.empty()) {
        GameHasBeginDownLoad = false;
        return;
    }
    GameHasBeginDownLoad = true;
    CheckPointManager* first = downloadArr2.front().get();
    engine::Ref<DownLoadManager> self(this);
    // Failure and completion both lead to LevelEnded, so one broken level does not hold up the
    // rest. The callbacks are set before the download starts and keep a handle, as the hub may be
    // gone when they fire.
    first->DownLoadFailForManager = [self](CheckPointManager* v) {
        if (auto* hub = self.get()) hub->LevelEnded(v);
    };
    first->ClickGamePoint(first->gameid, first->parentTransform.get(), first->loaclPos, [self](CheckPointManager* v) {
        if (auto* hub = self.get()) hub->LevelEnded(v);
    });
}

void DownLoadManager::LevelEnded(CheckPointManager* view) {
    // A completion, or a package that failed for good: either way the queue goes on with the next level.
    if (downloadArr2.empty() || !downloadArr2.front() || !view || downloadArr2.front()->gameid != view->gameid) return;
    // The delayed destruction keeps the view alive while the callback it has just made is still
    // returning. The entry leaves the queue at once, so with levels 3 and 5 queued the end of 3
    // starts 5 without waiting for the old view to go.
    StartRoutine(DestroyLater(engine::Ref<engine::GameObject>(downloadArr2.front()->gameObject()), 0.1f));
    downloadArr2.erase(downloadArr2.begin());
    DownLoadTheFirstOne();
}

void DownLoadManager::Command_NetOpen(const PackagePtr&) {
    engine::Log::Info("CheckPointManager  游戏服务器 连接成功");
    // The jump needs both the flag and the hall: a connection made elsewhere leaves the flag as it
    // is and only ends the waiting display.
    if (isNeedToJumpToReady && InHall()) {
        // Lowered before the scene change, so a later connection does not load Ready a second
        // time.
        isNeedToJumpToReady = false;
        // Progress views are put away first, before the hall's content is destroyed and its scene
        // replaced.
        SaveDownloadObj();
        if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->DestroyAllAndHidden();
        engine::SceneManager::LoadScene("Ready");
        Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
    }
    if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever();
}

// --- Views.

void DownLoadManager::SaveDownloadObj() {
    for (const auto& go : objArr) ProgressViews::Park(go.get());
    for (const auto& [key, go] : systemDownload_ProgressDic) {
        if (auto* q = go ? go->GetComponent<SingleDownloadQuene>() : nullptr) q->BackToDefalutPos();
    }
    if (CheckMiNiGameManager* mini = CheckMiNiGameManager::Instance.get()) mini->BackToDefalutPos();
    if (CheckActiveManager* active = CheckActiveManager::Instance.get()) active->BackToDefalutPos();
}

void DownLoadManager::SaveDownloadObjInMidCanvasPush() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid || !mid->blackBg) return;
    std::vector<engine::GameObject*> found;
    // Matches are collected first and parked afterwards, so that parking cannot disturb the walk
    // over the children.
    for (engine::Transform* t : mid->blackBg->GetComponentsInChildren<engine::Transform>(false)) {
        if (t->gameObject()->name() == "ProgressModel(Clone)") found.push_back(t->gameObject());
    }
    for (auto* go : found) ProgressViews::Park(go);
}

void DownLoadManager::SetTheProgressViewToBigMapPoint(engine::GameObject* node) {
    if (!node || !CheckpointGameId) return;
    const auto gameId = CheckpointGameId(node);
    // No id means the object is not a level node, and nothing moves. The 0 switches off the task
    // index filter of the next method.
    if (gameId) SetTheProgressViewToBigMapPoint2(node, *gameId, 0);
}

void DownLoadManager::SetTheProgressViewToBigMapPoint2(engine::GameObject* node, int gameId, int indexForTasksUI) {
    if (!node) return;
    for (const auto& go : objArr) {
        CheckPointManager* cp = go ? go->GetComponent<CheckPointManager>() : nullptr;
        if (!cp || cp->gameid != gameId) continue;
        // An index of 0 or less accepts a view of the level whatever its index, while 2 accepts
        // only a view created with index 2.
        if (indexForTasksUI > 0 && cp->indexForTasksUI != indexForTasksUI) continue;
        cp->parentTransform = node->transform();
        // The old offset belonged to the former parent; on the new node the view sits at its
        // origin.
        cp->loaclPos = {};
        cp->ShowProgressModelWithParentTransform();
        // A download that has begun keeps its own progress text.
        if (!cp->isBeganDownload && cp->progressText) cp->progressText->SetText(ProgressViews::kWaiting);
    }
}

void DownLoadManager::DeleteNullObj() {
    std::erase_if(objArr, [](const auto& go) { return !go; });
}

void DownLoadManager::ClearObj() {
    for (const auto& go : objArr) ProgressViews::DestroyIfAlive(go.get());
    objArr.clear();
}

// Searches three places: system UI entries being updated, keyed packages that failed for good, and
// keyed packages still queued. A failed package therefore counts as queued until ReleaseFailedList
// drops it or a new request moves it back.
bool DownLoadManager::IsAbPathInDownloadQuene(const std::string& abPath) {
    for (int id : ActiveUpdate_InSystemUI) {
        auto row = csvSystemUIBtnModel::GetItemData(id);
        if (row && row->ShowPrefabABLocalPath == abPath) return true;
    }
    for (const auto* list : {&downloadFailArr3, &downloadArr3}) {
        for (const auto& entry : *list) {
            if (!entry) continue;
            const auto& paths = entry->singleDownloadModel_.localPathArr;
            if (std::find(paths.begin(), paths.end(), abPath) != paths.end()) return true;
        }
    }
    return false;
}

void DownLoadManager::Add_ActiveUpdate_InSystemUI(int id) {
    if (std::find(ActiveUpdate_InSystemUI.begin(), ActiveUpdate_InSystemUI.end(), id) == ActiveUpdate_InSystemUI.end())
        ActiveUpdate_InSystemUI.push_back(id);
}

void DownLoadManager::Remove_ActiveUpdate_InSystemUI(int id) { std::erase(ActiveUpdate_InSystemUI, id); }

// --- Keyed packages.

engine::GameObject* DownLoadManager::DownloadSthWithSingleQuene(
    const std::string& downloadKey, const std::vector<std::string>& localPathArr, engine::GameObject* parentObj,
    engine::Vector2 localPos, std::function<void(const std::string&)> DownloadOver,
    std::optional<std::vector<nlohmann::ordered_json>> jobjectArr) {
    // A key whose view has been destroyed fails the second test and is treated as new; its
    // dictionary entry is then overwritten below.
    if (auto it = systemDownload_ProgressDic.find(downloadKey); it != systemDownload_ProgressDic.end() && it->second) {
        // A package that failed for good is requested again: back in the queue from its first bundle.
        auto* q = it->second->GetComponent<SingleDownloadQuene>();
        auto failed = std::find_if(downloadFailArr3.begin(), downloadFailArr3.end(),
                                   [q](const auto& e) { return e.get() == q; });
        if (q && failed != downloadFailArr3.end()) {
            downloadFailArr3.erase(failed);
            // The entry is reset before it rejoins the queue, because the starter skips an entry
            // still marked as begun.
            q->ResetForRetry();
            if (DownloadOver) q->DownLoadEnd = std::move(DownloadOver);
            downloadArr3.emplace_back(q);
            if (!HasBeginDownLoadSth) DownLoadTheFirstOneForSingleQuene();
        }
        // For a key with a live view the caller gets that same view; the parent, position and
        // paths of this call are not applied.
        return it->second.get();
    }
    engine::GameObject* go = ProgressViews::Create();
    SingleDownloadQuene* q = go ? go->GetComponent<SingleDownloadQuene>() : nullptr;
    if (!q) {
        engine::Log::Error("DownLoadManager: 进度条模板没有 SingleDownloadQuene");
        ProgressViews::DestroyIfAlive(go);
        return nullptr;
    }
    // The parent is set first, since the position that follows is local to it. Without a parent
    // the view stays where Create put it.
    if (parentObj) {
        go->transform()->SetParent(parentObj->transform(), false);
        go->transform()->SetLocalPosition({localPos.x, localPos.y, 0});
    }
    // The model must be filled before the entry is queued: DownLoadTheFirstOneForSingleQuene may
    // run a few lines on and reads the key and paths from it.
    q->SetModel(downloadKey, localPos, localPathArr, std::move(jobjectArr));
    systemDownload_ProgressDic[downloadKey] = go;
    if (DownloadOver) q->DownLoadEnd = std::move(DownloadOver);
    downloadArr3.emplace_back(q);
    if (!HasBeginDownLoadSth) DownLoadTheFirstOneForSingleQuene();
    return go;
}

// Starts the front package, or closes the run when none is left. Closing saves the server's JSON
// and releases the packages that failed for good.
void DownLoadManager::DownLoadTheFirstOneForSingleQuene() {
    std::erase_if(downloadArr3, [](const auto& e) { return !e; });
    if (downloadArr3.empty()) {
        HasBeginDownLoadSth = false;
        std::error_code ec;
        // With the file already present in the load scene the run ends without saving, and the
        // failed list is kept.
        if (std::filesystem::exists(Paths::GetPersistentDataPathWithOutFile("FloatSystem.json"), ec) &&
            Player::currentScene == PlayerCurrentScene::PlayerAtLoadScene)
            return;
        engine::Log::Info("846行 ");
        // The argument is true only if no package failed for good, so it must be worked out before
        // ReleaseFailedList empties the list.
        FloatSystemControl::SaveServerJson(downloadFailArr3.empty());
        ReleaseFailedList();
        return;
    }
    HasBeginDownLoadSth = true;
    SingleDownloadQuene* first = downloadArr3.front().get();
    // The retry timer can call this while another package is already running at the front; the
    // test keeps that one from being started twice.
    if (first->isBeganDownload) return;
    engine::Ref<DownLoadManager> self(this);
    // The entry is held by handle as well: if its view dies before the callback, KeyedEnded and
    // KeyedFailed receive null and return.
    engine::Ref<SingleDownloadQuene> entry(first);
    first->StartDownload(first->singleDownloadModel_.downloadKey, first->singleDownloadModel_.localPathArr,
                         [self, entry] {
                             if (auto* hub = self.get()) hub->KeyedEnded(entry.get());
                         },
                         [self, entry] {
                             if (auto* hub = self.get()) hub->KeyedFailed(entry.get());
                         });
}

void DownLoadManager::ReleaseFailedList() {
    // A package that failed for good gives back its key and view, so that it can be requested again.
    for (const auto& entry : downloadFailArr3) {
        if (!entry) continue;
        // The key is read from the entry itself, so the dictionary is updated before the view is
        // destroyed.
        systemDownload_ProgressDic.erase(entry->singleDownloadModel_.downloadKey);
        ProgressViews::DestroyIfAlive(entry->gameObject());
    }
    downloadFailArr3.clear();
}

void DownLoadManager::KeyedEnded(SingleDownloadQuene* entry) {
    if (!entry) return;
    // As with levels, the view outlives its own callback by a moment, while the queue moves on at
    // once. The dictionary keeps the key, but its handle goes null with the view, so a later
    // request builds a new one.
    StartRoutine(DestroyLater(engine::Ref<engine::GameObject>(entry->gameObject()), 0.1f));
    RemoveFrom(downloadArr3, entry);
    DownLoadTheFirstOneForSingleQuene();
}

void DownLoadManager::KeyedFailed(SingleDownloadQuene* entry) {
    if (!entry) return;
    // Counting from 0, the first ten failures raise FailTime to 10 and are retried; the eleventh
    // finds 10 > 9 and moves the package to the failed list.
    if (entry->FailTime > 9) {
        RemoveFrom(downloadArr3, entry);
        downloadFailArr3.emplace_back(entry);
        DownLoadTheFirstOneForSingleQuene();
        return;
    }
    ++entry->FailTime;
    // Taking the entry out and adding it again sends it to the back: A, B becomes B, A, so the
    // others get their turn before the retry.
    RemoveFrom(downloadArr3, entry);
    downloadArr3.emplace_back(entry);
    engine::Ref<DownLoadManager> self(this);
    // HasBeginDownLoadSth stays true through the two seconds, so a package requested meanwhile is
    // queued but started only when the timer fires.
    StartRoutine(RunNamedLater(2.0f, [self] {
        if (auto* hub = self.get()) hub->DownLoadTheFirstOneForSingleQuene();
    }));
}

// --- Pets.

void DownLoadManager::DownLoadPetAB(int petRound, engine::Transform* trans, engine::Vector2 localPos, bool,
                                    std::function<void()> DownLoadEnd, std::function<void()> DownLoadFail,
                                    std::function<void()> EndWithOutDownLoad) {
    const std::string n = std::to_string(petRound);
    const std::string folder = "Common/Pet_" + n;
    const std::string file = Paths::GetPersistentDataPathWithOutFile(folder + "/pet_" + n + ".abpack");
    std::error_code ec;
    // A non-empty file on disk counts as present whatever its version; an empty one is downloaded
    // again.
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0) {
        if (EndWithOutDownLoad) EndWithOutDownLoad();
        return;
    }
    // Pets download one at a time. A request made during a download is dropped, and none of its
    // callbacks runs.
    if (HasBeganDownloadPet) return;
    // One view serves all pet downloads: it is created on first use and parked by BackToDefalutPos
    // afterwards, not destroyed.
    if (!progressModel) progressModel = ProgressViews::Create();
    CheckPointManager* view = progressModel ? progressModel->GetComponent<CheckPointManager>() : nullptr;
    if (view) {
        view->parentTransform = trans;
        view->loaclPos = localPos;
        if (trans) view->ShowProgressModelWithParentTransform();
    }
    HasBeganDownloadPet = true;
    engine::Ref<DownLoadManager> self(this);
    StartRoutine(LoadAssetBundle2::Instance()->DownLoadAssetsWithDependencies2Local(
        ProgressViews::ResourceBaseUrl() + "/" + folder, "Pet_" + n, "pet_" + n + ".abpack",
        Paths::GetPersistentDataPathWithOutFile(folder),
        [self, DownLoadEnd] {
            DownLoadManager* hub = self.get();
            if (!hub) return;
            // The flag is lowered before DownLoadEnd runs, so the callback may request the next
            // pet straight away.
            hub->HasBeganDownloadPet = false;
            hub->BackToDefalutPos();
            if (DownLoadEnd) DownLoadEnd();
        },
        [self, DownLoadFail](float p, bool failed, const std::optional<std::string>&) {
            DownLoadManager* hub = self.get();
            if (!hub) return;
            CheckPointManager* v = hub->progressModel ? hub->progressModel->GetComponent<CheckPointManager>() : nullptr;
            if (failed) {
                hub->HasBeganDownloadPet = false;
                if (v && v->progressText) v->progressText->SetText(ProgressViews::kFailed);
                if (DownLoadFail) DownLoadFail();
                // The failure text stays readable for two seconds before the view is parked and
                // set back to 0%.
                hub->StartRoutine(hub->RunNamedLater(2.0f, [self] {
                    if (auto* h = self.get()) h->BackToDefalutPos();
                }));
            } else if (v) {
                // p is a percentage while the bar takes a fraction: 40 fills it to 0.4.
                ProgressViews::Set(v->progressText.get(), v->progressImg.get(), ProgressViews::Percent(p), p / 100.0f);
            }
        },
        0));
}

void DownLoadManager::ShowPet() {
    if (GameManager* app = GameManager::Instance.get()) app->ShowPrefabClick(ABName::UIPetPrefab, "UI/UIPet/uipet.abpack", "Pet");
}

void DownLoadManager::BackToDefalutPos() {
    if (!progressModel) return;
    ProgressViews::Park(progressModel.get());
    if (auto* v = progressModel->GetComponent<CheckPointManager>()) {
        ProgressViews::Set(v->progressText.get(), v->progressImg.get(), "0%", 0);
        v->loaclPos = {};
    }
}

// --- The activity run.

engine::Routine DownLoadManager::GetTimeActiveAndDownLoadAll1() {
    co_await engine::Seconds(5.0f);
    GetTimeActiveAndDownLoadAll2();
}

void DownLoadManager::GetTimeActiveAndDownLoadAll2() {
    // The list is rebuilt from the table on each run, so rows left over from an earlier run do not
    // remain. A row qualifies with Type 2 or higher and an id among the hall entries.
    ActiveArr.clear();
    for (const auto& [id, row] : csvSystemUIBtnModel::dict) {
        if (row && row->Type >= 2 &&
            std::find(GameManager::hallEntryIdArr.begin(), GameManager::hallEntryIdArr.end(), row->Id) !=
                GameManager::hallEntryIdArr.end())
            ActiveArr.push_back(row);
    }
    CheckActiveManager* active = CheckActiveManager::Instance.get();
    if (!active) {
        if (!ActiveArr.empty()) engine::Log::Error("DownLoadManager: 没有 CheckActiveManager, 活动不下载");
        return;
    }
    engine::Ref<DownLoadManager> self(this);
    // The loop runs over a copy because DownLoadEndWithSysId erases from ActiveArr, which would
    // invalidate the iteration if an activity finished during the call.
    const auto rows = ActiveArr;
    for (const auto& row : rows) {
        // The state is shared by the whole manager, so the check type and callback are set anew
        // before each activity is started.
        CheckActiveManager::state.checkPointType = CheckPointType::CompareVersionCodeFromServer;
        CheckActiveManager::state.DownLoadEndWithSysId = [self](std::int32_t id) {
            if (auto* hub = self.get()) hub->DownLoadEndWithSysId(id);
        };
        active->ClickAndDownLoadActive(row->Id, nullptr, {}, false, false);
    }
}

void DownLoadManager::DownLoadEndWithSysId(int sysId) {
    engine::Log::Info("某个活动下载完了，刷新该活动的显示 sysId：" + std::to_string(sysId));
    // Removal by id makes a repeated report for the same activity harmless to the list. With
    // activities 4 and 9 pending, the end of 4 leaves 9, and the end of 9 empties the list and
    // raises ActiveArrHasDownLoadOver.
    std::erase_if(ActiveArr, [sysId](const auto& row) { return row && row->Id == sysId; });
    auto pack = std::make_shared<Package>(kActivitySavedMessage);
    // The message carries only the activity's id, written as 32 bits.
    pack->Write(static_cast<std::int32_t>(sysId));
    AppServices::PushLocalOnHall(pack);
    if (ActiveArr.empty()) ActiveArrHasDownLoadOver = true;
}

}  // namespace bingo

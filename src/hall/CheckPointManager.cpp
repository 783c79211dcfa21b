// One level request on its progress view: the version comparison, the package download and the time-out.
#include "hall/CheckPointManager.h"

#include "base/AppObject.h"
#include "base/Paths.h"
#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "config/csvquorvale_language_base.h"
#include "content/LoadAssetBundle2.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"
#include "hall/ProgressViews.h"
#include "lua/PackageVersionFile.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"

#include <filesystem>

namespace bingo {

namespace {
// OnDestroy, CompareVersion and CheckActivePoint end the waiting overlay with the same sign that
// ClickAndDownLoadActive began it with, so the calls must go on sharing this constant.
constexpr const char* kActiveOverlaySign = "CheckPointManager.ClickAndDownLoadActive";
}

// The statics are shared by all CheckPointManager objects, so this also empties the queue that a
// live component may be working through.
void CheckPointManager::ResetStatics() {
    dlg_downloadProgressDetegate = nullptr;
    assetPath.clear();
    isNeedUpdate = false;
    loadQuene.clear();
    hotfixList.clear();
}

// Instance is an ordinary member here, so it refers to the object itself and does not single out
// one manager. DontDestroyOnLoad keeps the view and its routines through a scene change.
void CheckPointManager::Awake() {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void CheckPointManager::Start() {
    isJumpScene = false;
    totalPregress = 0;
}

// overlayBegun_ is still true here if the view goes away before an end path has run. The overlay
// is then ended from here, as nothing else in this object would do it.
void CheckPointManager::OnDestroy() {
    engine::Log::Info("------------CheckPointManager 被销毁 ， gameid:" + std::to_string(gameid));
    if (overlayBegun_) {
        if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever(kActiveOverlaySign);
    }
}

// The countdown runs from the first BegainDownLoadForIndex and covers the whole queue: starting
// the next item does not refill beganDownloadTimer. With the default of 600 the request has 600
// seconds of deltaTime before DownLoadFail is called and the view is parked.
void CheckPointManager::Update() {
    if (isBeganDownload) {
        beganDownloadTimer -= static_cast<float>(engine::Time::deltaTime());
        if (beganDownloadTimer <= 0) {
            isBeganDownload = false;
            beganDownloadTimer = downliadTimeOut;
            // The callback is copied before the call, so it may replace or clear DownLoadFail
            // while it runs.
            if (auto fail = DownLoadFail) fail();
            BackToDefalutPos();
        }
    }
    // The view's parts are looked up by position under the first child: child 0 carries the image,
    // child 1 the text. The lookup repeats each frame until both are found, so a change in the
    // child order of the view breaks the display.
    engine::GameObject* first = gameObject()->childCount() > 0 ? gameObject()->GetChild(0) : nullptr;
    if (first && !progressText && first->childCount() > 1) progressText = first->GetChild(1)->GetComponent<engine::Text>();
    if (first && !progressImg && first->childCount() > 0) progressImg = first->GetChild(0)->GetComponent<engine::Image>();
}

// The transform and the position are not used, so a level request does not set the parent under
// which the view is shown. The hub's callback is stored first because CompareVersion reports
// through it.
void CheckPointManager::ClickGamePoint(int gameId, engine::Transform*, engine::Vector2,
                                       std::function<void(CheckPointManager*)> endForManager) {
    DownLoadEndForManager = std::move(endForManager);
    if (isNeedToJumpToReady) isJumpScene = true;
    CheckGamePoint(gameId);
}

// The handler being replaced moves to LastOneDownLoadFail. If none was set, the older one kept
// there stays.
void CheckPointManager::SetDownLoadFailFun(std::function<void()> fail) {
    if (DownLoadFail) LastOneDownLoadFail = DownLoadFail;
    DownLoadFail = std::move(fail);
}

// Refills the time-out but does not touch isBeganDownload, so a countdown already running goes on
// from the full time.
void CheckPointManager::ResetView() {
    totalPregress = 0;
    hasDowloadError = false;
    beganDownloadTimer = downliadTimeOut;
    ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::Percent(0), 0);
}

void CheckPointManager::CheckGamePoint(int gameId) {
    auto row = csvBigMapModel::GetBigMapData(gameId);
    if (!row) {
        engine::Log::Info("配置表中不存在关卡：" + std::to_string(gameId));
        return;
    }
    ResetView();
    bigMapModel = row;
    const std::string id = std::to_string(row->Id);
    const std::string url = ProgressViews::ResourceBaseUrl() + "/Game/Game" + id;
    const std::string local = Paths::GetPersistentDataPathWithOutFile("Game/Game" + id);
    // For Id 12 the address ends in "/Game/Game12" and the local folder is "Game/Game12" under the
    // persistent data path. versionLocalPath is kept because the version file is written there
    // only after the download.
    assetPath = url;
    versionLocalPath = local;
    // A local request is done at once if both packages are on disk, for Id 12
    // "Game12Res/game12res.abpack" and "Game12Scene/game12scene.abpack". If either is missing, it
    // goes on to the version comparison like a server request. The error_code overload makes a
    // path that cannot be examined count as missing instead of throwing.
    if (checkPointType == CheckPointType::GetAssetFromLocal) {
        std::error_code ec;
        const bool res = std::filesystem::is_regular_file(local + "/Game" + id + "Res/game" + id + "res.abpack", ec);
        const bool scene = std::filesystem::is_regular_file(local + "/Game" + id + "Scene/game" + id + "scene.abpack", ec);
        if (res && scene) {
            if (DownLoadEnd) DownLoadEnd();
            return;
        }
    } else if (checkPointType != CheckPointType::CompareVersionCodeFromServer) {
        return;
    }
    engine::Log::Info("CheckPointManager " + name());
    StartRoutine(CompareVersion(url, local, false));
}

// Serves both the level and the activity requests; tagged marks the activity one, which may have
// an overlay to end. The strings are taken by value because the routine goes on after its caller
// has returned.
engine::Routine CheckPointManager::CompareVersion(std::string packageUrl, std::string localFolder, bool tagged) {
    PackageVersionFile::Check check;
    co_await PackageVersionFile::Compare(packageUrl, localFolder, this, &check);
    using Outcome = PackageVersionFile::Check::Outcome;
    // Clearing the flag before the call makes a second end harmless, whether from here or from
    // OnDestroy.
    auto endOverlay = [&] {
        if (tagged && overlayBegun_) {
            overlayBegun_ = false;
            if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever(kActiveOverlaySign);
        }
    };
    if (check.outcome == Outcome::FetchFailed) {
        engine::Log::Info("CheckGameUpdate 版本文件对比出错,直接运行本地游戏");
        if (TopUI* top = TopUI::Instance.get()) top->ShowMessage("Download Error");
        endOverlay();
        co_return;
    }
    if (check.outcome != Outcome::Newer && check.outcome != Outcome::Current) {
        endOverlay();
        co_return;
    }
    // The server's version bytes stay in memory until OneThingsHasDownload has seen the last item.
    // If the download breaks off, the local version file still holds the old version and the next
    // comparison finds the package newer again.
    tempVersionByte.assign(check.serverBytes.begin(), check.serverBytes.end());
    // The null test protects bigMapModel->Id, from which the queue below is built.
    if (check.outcome == Outcome::Current || !bigMapModel) {
        engine::Log::Info("无版本更新，直接执行本地脚本");
        BackToDefalutPos();
        Paths::DeleteFile(localFolder, PackageVersionFile::kTempName);
        endOverlay();
        if (auto end = DownLoadEnd) end();
        if (auto manager = DownLoadEndForManager) manager(this);
        // Leaves a mark for Command_NetOpen, which then goes on to the "Ready" scene.
        if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) isJumpScene = true;
        co_return;
    }
    ShowProgressModelWithParentTransform();
    isNeedUpdate = true;
    engine::Log::Info("有版本更新，先下载更新的版本");
    const std::string id = std::to_string(bigMapModel->Id);
    engine::Ref<CheckPointManager> self(this);
    // The queue is static and is rebuilt for this download, which is why downloadIndex goes back
    // to 0 with it. Its action can outlive this component, so it holds a Ref and tests it before
    // use.
    loadQuene.clear();
    // For Id 12 this queues "game12res.abpack" from the "Game12Res" folder of the package address,
    // to be saved in the local "Game12Res" folder.
    loadQuene.emplace_back(packageUrl + "/Game" + id + "Res", "Game" + id + "Res", "game" + id + "res.abpack",
                           localFolder + "/Game" + id + "Res",
                           [self] {
                               if (auto* c = self.get()) c->OneThingsHasDownload();
                           },
                           false, 0, nullptr);
    downloadIndex = 0;
    BegainDownLoadForIndex();
}

// Starts the item at downloadIndex, first for CompareVersion and then for OneThingsHasDownload
// after each saved item. An index past the end starts nothing but still switches the countdown on,
// so OneThingsHasDownload has to switch it off afterwards.
void CheckPointManager::BegainDownLoadForIndex() {
    isBeganDownload = true;
    if (downloadIndex < 0 || static_cast<std::size_t>(downloadIndex) >= loadQuene.size()) return;
    const MyLoadQuene& item = loadQuene[static_cast<std::size_t>(downloadIndex)];
    if (!item.IsBundle()) {
        StartRoutine(DownloadLuaAndTable(item.AssetHost, item.AssetName, item.SaveLocalPath, item.action));
        return;
    }
    engine::Ref<CheckPointManager> self(this);
    // The first callback carries progress and single failures, the last one the final failure.
    // item.action moves the queue on, as it does for a plain file.
    StartRoutine(LoadAssetBundle2::Instance()->DownLoadAssetsWithDependencies2Local(
        item.AssetHost, item.AssetsMainfiestName, item.AssetName, item.SaveLocalPath, item.action,
        [self](float v, bool failed, const std::optional<std::string>&) {
            if (auto* c = self.get()) c->OnProgress(v, failed);
        },
        0, {},
        [self] {
            if (auto* c = self.get()) c->GiveUp();
        }));
}

// v counts from 0 to 100 within one item. In a queue of four, item index 1 at v = 50 gives 150 of
// 400, so totalPregress is 0.375 and the text shows 37.5 through Percent. The minimum of 1
// prevents a division by zero on an empty queue.
void CheckPointManager::OnProgress(float v, bool failed) {
    filesTotalProgress = static_cast<float>(downloadIndex) * 100.0f + v;
    const float items = static_cast<float>(std::max<std::size_t>(loadQuene.size(), 1));
    totalPregress = filesTotalProgress / (items * 100.0f);
    // A failure reported here is not yet final: the text changes and the view is parked after two
    // seconds, but the countdown goes on and DownLoadFail is left to GiveUp or the time-out.
    if (failed) {
        hasDowloadError = true;
        if (progressText) progressText->SetText(ProgressViews::kFailed);
        StartRoutine(ParkAfter(2.0f));
    } else {
        ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::Percent(totalPregress * 100.0f),
                           totalPregress);
    }
    if (auto observer = dlg_downloadProgressDetegate) observer(totalPregress, failed);
}

void CheckPointManager::GiveUp() {
    // The package failed for good: the requester and the hub hear of it now, not at the time-out.
    isBeganDownload = false;
    // With the countdown off, Update cannot report the same failure again as a time-out.
    beganDownloadTimer = downliadTimeOut;
    if (auto fail = DownLoadFail) fail();
    if (auto manager = DownLoadFailForManager) manager(this);
}

// The delay keeps the failure text readable, since BackToDefalutPos overwrites it with "0%".
engine::Routine CheckPointManager::ParkAfter(float seconds) {
    co_await engine::Seconds(seconds);
    BackToDefalutPos();
}

engine::Routine CheckPointManager::DownloadLuaAndTable(std::string host, std::string assetName, std::string savePath,
                                                       std::function<void()> action) {
    if (assetName.empty()) co_return;
    // A name that cannot be joined to the save folder yields no path, and nothing is requested.
    const auto file = engine::SafePath::Join(savePath, assetName);
    if (!file) co_return;
    auto request = engine::WebRequest::Download(host + "/" + assetName, *file);
    request->Send();
    while (!request->isDone()) co_await engine::Seconds(0.2f);
    engine::Log::Info("写入文件：" + assetName + " savePath路径:" + savePath);
    // After an error the action is not called, so the queue stays at this item and the countdown
    // in Update ends the request.
    if (request->isError()) {
        if (AppObject* app = AppObject::Current.get()) app->loadShowTips = csvquorvale_language_base::GetTextWithTextId(54015);
        co_return;
    }
    if (action) action();
}

// With one item, downloadIndex goes from 0 to 1, the start call returns at its range check, and 1
// equals the queue size, so the completion below runs. With two items the first call starts the
// second item and returns.
void CheckPointManager::OneThingsHasDownload() {
    ++downloadIndex;
    BegainDownLoadForIndex();
    if (static_cast<std::size_t>(downloadIndex) != loadQuene.size()) return;
    isBeganDownload = false;
    // The version file comes last because it declares the package complete. A failed write is
    // logged and swallowed so that the requester and the hub still hear of the end.
    try {
        Paths::CreateFile(versionLocalPath, versionName, tempVersionByte, true);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CheckPointManager 写入版本文件失败:") + e.what());
    }
    if (auto end = DownLoadEnd) end();
    if (auto manager = DownLoadEndForManager) manager(this);
    BackToDefalutPos();
}

void CheckPointManager::ShowProgressModelWithParentTransform() {
    if (!parentTransform) return;
    ProgressViews::ShowUnder(gameObject(), parentTransform.get(), loaclPos);
    ProgressViews::Set(progressText.get(), progressImg.get(), "0%", 0);
}

// loaclPos is cleared too, so a new position has to be set before the view is shown again.
// parentTransform is kept.
void CheckPointManager::BackToDefalutPos() {
    ProgressViews::Park(gameObject());
    ProgressViews::Set(progressText.get(), progressImg.get(), "0%", 0);
    loaclPos = {};
}

void CheckPointManager::DestoryObj() { ProgressViews::DestroyIfAlive(gameObject()); }

// Parent and position must be stored before the check starts, because CompareVersion shows the
// view with them.
void CheckPointManager::ClickAndDownLoadActive(int systemUIId, engine::Transform* trans, engine::Vector2 localPos) {
    parentTransform = trans;
    loaclPos = localPos;
    // The flag is set only when the overlay was really begun, which keeps begin and end calls
    // paired.
    if (NetToSever* waiting = NetToSever::Instance.get()) {
        waiting->BeginNetToSever(kActiveOverlaySign);
        overlayBegun_ = true;
    }
    CheckActivePoint(systemUIId);
}

void CheckPointManager::CheckActivePoint(int systemUIId) {
    auto row = csvSystemUIBtnModel::GetItemData(systemUIId);
    if (!row) {
        engine::Log::Info("SystemUI配置表中不存在该活动：" + std::to_string(systemUIId));
        // No comparison will start for an unknown id, so the overlay has to be ended here.
        if (overlayBegun_) {
            overlayBegun_ = false;
            if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever(kActiveOverlaySign);
        }
        return;
    }
    ResetView();
    systemUIBtnModel = row;
    const std::string url = ProgressViews::ResourceBaseUrl() + "/" + row->ShowPrefabABLocalPath;
    const std::string folder = Paths::GetLocalPathWithOutEndEngine(row->ShowPrefabABLocalPath, 1);
    assetPath = url;
    versionLocalPath = Paths::GetPersistentDataPathWithOutFile(folder);
    StartRoutine(CompareVersion(url, versionLocalPath, true));
}

// The scene changes if isNeedToJumpToReady is set or an earlier step left isJumpScene, and only
// from the hall. Otherwise the call just ends the waiting overlay.
void CheckPointManager::Command_NetOpen(const PackagePtr&) {
    engine::Log::Info("CheckPointManager  游戏服务器 连接成功");
    NetToSever* waiting = NetToSever::Instance.get();
    if (isNeedToJumpToReady) {
        isJumpScene = true;
    } else if (!isJumpScene) {
        if (waiting) waiting->EndNetToSever();
        return;
    }
    if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) {
        isJumpScene = false;
        // The download objects are saved before the mid canvas is cleared and the scene is loaded.
        // Setting currentScene afterwards keeps a second connection message from loading "Ready"
        // again.
        if (DownLoadManager* hub = DownLoadManager::Instance.get()) hub->SaveDownloadObj();
        if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->DestroyAllAndHidden();
        engine::SceneManager::LoadScene("Ready");
        Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
    }
    if (waiting) waiting->EndNetToSever();
}

void CheckPointManager::Command_RoomReq(const PackagePtr& pack) {
    if (pack) pack->Reset();
}

}  // namespace bingo

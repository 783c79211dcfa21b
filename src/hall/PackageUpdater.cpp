// The shared queue, download, time-out and view rules of the activity and mini-game package updaters.
#include "hall/PackageUpdater.h"

#include "base/AppObject.h"
#include "base/Paths.h"
#include "config/csvquorvale_language_base.h"
#include "content/LoadAssetBundle3.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "hall/DownLoadManager.h"
#include "hall/ProgressViews.h"

namespace bingo {

// Downloads queued packages one after another and keeps a progress view in step. The queue and
// flags live in shared(), while the index, the timer and the running routine belong to the
// component. QueueItem adds a package and starts the queue when it is idle;
// BegainDownLoadForIndexImpl starts the entry at downloadIndex as a bundle or a single file;
// OneThingsHasDownloadImpl advances the index, starts the next entry, fires the callbacks and
// empties the queue after the last one. Update counts down the time-out while isBeganDownload is
// set.
void PackageUpdaterBase::Start() {
    shared().isJumpScene = false;
    shared().totalPregress = 0;
    ParkView();
}

void PackageUpdaterBase::Update() {
    Shared& s = shared();
    if (!s.isBeganDownload) return;
    beganDownloadTimer -= static_cast<float>(engine::Time::deltaTime());
    if (beganDownloadTimer > 0) return;
    s.isBeganDownload = false;
    beganDownloadTimer = downliadTimeOut;
    engine::Log::Error(std::string(logTag()) + " 下载超时");
    // Has to come before ParkView, which clears DownLoadFail. The copy keeps the function alive if
    // the callback replaces it.
    if (auto fail = s.DownLoadFail) fail();
    ParkView();
}

void PackageUpdaterBase::ResetView() {
    Shared& s = shared();
    s.totalPregress = 0;
    s.hasDowloadError = false;
    // No real progress equals -1, so the first report counts as movement even when it is 0, and
    // restarts the time-out.
    s.lastProgress = -1;
    beganDownloadTimer = downliadTimeOut;
    ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::Percent(0), 0);
}

void PackageUpdaterBase::ShowView() {
    if (!parentTransform) return;
    ProgressViews::ShowUnder(gameObject(), parentTransform.get(), loaclPos);
    ProgressViews::Set(progressText.get(), progressImg.get(), "0%", 0);
}

void PackageUpdaterBase::ParkView() {
    Shared& s = shared();
    ProgressViews::Park(gameObject());
    ProgressViews::Set(progressText.get(), progressImg.get(), "0%", 0);
    loaclPos = {};
    // Parking also drops the callbacks of the current request, so code that still needs one must
    // call or copy it before.
    s.DownLoadEnd = nullptr;
    s.DownLoadEndWithSysId = nullptr;
    s.DownLoadFail = nullptr;
}

engine::Routine PackageUpdaterBase::ParkAfter(float seconds, bool stopTimeout) {
    co_await engine::Seconds(seconds);
    ParkView();
    // Update counts only while this flag is set, so clearing it ends the time-out as well.
    if (stopTimeout) shared().isBeganDownload = false;
}

void PackageUpdaterBase::StopRunningDownload() {
    if (downloadRun_.running()) StopRoutine(downloadRun_);
    downloadRun_ = {};
    shared().isBeganDownload = false;
}

void PackageUpdaterBase::QueueItem(MyLoadQuene item) {
    Shared& s = shared();
    // With A, B, C queued and B running at index 1, a priority package P drops the finished A and
    // goes in front: P, B, C with index 0. B is stopped and starts again after P.
    if (s.priorityPending && item.systemUIId == s.priorityId) {
        // A clearing request's package goes before the packages it stopped, which keep their place after it.
        s.priorityPending = false;
        // The range is clamped: a negative index erases nothing, and one past the end erases the
        // whole queue.
        s.loadQuene.erase(s.loadQuene.begin(), s.loadQuene.begin() + std::min<std::size_t>(
                                                   static_cast<std::size_t>(std::max(downloadIndex, 0)),
                                                   s.loadQuene.size()));
        s.loadQuene.insert(s.loadQuene.begin(), std::move(item));
        downloadIndex = 0;
        // Also clears isBeganDownload, which lets the test below start the new first entry at
        // once.
        StopRunningDownload();
    } else {
        s.loadQuene.push_back(std::move(item));
    }
    // While a download is under way the new entry only waits; it is reached when the index gets to
    // it.
    if (!s.isBeganDownload) {
        if (!DownloadRunning()) downloadIndex = 0;
        BegainDownLoadForIndexImpl();
    }
}

void PackageUpdaterBase::BegainDownLoadForIndexImpl() {
    Shared& s = shared();
    s.isBeganDownload = true;
    // The time-out counts from the start of each package.
    beganDownloadTimer = downliadTimeOut;
    // After the last package the index is one past the end. Nothing starts, and
    // OneThingsHasDownloadImpl then clears the flag set above.
    if (downloadIndex < 0 || static_cast<std::size_t>(downloadIndex) >= s.loadQuene.size()) return;
    const MyLoadQuene& item = s.loadQuene[static_cast<std::size_t>(downloadIndex)];
    if (!item.IsBundle()) {
        downloadRun_ = StartRoutine(DownloadLuaAndTableImpl(item.AssetHost, item.AssetName, item.SaveLocalPath,
                                                            [this] { OneThingsHasDownloadImpl(); }));
        return;
    }
    engine::Ref<PackageUpdaterBase> self(this);
    // Captured by value, so packages queued during this download do not change the scale of its
    // progress.
    const std::size_t count = s.loadQuene.size();
    const int index = downloadIndex;
    downloadRun_ = StartRoutine(LoadAssetBundle3::Instance()->DownLoadAssetsWithDependencies2Local(
        item.AssetHost, item.AssetsMainfiestName, item.AssetName, item.SaveLocalPath,
        [self] {
            if (auto* u = self.get()) u->OneThingsHasDownloadImpl();
        },
        [self, count, index](float p, bool failed, const std::string&) {
            PackageUpdaterBase* u = self.get();
            if (!u) return;
            Shared& sh = u->shared();
            // Each package has an equal share and p runs to 100: with 4 packages, index 1 and p =
            // 50 this is (100 + 50) / 400 = 0.375, shown as 37.5 percent.
            sh.totalPregress = (static_cast<float>(index) * 100.0f + p) / (static_cast<float>(count) * 100.0f);
            if (p != sh.lastProgress) {
                // A download that still moves is never timed out.
                sh.lastProgress = p;
                u->beganDownloadTimer = u->downliadTimeOut;
            }
            if (failed) {
                sh.hasDowloadError = true;
                if (u->progressText) u->progressText->SetText(ProgressViews::kFailed);
            } else if (!sh.hasDowloadError) {
                // The entries after a failed one still report; the view keeps saying the package failed.
                ProgressViews::Set(u->progressText.get(), u->progressImg.get(),
                                   ProgressViews::Percent(sh.totalPregress * 100.0f), sh.totalPregress);
            }
            if (auto observer = sh.dlg_downloadProgressDetegate) observer(sh.totalPregress, failed);
            if (failed) u->OnItemError();
        }));
}

engine::Routine PackageUpdaterBase::DownloadLuaAndTableImpl(std::string host, std::string assetName,
                                                            std::string savePath, std::function<void()> action) {
    // Only action moves the queue on. After an early exit or a failed request the index stays, and
    // the wait lasts until the time-out in Update.
    if (assetName.empty()) co_return;
    const auto file = engine::SafePath::Join(savePath, assetName);
    if (!file) co_return;  // a refused name fails its item (logged by the join)
    auto request = engine::WebRequest::Download(host + "/" + assetName, *file);
    request->Send();
    while (!request->isDone()) co_await engine::Seconds(0.2f);
    engine::Log::Info("写入文件：" + assetName + " savePath路径:" + savePath);
    if (request->isError()) {
        if (AppObject* app = AppObject::Current.get()) app->loadShowTips = csvquorvale_language_base::GetTextWithTextId(54015);
        co_return;
    }
    if (action) action();
}

void PackageUpdaterBase::OneThingsHasDownloadImpl() {
    Shared& s = shared();
    engine::Log::Info("OneThingsHasDownload  loadQuene.count:" + std::to_string(s.loadQuene.size()) +
                      "  downloadIndex:" + std::to_string(downloadIndex));
    MyLoadQuene item;
    bool found = false;
    if (downloadIndex >= 0 && static_cast<std::size_t>(downloadIndex) < s.loadQuene.size()) {
        // A copy, because the queue may change or be cleared before the callbacks below use the
        // item.
        item = s.loadQuene[static_cast<std::size_t>(downloadIndex)];
        found = true;
        OnItemSaved(item);
    }
    // Finished entries stay in the queue until the last one is done, so index and size keep
    // measuring the overall progress.
    ++downloadIndex;
    // Dropped before the next start, which stores its own routine here; doing it afterwards would
    // lose that handle.
    downloadRun_ = {};
    BegainDownLoadForIndexImpl();
    // Counts only while above zero, so it cannot go negative; going from 1 to 0 reports that the
    // last pending update is done.
    if (s.isHaveSthNeedUpdateCount > 0 && --s.isHaveSthNeedUpdateCount == 0) DownLoadManager::ActiveArrHasDownLoadOver = true;
    // The callbacks of the request that queued this package, not of the latest caller.
    if (found && item.callback) item.callback();
    else if (found && item.theWholeABHasDownLoadOver) item.theWholeABHasDownLoadOver(item.systemUIId);
    // Past the last entry the state goes back to idle, with index 0, so the next QueueItem starts
    // a new run from the front.
    if (static_cast<std::size_t>(downloadIndex) >= s.loadQuene.size()) {
        s.isBeganDownload = false;
        s.loadQuene.clear();
        downloadIndex = 0;
        ParkView();
    }
}

}  // namespace bingo

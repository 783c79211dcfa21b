// The keyed-download component of a progress view: one attempt at a time, bundle by bundle, resuming at
// the bundle that failed; a bundle path that is not a bundle is fetched as one plain file.
#include "hall/DownLoadManager.h"

#include "base/Paths.h"
#include "content/FloatSystemControl.h"
#include "content/LoadAssetBundle3.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "hall/ProgressViews.h"

#include <algorithm>

namespace bingo {

// Downloads a list of bundle paths one by one and shows their combined progress on its own view.
// StartDownload turns the paths into a queue, BegainDownLoadForIndex starts an Attempt coroutine
// for the item at downloadIndex, and its result leads either to OneThingsHasDownload, which
// advances, or to Failed, which stops. After the last item the key is stored, the callbacks run
// and the view is destroyed. The attempt number lets late reports of an earlier run be dropped.
// Retry hands a failed view back to DownLoadManager's lists.
std::optional<SingleDownloadQuene::BundlePath> SingleDownloadQuene::SplitBundlePath(const std::string& path) {
    if (!engine::SafePath::IsSafe(path)) return std::nullopt;
    const auto slash = path.rfind('/');
    // A path needs a folder, because the manifest name is taken from it.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    BundlePath out;
    out.folder = path.substr(0, slash);
    out.file = path.substr(slash + 1);
    const auto before = out.folder.rfind('/');
    // The manifest is named after the innermost folder: "A/B/c.abpack" gives folder "A/B",
    // manifest "B" and file "c.abpack"; "A/c.abpack" gives "A" for both folder and manifest.
    out.manifest = before == std::string::npos ? out.folder : out.folder.substr(before + 1);
    if (out.file.empty() || out.manifest.empty()) return std::nullopt;
    return out;
}

void SingleDownloadQuene::Start() {
    if (engine::Transform* bg = transform()->Find("progressBg")) {
        if (auto* button = bg->gameObject()->GetComponent<engine::Button>()) {
            engine::Ref<SingleDownloadQuene> self(this);
            button->onClick.AddListener([self] {
                if (auto* q = self.get()) q->Retry();
            });
        }
    }
}

// Only stores the model. Call it before StartDownload, which reads the records from here.
void SingleDownloadQuene::SetModel(const std::string& downloadKey, engine::Vector2 localPos,
                                   std::vector<std::string> localPathArr,
                                   std::optional<std::vector<nlohmann::ordered_json>> jObjectArr) {
    singleDownloadModel_ = {downloadKey, localPos, std::move(localPathArr), std::move(jObjectArr)};
}

// Rebuilds the queue but leaves downloadIndex alone, so a new start goes on at the item where the
// last one stopped, unless ResetForRetry has set it back to 0.
void SingleDownloadQuene::StartDownload(const std::string& systemKey_, const std::vector<std::string>& localPathArr,
                                        std::function<void()> end, std::function<void()> fail) {
    DownLoadEndCallBack = std::move(end);
    DownLoadFailCallBack = std::move(fail);
    systemKey = systemKey_;
    loadQuene.clear();
    const std::string base = ProgressViews::ResourceBaseUrl();
    engine::Ref<SingleDownloadQuene> self(this);
    for (std::size_t i = 0; i < localPathArr.size(); ++i) {
        const auto split = SplitBundlePath(localPathArr[i]);
        MyLoadQuene item;
        if (split) {
            item = MyLoadQuene(base + "/" + split->folder, split->manifest, split->file,
                               Paths::GetPersistentDataPathWithOutFile(split->folder),
                               [self] {
                                   if (auto* q = self.get()) q->OneThingsHasDownload();
                               },
                               false, 0, nullptr);
        } else {
            item.AssetName = localPathArr[i];  // refused at its turn: a failed item, never a stall
        }
        const auto& records = singleDownloadModel_.jObjectArr;
        // Records belong to paths by position. A missing or shorter list leaves the item without a
        // record, and nothing is saved for it later.
        if (records && i < records->size()) item.jobject = (*records)[i];
        loadQuene.push_back(std::move(item));
    }
    BegainDownLoadForIndex();
}

void SingleDownloadQuene::BegainDownLoadForIndex() {
    isBeganDownload = true;
    hasDowloadError = false;
    failedThisAttempt_ = false;
    if (downloadIndex < 0 || static_cast<std::size_t>(downloadIndex) >= loadQuene.size()) return;
    // Attempt takes its own copy of the item, so clearing the queue on completion does not pull it
    // away. Raising attempt_ makes reports of earlier attempts stale.
    run_ = StartRoutine(Attempt(loadQuene[static_cast<std::size_t>(downloadIndex)], ++attempt_));
}

// Fetches one item by one of three routes: an empty host fails at once, a bundle is loaded with
// its dependencies, and anything else is requested as a plain file. Each route only sets saved;
// the outcome is acted on at the bottom, after the wait.
engine::Routine SingleDownloadQuene::Attempt(MyLoadQuene item, int attempt) {
    engine::Ref<SingleDownloadQuene> self(this);
    const std::size_t count = loadQuene.size();
    const int index = downloadIndex;
    bool saved = false;
    if (item.AssetHost.empty()) {
        engine::Log::Error("SingleDownloadQuene: 不是有效的资源包路径: " + item.AssetName);
    } else if (item.IsBundle()) {
        // The callbacks are named before the co_await: GCC 12 destroys a lambda temporary in a co_await
        // operand twice, which here released self's life handle once more each attempt.
        LoadAssetBundle3::dlg_OnAssetBundleDownLoadOver onSaved = [&saved] { saved = true; };
        LoadAssetBundle3::dlg_downloadProgress onProgress =
            [self, attempt, count, index](float p, bool failed, const std::string&) {
                SingleDownloadQuene* q = self.get();
                if (!q || q->attempt_ != attempt) return;
                // Each item counts for 100 points. At index 1 of 4 with p = 50 the sum is 150, and
                // 150 / 400 gives 0.375, shown as "37.5%".
                q->filesTotalProgress = static_cast<float>(index) * 100.0f + p;
                q->totalPregress = q->filesTotalProgress / (static_cast<float>(count) * 100.0f);
                if (failed) {
                    q->Failed();
                } else if (q->lastTotalPregress <= q->totalPregress * 100.0f) {
                    // Only a value at or above the last one shown is drawn, so the bar does not
                    // run backwards: after 37.5 a report worth 30 changes nothing on the view. The
                    // last value is kept as a percentage, the total as a fraction, hence the
                    // factor 100.
                    ProgressViews::Set(q->progressText.get(), q->progressImg.get(),
                                       ProgressViews::Percent(q->totalPregress * 100.0f), q->totalPregress);
                    q->lastTotalPregress = q->totalPregress * 100.0f;
                }
                // Called through a local copy, so the observer may replace or clear the member
                // during its own call. It also receives failures and values that were not drawn.
                if (auto observer = q->dlg_downloadProgressDetegate) observer(q->totalPregress, failed);
            };
        co_await LoadAssetBundle3::Instance()->DownLoadAssetsWithDependencies2Local(
            item.AssetHost, item.AssetsMainfiestName, item.AssetName, item.SaveLocalPath, std::move(onSaved),
            std::move(onProgress));
    } else if (const auto file = engine::SafePath::Join(item.SaveLocalPath, item.AssetName)) {
        // Reached only when Join yields a path; otherwise no request is made, saved stays false
        // and the item counts as failed.
        auto request = engine::WebRequest::Download(item.AssetHost + "/" + item.AssetName, *file);
        request->Send();
        co_await request;
        saved = !request->isError();
    }
    SingleDownloadQuene* q = self.get();
    // During the wait the view may have gone or a newer attempt may have started; this result must
    // then leave the queue alone.
    if (!q || q->attempt_ != attempt) co_return;
    if (saved) {
        // Items built by StartDownload carry OneThingsHasDownload as their action; the direct call
        // serves an item without one.
        if (item.action) item.action();
        else q->OneThingsHasDownload();
    } else if (!q->failedThisAttempt_) {
        // A run that ended without its completion counts as one failure, reported or not.
        q->Failed();
    }
}

// Reached from the progress callback and from the end of Attempt. It keeps the queue and
// downloadIndex, and sets hasDowloadError, without which Retry ignores a tap.
void SingleDownloadQuene::Failed() {
    if (failedThisAttempt_) return;  // one failure an attempt, however many files failed
    failedThisAttempt_ = true;
    hasDowloadError = true;
    if (progressText) progressText->SetText(ProgressViews::kFailed);
    isBeganDownload = false;
    if (auto fail = DownLoadFailCallBack) fail();
}

void SingleDownloadQuene::OneThingsHasDownload() {
    engine::Log::Info("OneThingsHasDownload  loadQuene.count:" + std::to_string(loadQuene.size()) +
                      "  downloadIndex:" + std::to_string(downloadIndex));
    if (downloadIndex >= 0 && static_cast<std::size_t>(downloadIndex) < loadQuene.size()) {
        const auto& record = loadQuene[static_cast<std::size_t>(downloadIndex)].jobject;
        // The record is saved only now that its file has arrived, and before the index moves on,
        // because it is looked up at downloadIndex.
        if (!record.is_null()) FloatSystemControl::SaveJsonWithJobj(record);
    }
    ++downloadIndex;
    // With three items, finishing index 2 raises it to 3, which ends the queue; finishing index 1
    // starts item 2.
    if (static_cast<std::size_t>(downloadIndex) < loadQuene.size()) {
        BegainDownLoadForIndex();
        return;
    }
    isBeganDownload = false;
    loadQuene.clear();
    // Stored before the callbacks run, so they already find the key marked as done.
    if (!systemKey.empty()) engine::Prefs::SetInt(systemKey, 1);
    const std::string key = systemKey;
    if (auto end = DownLoadEnd) end(key);
    if (auto hub = DownLoadEndCallBack) hub();
    DownLoadManager::systemDownload_ProgressDic.erase(key);
    // Comes last, after the key's entry has left the dictionary, as this component goes with its
    // object.
    ProgressViews::DestroyIfAlive(gameObject());
}

// Detaches the view from its screen without stopping the run. DownLoadEnd and DownLoadFail are
// dropped, while DownLoadEndCallBack and DownLoadFailCallBack stay, so their receiver still learns
// the result.
void SingleDownloadQuene::BackToDefalutPos() {
    ProgressViews::Park(gameObject());
    ProgressViews::Set(progressText.get(), progressImg.get(), "0%", 0);
    DownLoadEnd = nullptr;
    DownLoadFail = nullptr;
}

void SingleDownloadQuene::ResetForRetry() {
    FailTime = 0;
    ProgressViews::Set(progressText.get(), progressImg.get(), ProgressViews::kWaiting, 0);
    downloadIndex = 0;
    // Must go back to 0 together with the index; otherwise the low percentages of the new run
    // would stay below the last one shown and not be drawn.
    lastTotalPregress = 0;
    totalPregress = 0;
}

void SingleDownloadQuene::Retry() {
    if (!hasDowloadError) return;
    ResetForRetry();
    auto& failed = DownLoadManager::downloadFailArr3;
    auto it = std::find_if(failed.begin(), failed.end(), [this](const auto& e) { return e.get() == this; });
    // Only a view in the failed list is queued again, so a second tap before the restart does not
    // add it twice.
    if (it == failed.end()) return;
    failed.erase(it);
    DownLoadManager::downloadArr3.emplace_back(this);
    // When another download is under way the view just waits in downloadArr3, showing "Waiting".
    if (!DownLoadManager::HasBeginDownLoadSth) {
        if (DownLoadManager* hub = DownLoadManager::Instance.get()) hub->DownLoadTheFirstOneForSingleQuene();
    }
}

}  // namespace bingo

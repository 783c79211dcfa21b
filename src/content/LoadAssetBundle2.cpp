// The restarting bundle downloader: manifest, dependencies, bundle and manifest file, one request at a time,
// the whole package again on the application object after a failure, at most twice.
#include "content/LoadAssetBundle2.h"

#include "config/csvquorvale_language_base.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Log.h"
#include "base/FileReplace.h"
#include "base/AppObject.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bingo {

namespace {

// Text id of the message put into loadShowTips when the downloader gives up.
constexpr int kTextDownloadFailed = 54015;

}  // namespace

LoadAssetBundle2* LoadAssetBundle2::Instance() {
    static LoadAssetBundle2 instance;
    return &instance;
}

// Resets the mirrors alone. Routines keep their working state in their own parameters and locals,
// so this does not stop one that is running.
void LoadAssetBundle2::ResetStatics() {
    Instance()->ResetMirrors();
}

// The parameters are taken by value because the routine is suspended between requests and may
// outlive the caller's arguments; a restart moves them on into the next run. The outcome is told
// through the callbacks, not by the end of the routine, since a restart continues in a separate
// one.
engine::Routine LoadAssetBundle2::DownLoadAssetsWithDependencies2Local(
    std::string AssetsHost, std::string AssetsMainfiestName, std::string AssetName, std::string saveLocalPath,
    dlg_OnAssetBundleDownLoadOver OnDownloadOver, dlg_downloadProgress downloadProgress, int downloadTimeWhenError,
    BundleHashLookup expectedHash, std::function<void()> OnGiveUp) {
    bool hasError = false;
    float runProgress = 0;
    progress = 0;
    mainfiestWWW.reset();
    // Captures downloadProgress by reference, so it must not be called once a restart has moved
    // that callback away.
    auto report = [this, &downloadProgress](float value, bool failed) {
        progress = value;
        if (downloadProgress) downloadProgress(value, failed, std::nullopt);
    };

    std::vector<std::string> entries;
    // With an empty manifest name there are no entries and no error, so the run goes straight to
    // OnDownloadOver without a request.
    if (!AssetsMainfiestName.empty()) {
        const std::string manifestUrl = AssetsHost + "/" + AssetsMainfiestName;
        std::string failure = bundledownload::RefusedManifest(AssetsMainfiestName);
        if (failure.empty()) {
            auto request = engine::WebRequest::Get(manifestUrl);
            request->Send();
            co_await request;
            failure = bundledownload::ManifestEntries(*request, expectedHash, manifestUrl, AssetsMainfiestName,
                                                      AssetName, entries);
        }
        if (!failure.empty()) {
            // The entry list is still empty after a manifest failure, so the loop below is skipped
            // and the run goes on to the restart decision.
            hasError = true;
            engine::Log::Warning("下载url :" + manifestUrl + "  error :" + failure);
        }
    }

    // Every entry counts here, the manifest file too.
    const float share = entries.empty() ? 0.0f : 100.0f / static_cast<float>(entries.size());
    // Counts from 1. With four entries share is 25: the second one at a request progress of 0.5
    // reports 25 * 1 + 0.5 * 25 = 37.5, and 50 when it is finished.
    int k = 1;
    for (const std::string& name : entries) {
        engine::Log::Info("需要更新：" + name);
        std::string failure;
        engine::WebRequestPtr request;
        // A refused name fails this entry without a request; the loop still tries the remaining
        // entries, though the run as a whole then counts as failed.
        if (const auto local = bundledownload::LocalFile(saveLocalPath, name); !local) {
            failure = "refused name " + name + ": " + bundledownload::RefusedName(name);
        } else {
            request = bundledownload::EntryDownload(AssetsHost + "/" + name, *local, expectedHash, name);
            request->Send();
            wwwAsset = request;
            const bool isBundle = MyLoadQuene::IsBundleName(name);
            // Polled every 0.2 seconds instead of awaiting the request, so that progress can be
            // reported during a long transfer. Entries that are not bundles report once, at their
            // end.
            while (!request->isDone()) {
                // The share of the finished entries plus this entry's part, so the value never falls back.
                if (isBundle) {
                    runProgress = share * static_cast<float>(k - 1) + request->progress() * share;
                    report(runProgress, false);
                }
                co_await engine::Seconds(0.2f);
            }
            failure = bundledownload::DownloadFailure(*request, name);
        }
        runProgress = share * static_cast<float>(k);
        if (!failure.empty()) {
            hasError = true;
            engine::Log::Warning("下载url :" + AssetsHost + "/" + name + "  error :" + failure);
        }
        report(runProgress, !failure.empty());
        ++k;
        // The request is null when the name was refused, hence the 0.
        engine::Log::Info(name + " 写入大小:" + std::to_string(request ? request->downloadedBytes() : 0));
        // The body went straight to its file; only the rename into place can still have failed.
        if (failure.empty() && request->fileError()) {
            hasError = true;
            engine::Log::Error("写入失败:" + name + "  " + request->error());
        } else if (failure.empty()) {
            engine::Log::Info(name + "成功保存到本地~");
        }
    }

    // Without OnDownloadOver the run ends here even after errors: no restart, no message and no
    // OnGiveUp.
    if (!OnDownloadOver) co_return;
    if (!hasError) {
        OnDownloadOver();
        co_return;
    }
    engine::Log::Info("下载失败:" + AssetsHost + "/" + AssetsMainfiestName + "  " + std::to_string(downloadTimeWhenError));
    // The count travels with the restarts: a call with 0 restarts with 1, and once it reaches
    // kMaxRestarts the run gives up. A restart fetches the manifest and the entries again from the
    // beginning.
    if (downloadTimeWhenError < kMaxRestarts) {
        if (auto* app = AppObject::Current.get()) {
            app->StartRoutine(DownLoadAssetsWithDependencies2Local(
                std::move(AssetsHost), std::move(AssetsMainfiestName), std::move(AssetName), std::move(saveLocalPath),
                std::move(OnDownloadOver), std::move(downloadProgress), downloadTimeWhenError + 1,
                std::move(expectedHash), std::move(OnGiveUp)));
            // Must leave at once, because the strings and callbacks of this run have been moved
            // into the next.
            co_return;
        }
        // Without the application object nothing would outlive the caller: give up now.
        engine::Log::Error("下载失败: 没有 GameManager, 不再重试:" + AssetsHost + "/" + AssetsMainfiestName);
    }
    engine::Log::Info("下载失败:" + AssetsHost + "/" + AssetsMainfiestName);
    if (auto* app = AppObject::Current.get()) {
        app->loadShowTips = csvquorvale_language_base::GetTextWithTextId(kTextDownloadFailed);
    }
    // Repeats the last value reached, marked as failed; it is 0 when the manifest itself could not
    // be used.
    report(runProgress, true);
    if (OnGiveUp) OnGiveUp();
}

// Writes the first length bytes of info to the entry's file. Unlike the routine above, it raises
// on a refused name or a bad length instead of logging.
void LoadAssetBundle2::SaveAsset2LocalFile(const std::string& path, const std::string& name, std::string_view info,
                                           std::int64_t length) {
    const auto file = bundledownload::LocalFile(path, name);
    if (!file) throw std::invalid_argument("refused name " + name + ": " + bundledownload::RefusedName(name));
    // The sign is tested first, since a negative length cast to unsigned would become a huge
    // number. For 10 bytes of info a length of 10 is accepted, 11 raises, and 0 writes an empty
    // file.
    if (length < 0 || static_cast<std::uint64_t>(length) > info.size()) {
        throw std::out_of_range("length " + std::to_string(length) + " past the " + std::to_string(info.size()) +
                                " bytes of " + name);
    }
    ReplaceFileContent(*file, info.substr(0, static_cast<std::size_t>(length)));
    engine::Log::Info(name + "成功保存到本地~");
}

}  // namespace bingo

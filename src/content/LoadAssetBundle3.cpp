// The no-restart bundle downloader: manifest, dependencies, bundle and manifest file, one request at a time.
#include "content/LoadAssetBundle3.h"

#include "config/csvquorvale_language_base.h"
#include "content/MyLoadQuene.h"
#include "engine/core/Log.h"
#include "services/sdk/SdkServices.h"
#include "base/FileReplace.h"
#include "base/AppObject.h"
#include "services/UPTraceApiHelper.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bingo {

namespace {

// The manifest step sets this text and the save step sets the one below. Both write errorStr, so
// when both happen in one run the later save failure is the text that shows.
constexpr int kTextDownloadFailed = 54015;
constexpr int kTextWriteFailed = 70223;

}  // namespace

LoadAssetBundle3* LoadAssetBundle3::Instance() {
    static LoadAssetBundle3 instance;
    return &instance;
}

// Clears only the mirrored state. The instance is a function static, so pointers already handed
// out by Instance() stay valid.
void LoadAssetBundle3::ResetStatics() {
    Instance()->ResetMirrors();
}

// The strings and callbacks are taken by value because the routine suspends and resumes frames
// later, when references to the caller's temporaries could dangle. An entry's failure only sets
// hasError and the loop goes on, so the outcome is decided once, after the last entry.
engine::Routine LoadAssetBundle3::DownLoadAssetsWithDependencies2Local(
    std::string AssetsHost, std::string AssetsMainfiestName, std::string AssetName, std::string saveLocalPath,
    dlg_OnAssetBundleDownLoadOver OnDownloadOver, dlg_downloadProgress downloadProgress,
    BundleHashLookup expectedHash) {
    bool hasError = false;
    std::string errorStr;
    float runProgress = 0;
    // These fields belong to the shared instance and not to the run, so what an earlier run left
    // in them is cleared before the first report.
    progress = 0;
    mainfiestWWW.reset();
    auto report = [this, &downloadProgress](float value, bool failed, const std::string& text) {
        progress = value;
        if (downloadProgress) downloadProgress(value, failed, text);
    };

    std::vector<std::string> entries;
    if (!AssetsMainfiestName.empty()) {
        const std::string manifestUrl = AssetsHost + "/" + AssetsMainfiestName;
        // An empty failure text means success throughout this routine. A refused manifest name
        // fills it here, so no request is made for that name.
        std::string failure = bundledownload::RefusedManifest(AssetsMainfiestName);
        if (failure.empty()) {
            auto request = engine::WebRequest::Get(manifestUrl);
            request->Send();
            co_await request;
            failure = bundledownload::ManifestEntries(*request, expectedHash, manifestUrl, AssetsMainfiestName,
                                                      AssetName, entries);
        }
        if (!failure.empty()) {
            hasError = true;
            errorStr = csvquorvale_language_base::GetTextWithTextId(kTextDownloadFailed);
            engine::Log::Error("196行 下载url :" + manifestUrl + "  error :" + failure);
            report(0, true, failure);
        }
    }

    const auto counted = std::count_if(entries.begin(), entries.end(),
                                       [](const std::string& name) { return MyLoadQuene::IsBundleName(name); });
    // Only names accepted by IsBundleName take a share of the 100 percent: 4 counted entries give
    // 25 each. With none counted the share is 0, which avoids a division by zero.
    const float share = counted > 0 ? 100.0f / static_cast<float>(counted) : 0.0f;
    // The 1-based number of the current counted entry. In a run of 4, the third one at half its
    // download reports 25 * 2 + 0.5 * 25 = 62.5.
    int k = 1;
    for (const std::string& name : entries) {
        engine::Log::Info("需要更新：" + name);
        const bool isCounted = MyLoadQuene::IsBundleName(name);
        std::string failure;
        engine::WebRequestPtr request;
        // A refused name gets no request at all, so request stays null for the rest of this pass.
        if (const auto local = bundledownload::LocalFile(saveLocalPath, name); !local) {
            failure = "refused name " + name + ": " + bundledownload::RefusedName(name);
        } else {
            request = bundledownload::EntryDownload(AssetsHost + "/" + name, *local, expectedHash, name);
            request->Send();
            wwwAsset = request;
            // Polled instead of awaited as the manifest is, so that progress can be reported about
            // every 0.2 seconds while the download runs.
            while (!request->isDone()) {
                // The share of the finished entries plus this entry's part, so the value never falls back.
                if (isCounted) report(share * static_cast<float>(k - 1) + request->progress() * share, false, "");
                co_await engine::Seconds(0.2f);
            }
            failure = bundledownload::DownloadFailure(*request, name);
        }
        // A finished entry takes its full share whether it was saved or failed, so the bar still
        // moves on. An uncounted entry repeats the previous value.
        if (isCounted) runProgress = share * static_cast<float>(k);
        if (!failure.empty()) {
            hasError = true;
            engine::Log::Error("171行 下载url :" + AssetsHost + "/" + name + "  error :" + failure);
            report(runProgress, true, failure);
        } else {
            report(runProgress, false, "");
        }
        if (isCounted) ++k;
        engine::Log::Info(name + " 写入大小:" + std::to_string(request ? request->downloadedBytes() : 0));
        // The body went straight to its file; only the rename into place can still have failed.
        if (failure.empty() && request->fileError()) {
            ReportSaveFailure(name, request->error());
            hasError = true;
            errorStr = csvquorvale_language_base::GetTextWithTextId(kTextWriteFailed);
            engine::Log::Info("195行 ErrorStr:" + errorStr);
        } else if (failure.empty()) {
            engine::Log::Info(name + "成功保存到本地~");
        }
    }

    if (!OnDownloadOver) co_return;
    if (!hasError) {
        OnDownloadOver();
        co_return;
    }
    engine::Log::Info("更新失败:" + AssetsHost + "/" + AssetsMainfiestName + "  多语言ErrorStr:" + errorStr);
    if (auto* app = AppObject::Current.get()) app->loadShowTips = errorStr;
}

bool LoadAssetBundle3::SaveAsset2LocalFile(const std::string& path, const std::string& name, std::string_view info,
                                           std::int64_t length) {
    // Refused names and bad lengths are thrown so that they end in the same handler as file-system
    // errors, which reports them and returns false.
    try {
        const auto file = bundledownload::LocalFile(path, name);
        if (!file) throw std::invalid_argument("refused name " + name + ": " + bundledownload::RefusedName(name));
        // The sign is tested first, so the cast only sees values it can hold. With 10 bytes of
        // data a length of 10 passes and 11 throws; a smaller length writes just the leading
        // bytes.
        if (length < 0 || static_cast<std::uint64_t>(length) > info.size()) {
            throw std::out_of_range("length " + std::to_string(length) + " past the " +
                                    std::to_string(info.size()) + " bytes of " + name);
        }
        ReplaceFileContent(*file, info.substr(0, static_cast<std::size_t>(length)));
        engine::Log::Info(name + "成功保存到本地~");
        return true;
    } catch (const std::exception& e) {
        ReportSaveFailure(name, e.what());
        return false;
    }
}

// Called both for a download whose file could not be completed and by SaveAsset2LocalFile. The
// location strings are fixed, so they do not tell which of the two failed.
void LoadAssetBundle3::ReportSaveFailure(const std::string& name, const std::string& what) {
    sdk::SdkServices::ProductAnalytics().Track(
        "UpdateError", {{"parameter_1", "File_LoadAssetBundle3_Fun_SaveAsset2LocalFile_Line_263"}, {"parameter_2", what}});
    engine::Log::Error("263行 e.ToString():" + what);
    UPTraceApiHelper::HotUpdate_Error("File_LoadAssetBundle3_Fun_SaveAsset2LocalFile_Line_276", name, what);
}

}  // namespace bingo

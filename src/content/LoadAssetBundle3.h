// The bundle downloader that never restarts: copies one bundle, every bundle it depends on and the package's
// manifest bundle from a package folder on the resource server into a local folder, reporting progress.
// Main thread only; a run is a frame-driven routine that the caller starts on a component of its own.
#pragma once

#include "engine/core/Engine.h"

#include "content/BundleDownloadCommon.h"
#include "engine/core/Routine.h"
#include "engine/web/WebRequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bingo {

class LoadAssetBundle3 : public BundleDownloadMirrors {
public:
    // The run saved every entry without error.
    using dlg_OnAssetBundleDownLoadOver = std::function<void()>;
    // (percent 0..100 of this package, error flag, "" on success or the failure's text).
    using dlg_downloadProgress = std::function<void(float progress, bool hasDowloadError, const std::string& error)>;

    // The one shared instance, created on first use and kept for the process.
    static LoadAssetBundle3* Instance();

    // The run, not yet started. Reads the manifest bundle AssetsHost + "/" + AssetsMainfiestName, then
    // fetches the dependencies of AssetName (last first), AssetName and the manifest bundle, one at a time,
    // and streams each straight into its file under saveLocalPath (WebRequest::Download). An empty manifest name completes at once without a request. A
    // name that could leave saveLocalPath, a failed request, or bytes that do not match expectedHash (when it
    // gives a hash for that entry) fail that entry: it is not written and the rest are still fetched.
    // OnDownloadOver only when every entry was saved; on a failure the loading status line gets the failure
    // text (text 54015 for the manifest, 70223 for a write, empty when only entries failed). Either callback
    // may be empty; without OnDownloadOver the end touches nothing.
    engine::Routine DownLoadAssetsWithDependencies2Local(std::string AssetsHost, std::string AssetsMainfiestName,
                                                         std::string AssetName, std::string saveLocalPath,
                                                         dlg_OnAssetBundleDownLoadOver OnDownloadOver,
                                                         dlg_downloadProgress downloadProgress,
                                                         BundleHashLookup expectedHash = {});

    // Writes length bytes of info as path + "/" + name through a temporary file and a rename, so an older file
    // stays whole until the new one is complete. False after any failure (refused name, length past the
    // data, file system), which is logged and reported to the analytics services.
    bool SaveAsset2LocalFile(const std::string& path, const std::string& name, std::string_view info,
                             std::int64_t length);

    // The analytics events and log line of a file that could not be saved.
    static void ReportSaveFailure(const std::string& name, const std::string& what);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(LoadAssetBundle3);

}  // namespace bingo

// The bundle downloader that restarts a failed package up to 2 more times: copies one bundle, every bundle it
// depends on and the package's manifest bundle into a local folder, reporting progress. Main thread only; a
// run is a frame-driven routine that the caller starts on a component of its own, while restarts run on the
// application object so that they outlive the caller's object.
#pragma once

#include "engine/core/Engine.h"

#include "content/BundleDownloadCommon.h"
#include "engine/core/Routine.h"
#include "engine/web/WebRequest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bingo {

class LoadAssetBundle2 : public BundleDownloadMirrors {
public:
    // The run saved every entry without error.
    using dlg_OnAssetBundleDownLoadOver = std::function<void()>;
    // (percent 0..100 of this package, error flag, error text: always none from this downloader).
    using dlg_downloadProgress =
        std::function<void(float progress, bool hasDowloadError, const std::optional<std::string>& error)>;

    // Restarts after the first run: a run with downloadTimeWhenError below this restarts on a failure.
    static constexpr int kMaxRestarts = 2;

    // The one shared instance, created on first use and kept for the process.
    static LoadAssetBundle2* Instance();

    // The run, not yet started; downloadTimeWhenError counts the restarts already made (callers pass 0).
    // Fetches like LoadAssetBundle3: the manifest bundle, then the dependencies of AssetName (last first),
    // AssetName and the manifest bundle, saving each under saveLocalPath; refused names, failed requests and
    // bytes that do not match expectedHash fail their entry. With OnDownloadOver given: called when every
    // entry was saved; after a failure a fresh run with downloadTimeWhenError + 1 starts on the application
    // object while downloadTimeWhenError is below 2; after that the status line gets text 54015, one
    // failure report follows and then OnGiveUp (when given): the package failed for good. Without OnDownloadOver the run ends without a restart or a status text.
    engine::Routine DownLoadAssetsWithDependencies2Local(std::string AssetsHost, std::string AssetsMainfiestName,
                                                         std::string AssetName, std::string saveLocalPath,
                                                         dlg_OnAssetBundleDownLoadOver OnDownloadOver,
                                                         dlg_downloadProgress downloadProgress,
                                                         int downloadTimeWhenError,
                                                         BundleHashLookup expectedHash = {},
                                                         std::function<void()> OnGiveUp = {});

    // Writes length bytes of info as path + "/" + name through a temporary file and a rename. Raises on a
    // refused name, a length past the data, or a file-system failure (std::exception); nothing is written
    // then and an older file stays whole.
    void SaveAsset2LocalFile(const std::string& path, const std::string& name, std::string_view info,
                             std::int64_t length);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(LoadAssetBundle2);

}  // namespace bingo

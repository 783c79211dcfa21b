// Built-in resources: assets loaded by path (without the file ending) from the shipped resources folder,
// "Resources" under the shipped-files folder, with the same loaders as bundles. Main thread only.
#pragma once

#include "engine/assets/Asset.h"

#include <string>

namespace engine {

class Resources {
public:
    // path like "effect/1003": the first file path + ending of a type that fits (type "" or "Object":
    // any registered type, in registration order). Loaded once and then served from a cache. Null with a
    // logged error for a missing file, a path leaving the folder, or data that does not decode.
    static AssetPtr Load(const std::string& path, const std::string& type = {});
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return AssetCast<T>(Load(path, T::kAssetType));
    }
    // Drops the cache (assets still held elsewhere stay usable).
    static void UnloadUnusedAssets();

    // The folder; default: Application::streamingAssetsPath() + "/Resources".
    static std::string root();
    static void SetRoot(std::string folder);
    static void ResetStatics();
};

}  // namespace engine

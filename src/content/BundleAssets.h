// Assets by bundle path for compiled code: the bundle registered under the path, else the bundle file of
// that path under the persistent data folder, loaded and registered. The script API's common asset loader
// may take its place through SetLoader, so that every asset goes through one loader. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/assets/Asset.h"

#include <functional>
#include <memory>
#include <string>

namespace bingo {

class BundleAssets {
public:
    // (bundle path, asset name, asset type or "" for any) -> the asset, or null after a logged reason.
    using Loader = std::function<engine::AssetPtr(const std::string& abPath, const std::string& assetName,
                                                  const std::string& type)>;

    // Null for a path that would leave the data folder, a missing or unreadable bundle, or a missing asset;
    // each logged.
    static engine::AssetPtr Load(const std::string& abPath, const std::string& assetName,
                                 const std::string& type = {});
    template <class T>
    static std::shared_ptr<T> Load(const std::string& abPath, const std::string& assetName) {
        return engine::AssetCast<T>(Load(abPath, assetName, T::kAssetType));
    }

    // The built-in way described above.
    static engine::AssetPtr LoadFromRegistryOrFile(const std::string& abPath, const std::string& assetName,
                                                   const std::string& type);

    static void SetLoader(Loader loader);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(BundleAssets);

}  // namespace bingo

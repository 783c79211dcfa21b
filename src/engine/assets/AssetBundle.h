// Asset bundles: a zip file (".abpack") holding "bundle.json" (name, ordered dependencies, assets by name
// and type) and the asset files. Assets are decoded on first load and then served from the bundle.
// Main thread only.
#pragma once

#include "engine/assets/Asset.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Null with a logged error when the file is missing, truncated, not a zip, has no valid "bundle.json",
    // or when a bundle of the same name is already loaded.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::string>& dependencies() const { return dependencies_; }
    bool isUnloaded() const { return unloaded_; }

    bool Contains(const std::string& assetName) const;
    std::vector<std::string> GetAllAssetNames() const;  // in bundle order, each name once

    // The asset of that name and type ("" or "Object": the first of that name). Null with a logged error
    // when the bundle has no such asset, its file is missing or does not decode, or the bundle is unloaded.
    AssetPtr LoadAsset(const std::string& assetName, const std::string& type = {});
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& assetName) {
        return AssetCast<T>(LoadAsset(assetName, T::kAssetType));
    }
    // Every asset of the type ("" for all) that loads, in bundle order.
    std::vector<AssetPtr> LoadAllAssets(const std::string& type = {});

    // Closes the bundle; its name can be loaded again. With unloadAllLoadedObjects every asset loaded
    // from it is released too (reads as unloaded, its data freed); without, loaded assets stay usable.
    void Unload(bool unloadAllLoadedObjects);

    static std::vector<std::string> GetAllLoadedAssetBundleNames();
    // The first loaded bundle (in load order) holding an asset of that name and type; null when none.
    static std::shared_ptr<AssetBundle> FindLoadedWith(const std::string& assetName, const std::string& type);
    static void UnloadAllAssetBundles(bool unloadAllObjects);
    static void ResetStatics();

    // Largest "bundle.json" accepted.
    static constexpr std::size_t kMaxDescriptionBytes = 16u << 20;

    struct Impl;
    explicit AssetBundle(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::vector<std::string> dependencies_;
    bool unloaded_ = false;

    static std::shared_ptr<AssetBundle> Open(std::unique_ptr<Impl> impl, const std::string& where);
};

using AssetBundlePtr = std::shared_ptr<AssetBundle>;

}  // namespace engine

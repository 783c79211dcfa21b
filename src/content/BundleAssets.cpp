// Assets by bundle path through the bundle registry.
#include "content/BundleAssets.h"

#include "content/ABManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"

#include <filesystem>

namespace bingo {

namespace {
// An asset request goes to an installed loader if there is one, otherwise to the bundle registry
// and, failing that, to the bundle file on disk. A bundle read from disk is registered, so later
// requests for its path skip the file. The loader sits in a function-local static, so it is
// constructed on first use, whatever the order in which other statics are set up.
BundleAssets::Loader& CurrentLoader() {
    static BundleAssets::Loader loader;
    return loader;
}
}  // namespace

engine::AssetPtr BundleAssets::Load(const std::string& abPath, const std::string& assetName, const std::string& type) {
    if (const auto& loader = CurrentLoader()) return loader(abPath, assetName, type);
    return LoadFromRegistryOrFile(abPath, assetName, type);
}

engine::AssetPtr BundleAssets::LoadFromRegistryOrFile(const std::string& abPath, const std::string& assetName,
                                                      const std::string& type) {
    engine::AssetBundlePtr bundle = ABManager::GetABWithPath(abPath);
    if (!bundle) {
        const auto file = engine::SafePath::Join(engine::Application::persistentDataPath(), abPath);
        if (!file) return nullptr;
        std::error_code ec;
        // With the error_code overload a file system error makes the test false instead of
        // throwing, and is treated like a missing file.
        if (!std::filesystem::is_regular_file(*file, ec)) {
            engine::Log::Error("ab包不存在: " + *file);
            return nullptr;
        }
        bundle = engine::AssetBundle::LoadFromFile(*file);
        if (!bundle) return nullptr;
        ABManager::SaveABWithPath(abPath, bundle);
    }
    engine::AssetPtr asset = bundle->LoadAsset(assetName, type);
    // The bundle stays registered even when the asset is absent, so asking for another asset does
    // not load it again.
    if (!asset) engine::Log::Error("ab包 " + abPath + " 中没有资源: " + assetName);
    return asset;
}

void BundleAssets::SetLoader(Loader loader) { CurrentLoader() = std::move(loader); }

// Assigning nullptr empties the function, and Load returns to the built-in way.
void BundleAssets::ResetStatics() { CurrentLoader() = nullptr; }

}  // namespace bingo

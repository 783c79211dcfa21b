// The manifest of a package's bundles: every bundle with its ordered dependencies, loaded from the
// package's manifest bundle as the asset "AssetBundleManifest".
#pragma once

#include "engine/assets/Asset.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

class AssetBundleManifest : public Asset {
public:
    static constexpr const char* kAssetType = "AssetBundleManifest";
    const char* TypeName() const override { return kAssetType; }

    // bundles: (bundle name, its direct dependencies in order), in manifest order.
    explicit AssetBundleManifest(std::vector<std::pair<std::string, std::vector<std::string>>> bundles = {})
        : bundles_(std::move(bundles)) {}

    std::vector<std::string> GetAllAssetBundles() const;
    // Direct dependencies in manifest order; empty for an unknown bundle.
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Every bundle that bundle needs, directly or not, each once: its direct dependencies in order, then
    // theirs, breadth first. A dependency cycle ends where it repeats; the bundle itself is never listed.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles_;
};

}  // namespace engine

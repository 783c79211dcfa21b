// Dependency walks of the bundle manifest.
#include "engine/assets/AssetBundleManifest.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

// Answers dependency questions by scanning the bundle list in order; the full walk asks for direct
// dependencies one bundle at a time.
std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const auto& [name, deps] : bundles_) out.push_back(name);
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    for (const auto& [name, deps] : bundles_) {
        if (name == bundle) return deps;
    }
    return {};
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen{bundle};
    std::vector<std::string> queue{bundle};
    // The queue grows during the loop, hence the index. If A needs B and C, and both need D, the
    // result is B, C, D: the second D is already in seen.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        for (const auto& dep : GetDirectDependencies(queue[i])) {
            if (!seen.insert(dep).second) continue;
            out.push_back(dep);
            queue.push_back(dep);
        }
    }
    return out;
}

}  // namespace engine

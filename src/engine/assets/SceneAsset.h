// Scene assets: a scene stored in a bundle as a list of root object trees (view-template documents),
//   {"roots": [{"name": "GameRoot", "children": [...]}, {"name": "Main Camera", ...}]}
// in a file ending ".scene.json", named after the file. While the bundle is loaded, SceneManager finds
// the scene by name (LoadScene, LoadSceneAsync) when no builder of that name is registered; building it
// creates the roots under the scene root with their own names. Main thread only.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneAsset : public Asset {
public:
    static constexpr const char* kAssetType = "Scene";
    const char* TypeName() const override { return kAssetType; }

    SceneAsset(nlohmann::json roots, std::function<AssetPtr(const std::string&, const std::string&)> loadAsset);

    // Creates every root object in order; a root that is not an object is skipped with a logged error.
    void Build() const;
    std::size_t rootCount() const { return roots_.size(); }

    // The builder of a scene of that name in a loaded bundle; null when no loaded bundle holds one.
    static std::function<void()> BuilderFor(std::string_view sceneName);

protected:
    void ReleaseContents() override {
        roots_ = nlohmann::json::array();
        loadAsset_ = nullptr;
    }

private:
    nlohmann::json roots_;
    std::function<AssetPtr(const std::string&, const std::string&)> loadAsset_;
};

struct AssetLoadContext;
// The "Scene" asset loader: the entry's file parsed as {"roots": [...]}; null (logged) when it is not.
AssetPtr LoadSceneAsset(const AssetLoadContext& ctx);

}  // namespace engine

// Scenes stored in bundles.
#include "engine/assets/SceneAsset.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/Log.h"

namespace engine {

// Turns a stored scene description into live objects in two stages. LoadSceneAsset checks the JSON
// and keeps its root list; later, the function from BuilderFor looks the scene up in its bundle
// and runs Build, which wraps each root in a temporary ViewTemplate and instantiates it.
SceneAsset::SceneAsset(nlohmann::json roots,
                       std::function<AssetPtr(const std::string&, const std::string&)> loadAsset)
    : roots_(std::move(roots)), loadAsset_(std::move(loadAsset)) {}

void SceneAsset::Build() const {
    for (const auto& root : roots_) {
        if (!root.is_object()) {
            Log::Error("Scene " + name() + ": a root that is not an object is skipped");
            continue;
        }
        ViewTemplate view(root, loadAsset_);
        view.SetName(root.value("name", std::string("GameObject")));
        // Instantiate appends "(Clone)", so a root "GameRoot" arrives as "GameRoot(Clone)" and
        // gets its plain name back here.
        if (GameObject* go = view.Instantiate(nullptr)) go->SetName(view.name());
    }
}

std::function<void()> SceneAsset::BuilderFor(std::string_view sceneName) {
    const std::string name(sceneName);
    AssetBundlePtr bundle = AssetBundle::FindLoadedWith(name, kAssetType);
    if (!bundle) return nullptr;
    // The returned function may run much later; a weak pointer keeps it from holding the bundle
    // alive meanwhile.
    std::weak_ptr<AssetBundle> weak = bundle;
    return [weak, name] {
        AssetBundlePtr b = weak.lock();
        if (!b || b->isUnloaded()) {
            Log::Error("Scene '" + name + "': its bundle was unloaded before the scene was built");
            return;
        }
        if (auto scene = b->LoadAsset<SceneAsset>(name)) scene->Build();
    };
}

AssetPtr LoadSceneAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    // With exceptions switched off, malformed text yields a discarded value, which the next check
    // must catch first.
    nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
        Log::Error("Scene " + ctx.name + ": not a scene description (an object with a \"roots\" list)");
        return nullptr;
    }
    auto scene = std::make_shared<SceneAsset>(std::move(doc["roots"]), ctx.loadAsset);
    scene->SetName(ctx.name);
    return scene;
}

}  // namespace engine

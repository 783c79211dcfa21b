// Resources folder look-up by path and type, with a cache.
#include "engine/assets/Resources.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

// Loads assets from a folder by path without file ending and shares them through one cache. Load
// tries the endings of the wanted type, or of a fixed list of types, and gives the first file that
// exists to that type's loader. Loaders read files through ReadUnderRoot and get other assets by
// calling back into Load, so those are cached too. Setting the root, unloading and the engine's
// reset hook all empty the cache.
struct State {
    std::string root;
    std::map<std::string, AssetPtr> cache;  // type + "|" + path
};

State& S() {
    // A static initialiser, so the hook is added once, on the first use of the state.
    static const bool kResetHook = (Engine::AddResetHook([] { Resources::ResetStatics(); }), true);
    (void)kResetHook;
    static State s;
    return s;
}

std::optional<std::string> ReadUnderRoot(const std::string& file) {
    auto full = SafePath::Join(Resources::root(), file);
    if (!full) return std::nullopt;
    std::ifstream in(*full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::string Resources::root() {
    return S().root.empty() ? Application::streamingAssetsPath() + "/Resources" : S().root;
}

void Resources::SetRoot(std::string folder) {
    // Cache keys do not include the root, so without the clear below old assets would answer for
    // the new folder.
    S().root = std::move(folder);
    S().cache.clear();
}

AssetPtr Resources::Load(const std::string& path, const std::string& type) {
    const bool anyType = type.empty() || type == "Object";
    // An empty type and "Object" share the key "|ui/coin", while "Sprite" uses "Sprite|ui/coin",
    // so the same file can be cached under both.
    const std::string key = (anyType ? std::string() : type) + "|" + path;
    if (auto it = S().cache.find(key); it != S().cache.end() && !it->second->isUnloaded()) return it->second;
    if (!SafePath::IsSafe(path)) {
        Log::Error("Resources.Load: refused path " + path + ": " + SafePath::Check(path));
        return nullptr;
    }
    std::vector<std::string> types;
    if (anyType) {
        // Order decides: for a path with only a ".png", Sprite is found before Texture2D.
        for (const auto& t : {"GameObject", "Sprite", "Texture2D", "TextAsset"}) types.emplace_back(t);
    } else {
        types.push_back(type);
    }
    std::error_code ec;
    for (const auto& t : types) {
        const AssetLoader* loader = AssetTypes::Find(t);
        if (loader == nullptr) continue;
        for (const auto& ext : AssetTypes::ExtensionsOf(t)) {
            const std::string file = path + ext;
            const std::string full = root() + "/" + file;
            if (!std::filesystem::is_regular_file(full, ec)) continue;
            const std::string name = std::filesystem::path(path).filename().string();
            nlohmann::json entry = {{"name", name}, {"type", t}, {"file", file}};
            // The context refers to the local entry, so a loader must not keep it beyond the call.
            AssetLoadContext ctx{entry, name, &ReadUnderRoot,
                                 [](const std::string& n, const std::string& ty) { return Resources::Load(n, ty); }};
            AssetPtr asset = (*loader)(ctx);
            if (!asset) {
                Log::Error("Resources.Load: " + file + " does not load");
                // The first existing file settles the search, and later endings are not tried. The
                // failure is not cached, so the next call loads again.
                return nullptr;
            }
            S().cache[key] = asset;
            return asset;
        }
    }
    Log::Error("Resources.Load: no resource " + path + (anyType ? "" : " of type " + type));
    return nullptr;
}

// Drops only the cache's references. An asset still held elsewhere lives on, but the next Load of
// its path makes a new one.
void Resources::UnloadUnusedAssets() { S().cache.clear(); }

void Resources::ResetStatics() {
    S().root.clear();
    S().cache.clear();
}

}  // namespace engine

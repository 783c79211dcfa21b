// The asset type registry and the built-in loaders (textures, sprites, text assets, view templates,
// manifests).
#include "engine/assets/AssetTypes.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/UiTemplateTypes.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

// Turns an entry or a file into an asset by way of one list that pairs a type name with file
// endings and a loader function. The list starts with the built-in types and grows through
// Register. Callers fetch a loader with Find and run it with a context whose callbacks reach the
// files and assets of the same source; a null result means the load failed. The look-ups by file
// ending go the other way, from a file name to the types it can hold, and list order sets the
// order of that answer.
struct TypeEntry {
    std::string type;
    std::vector<std::string> extensions;
    AssetLoader loader;
};

// LoadSprite also calls this with its own context when the entry names no texture, so that texture
// carries the sprite's name.
AssetPtr LoadTexture(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    auto texture = std::make_shared<Texture2D>();
    if (!texture->LoadImage(*bytes)) {
        Log::Error("Texture2D " + ctx.name + ": the image does not decode");
        return nullptr;
    }
    texture->SetName(ctx.name);
    return texture;
}

// Accepts exactly count numbers. Elements are written as they are checked, so false can leave out
// partly filled: [1, 2, "x", 4] stores 1 and 2 first. Callers must drop the array on false.
bool ReadFloats(const nlohmann::json& value, std::size_t count, float* out) {
    if (!value.is_array() || value.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

// A sprite cuts "rect" (default: the whole texture) out of its "texture" asset, or of its own "file".
AssetPtr LoadSprite(const AssetLoadContext& ctx) {
    std::shared_ptr<Texture2D> texture;
    // A "texture" that is not a string counts as absent, and the entry's own file is decoded
    // instead.
    if (auto it = ctx.entry.find("texture"); it != ctx.entry.end() && it->is_string()) {
        texture = AssetCast<Texture2D>(ctx.loadAsset(it->get<std::string>(), Texture2D::kAssetType));
        if (!texture) {
            Log::Error("Sprite " + ctx.name + ": texture " + it->get<std::string>() + " not found");
            return nullptr;
        }
    } else {
        texture = AssetCast<Texture2D>(LoadTexture(ctx));
        if (!texture) return nullptr;
    }
    TextureRect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    if (auto it = ctx.entry.find("rect"); it != ctx.entry.end()) {
        float r[4];
        if (!ReadFloats(*it, 4, r)) {
            Log::Error("Sprite " + ctx.name + ": \"rect\" is not [x, y, width, height]");
            return nullptr;
        }
        rect = {r[0], r[1], r[2], r[3]};
    }
    float pivot[2] = {0.5f, 0.5f};
    // A missing pivot keeps the centre (0.5, 0.5), but one of the wrong shape fails the whole
    // sprite.
    if (auto it = ctx.entry.find("pivot"); it != ctx.entry.end() && !ReadFloats(*it, 2, pivot)) {
        Log::Error("Sprite " + ctx.name + ": \"pivot\" is not [x, y]");
        return nullptr;
    }
    auto sprite = Sprite::Create(texture, rect, pivot[0], pivot[1]);
    if (sprite) sprite->SetName(ctx.name);
    return sprite;
}

AssetPtr LoadText(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    auto text = std::make_shared<TextAsset>(std::move(*bytes));
    text->SetName(ctx.name);
    return text;
}

// {"bundles": [{"name": "a.abpack", "dependencies": ["b.abpack"]}, ...]} from the entry or its file.
AssetPtr LoadManifest(const AssetLoadContext& ctx) {
    nlohmann::json doc;
    // An inline "manifest" wins over "file", which is then not read at all.
    if (auto it = ctx.entry.find("manifest"); it != ctx.entry.end()) {
        doc = *it;
    } else {
        auto bytes = ctx.ReadEntryFile();
        if (!bytes) return nullptr;
        std::string why;
        auto parsed = ParseJson(*bytes, &why);
        if (!parsed) {
            Log::Error("AssetBundleManifest " + ctx.name + ": " + why);
            return nullptr;
        }
        doc = std::move(*parsed);
    }
    // find is only asked of an object; for other values end() merely gives both branches the same
    // type, and the test below stops at is_object before using it.
    const auto bundles = doc.is_object() ? doc.find("bundles") : doc.end();
    if (!doc.is_object() || bundles == doc.end() || !bundles->is_array()) {
        Log::Error("AssetBundleManifest " + ctx.name + ": no \"bundles\" list");
        return nullptr;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> list;
    for (const auto& b : *bundles) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            Log::Error("AssetBundleManifest " + ctx.name + ": a bundle without a name");
            return nullptr;
        }
        std::vector<std::string> deps;
        // No "dependencies" means an empty list, and a value that is not a list fails the whole
        // manifest. Items in the list that are not strings are dropped.
        if (auto d = b.find("dependencies"); d != b.end()) {
            if (!d->is_array()) return nullptr;
            for (const auto& dep : *d) {
                if (dep.is_string()) deps.push_back(dep.get<std::string>());
            }
        }
        list.emplace_back(b["name"].get<std::string>(), std::move(deps));
    }
    auto manifest = std::make_shared<AssetBundleManifest>(std::move(list));
    manifest->SetName(ctx.name);
    return manifest;
}

// The list is built on first call, so a static in another .cpp file can register a type during
// start-up whatever the initialisation order. The built-ins are always in place first, so a later
// registration under one of their names is ignored.
std::vector<TypeEntry>& Types() {
    static std::vector<TypeEntry> types = [] {
        std::vector<TypeEntry> t;
        t.push_back({Texture2D::kAssetType, {".png", ".jpg", ".jpeg"}, &LoadTexture});
        // Shares its endings with Texture2D, so "coin.png" yields both types, Texture2D first.
        t.push_back({Sprite::kAssetType, {".png", ".jpg", ".jpeg"}, &LoadSprite});
        t.push_back({TextAsset::kAssetType, {".txt", ".bytes", ".csv", ".lua", ".xml", ".json"}, &LoadText});
        t.push_back({ViewTemplate::kAssetType, {".view.json"}, &LoadViewTemplateAsset});
        t.push_back({AssetBundleManifest::kAssetType, {".manifest.json"}, &LoadManifest});
        t.push_back({SceneAsset::kAssetType, {".scene.json"}, &LoadSceneAsset});
        return t;
    }();
    return types;
}

// Compares backwards from the last character, ignoring case. The size test must come first, or the
// walk could run past the start of s. The casts are needed because tolower is undefined for
// negative char values.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && std::equal(end.rbegin(), end.rend(), s.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

std::optional<std::string> AssetLoadContext::ReadEntryFile() const {
    auto it = entry.find("file");
    if (it == entry.end() || !it->is_string()) {
        Log::Error("asset " + name + ": no \"file\"");
        return std::nullopt;
    }
    auto bytes = readFile(it->get<std::string>());
    if (!bytes) Log::Error("asset " + name + ": file " + it->get<std::string>() + " is missing");
    return bytes;
}

bool AssetTypes::Register(const std::string& type, std::vector<std::string> extensions, AssetLoader loader) {
    auto& types = Types();
    if (std::any_of(types.begin(), types.end(), [&](const TypeEntry& e) { return e.type == type; })) {
        Log::Warning("AssetTypes: " + type + " is already registered");
        return true;
    }
    types.push_back({type, std::move(extensions), std::move(loader)});
    return true;
}

// The pointer leads into the registry's vector, so use it before anything registers another type,
// which may move the entries.
const AssetLoader* AssetTypes::Find(const std::string& type) {
    RegisterUiTemplateTypes();
    for (const auto& e : Types()) {
        if (e.type == type) return &e.loader;
    }
    return nullptr;
}

std::string AssetTypes::ExtensionOf(const std::string& fileName) {
    RegisterUiTemplateTypes();
    std::string best;
    for (const auto& e : Types()) {
        for (const auto& ext : e.extensions) {
            // The longest ending wins: "shop.view.json" matches both ".json" and ".view.json" and
            // gives the latter. The result has the registered spelling, so "A.PNG" gives ".png".
            if (ext.size() > best.size() && EndsWith(fileName, ext)) best = ext;
        }
    }
    return best;
}

// Only types that list the longest ending itself are returned, so "shop.view.json" is not also
// offered as a TextAsset through ".json". A file with no registered ending gives an empty list.
std::vector<std::string> AssetTypes::TypesForFile(const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    std::vector<std::string> out;
    if (ext.empty()) return out;
    for (const auto& e : Types()) {
        if (std::find(e.extensions.begin(), e.extensions.end(), ext) != e.extensions.end()) out.push_back(e.type);
    }
    return out;
}

const std::vector<std::string>& AssetTypes::ExtensionsOf(const std::string& type) {
    RegisterUiTemplateTypes();
    // Static, so that the reference returned for an unknown type stays valid after the call.
    static const std::vector<std::string> none;
    for (const auto& e : Types()) {
        if (e.type == type) return e.extensions;
    }
    return none;
}

}  // namespace engine

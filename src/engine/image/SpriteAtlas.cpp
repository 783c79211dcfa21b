// Sprite atlases: the loader of atlas files and the sprites' texture coordinates.
#include "engine/image/SpriteAtlas.h"

#include "engine/assets/AssetTypes.h"
#include "engine/core/Log.h"
#include "engine/ui/Material.h"

#include <algorithm>

namespace engine {

// Turns an atlas file into named sprites sharing one texture, and computes a sprite's texture
// coordinates. The static registration at the end hands LoadSpriteAtlas to the asset system, which
// reaches it by type and file suffix. A bad document or texture fails the whole atlas, while a bad
// sprite entry only loses that sprite.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    const auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

void SpriteAtlas::Add(const std::string& name, std::shared_ptr<Sprite> sprite) {
    // Null is ignored; a name already present gets the new sprite.
    if (sprite) sprites_[name] = std::move(sprite);
}

Vector4 GetOuterUV(const Sprite& sprite) {
    const auto& t = sprite.texture();
    // Guards the divisions below.
    if (!t || t->width() <= 0 || t->height() <= 0) return {};
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    const TextureRect& r = sprite.rect();
    // A rectangle at (64, 0) of 64x32 in a 256x128 texture gives 0.25, 0, 0.5, 0.25.
    return {r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
}

namespace {

AssetPtr LoadSpriteAtlas(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    // With exceptions off, malformed JSON yields a discarded value, which then fails is_object.
    const nlohmann::json doc = nlohmann::json::parse(*bytes, nullptr, false);
    if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string() || !doc.contains("sprites") ||
        !doc["sprites"].is_object()) {
        Log::Error("SpriteAtlas " + ctx.name + ": needs a \"texture\" name and a \"sprites\" object");
        return nullptr;
    }
    auto texture = AssetCast<Texture2D>(ctx.loadAsset(doc["texture"].get<std::string>(), Texture2D::kAssetType));
    if (!texture) {
        Log::Error("SpriteAtlas " + ctx.name + ": texture " + doc["texture"].get<std::string>() + " not found");
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->SetName(ctx.name);
    for (const auto& [name, rect] : doc["sprites"].items()) {
        const bool fits = rect.is_array() && rect.size() == 4 &&
                          std::all_of(rect.begin(), rect.end(), [](const nlohmann::json& v) { return v.is_number(); });
        if (!fits) {
            Log::Error("SpriteAtlas " + ctx.name + ": sprite " + name + " is not [x, y, width, height]");
            continue;
        }
        auto sprite = Sprite::Create(texture, {rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(),
                                               rect[3].get<float>()});
        if (!sprite) continue;  // logged by Create
        // Replaces the texture's name, which Create had given it.
        sprite->SetName(name);
        atlas->Add(name, std::move(sprite));
    }
    return atlas;
}

}  // namespace

// Initialised for its side effect: the loader is registered during static initialisation.
[[maybe_unused]] const bool kSpriteAtlasType =
    AssetTypes::Register(SpriteAtlas::kAssetType, {".spriteatlas.json"}, &LoadSpriteAtlas);

}  // namespace engine

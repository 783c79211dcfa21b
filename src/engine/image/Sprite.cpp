// Sprite creation with its rectangle checked against the texture.
#include "engine/image/Sprite.h"

#include "engine/core/Log.h"

namespace engine {

// Builds a sprite from a texture and a rectangle, returning null with a logged error if either is
// unusable.
std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, TextureRect rect, float pivotX,
                                       float pivotY, float pixelsPerUnit) {
    if (!texture) {
        Log::Error("Sprite.Create: no texture");
        return nullptr;
    }
    // Phrased as a negated "all good" test so that NaN fails too. Touching the edge is fine: x 192
    // with width 64 fits a texture 256 wide.
    if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
          rect.x + rect.width <= static_cast<float>(texture->width()) &&
          rect.y + rect.height <= static_cast<float>(texture->height()))) {
        Log::Error("Sprite.Create: rectangle outside the texture " + texture->name());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->SetName(texture->name());
    sprite->texture_ = std::move(texture);
    sprite->rect_ = rect;
    sprite->pivotX_ = pivotX;
    sprite->pivotY_ = pivotY;
    // Zero, negative and NaN values fall back to 100.
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return sprite;
}

}  // namespace engine

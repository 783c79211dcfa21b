// A sprite: a rectangle of a texture with a pivot, as images and buttons show it.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/image/Texture2D.h"

#include <memory>

namespace engine {

// A rectangle in texture pixels; y counts from the bottom of the texture.
struct TextureRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const TextureRect&, const TextureRect&) = default;
};

class Sprite : public Asset {
public:
    static constexpr const char* kAssetType = "Sprite";
    const char* TypeName() const override { return kAssetType; }

    // A sprite of rect of texture, pivot normalised to the rect (0.5, 0.5 is its centre). Null, with a
    // logged error, when texture is null or rect does not lie inside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, TextureRect rect,
                                          float pivotX = 0.5f, float pivotY = 0.5f,
                                          float pixelsPerUnit = 100.0f);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const TextureRect& rect() const { return rect_; }
    float pivotX() const { return pivotX_; }  // normalised
    float pivotY() const { return pivotY_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Native size in pixels (rect width and height), used by "set native size".
    float width() const { return rect_.width; }
    float height() const { return rect_.height; }

protected:
    void ReleaseContents() override { texture_.reset(); }

private:
    std::shared_ptr<Texture2D> texture_;
    TextureRect rect_;
    float pivotX_ = 0.5f, pivotY_ = 0.5f, pixelsPerUnit_ = 100.0f;
};

}  // namespace engine

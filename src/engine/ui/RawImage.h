// engine::RawImage: a graphic that shows a texture (or a part of it, the uv rectangle) without a sprite.
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace engine {

class Texture2D;

class RawImage : public Cloneable<RawImage, Graphic> {
public:
    RawImage() = default;
    RawImage(const RawImage&) = default;

    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    // The texture's pixel size times the uv rectangle; nothing without a texture.
    void SetNativeSize() override;
    void Dump(std::ostream& out) const override;
};

}  // namespace engine

// engine::RenderTexture: a texture that a camera draws into. Headless, it is a sized texture of its own
// asset type (".rendertexture.json": {"width": 256, "height": 256}), shown by raw images like any texture.
#pragma once

#include "engine/image/Texture2D.h"

namespace engine {

class RenderTexture : public Texture2D {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height) : Texture2D(width, height) {}

    static constexpr const char* kAssetType = "RenderTexture";
    const char* TypeName() const override { return kAssetType; }
};

}  // namespace engine

// A sprite atlas: named sprites cut from one texture. Stored as "<name>.spriteatlas.json":
//   {"texture": "emoji", "sprites": {"smile": [x, y, width, height], ...}}
// "texture" names a texture of the same bundle or resources folder, rectangles are texture pixels with y
// from the bottom. A sprite whose rectangle leaves the texture is skipped with an error. Main thread only.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/image/Sprite.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

struct Vector4;

class SpriteAtlas : public Asset {
public:
    static constexpr const char* kAssetType = "SpriteAtlas";
    const char* TypeName() const override { return kAssetType; }

    // The sprite of that name, or null.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    void Add(const std::string& name, std::shared_ptr<Sprite> sprite);

protected:
    void ReleaseContents() override { sprites_.clear(); }

private:
    std::map<std::string, std::shared_ptr<Sprite>> sprites_;
};

// The sprite's rectangle in its texture's coordinates (0..1): uMin, vMin, uMax, vMax; zeros without one.
Vector4 GetOuterUV(const Sprite& sprite);

}  // namespace engine

// engine::Image: a graphic that shows a sprite, simple, sliced, tiled or filled (fill amount 0..1).
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <memory>

namespace engine {

class Sprite;

// A layout element of priority 0: a simple or filled image prefers its sprite's pixel size.
class Image : public Cloneable<Image, Graphic>, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Image() = default;
    Image(const Image&) = default;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    // Shown instead of the sprite while set.
    const std::shared_ptr<Sprite>& overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite) { overrideSprite_ = std::move(sprite); }

    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool fillCenter = true;
    bool preserveAspect = false;
    float alphaHitTestMinimumThreshold = 0.0f;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1; not-a-number counts as 0

    float minWidth() const override { return 0; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

    // The sprite's pixel size; nothing without a sprite.
    void SetNativeSize() override;
    void Dump(std::ostream& out) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> overrideSprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine

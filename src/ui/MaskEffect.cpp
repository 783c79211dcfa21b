// MaskEffect: the strip's width becomes the screen width; its height stays.
#include "ui/MaskEffect.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/platform/Device.h"
#include "engine/ui/RectTransform.h"

namespace bingo {

void MaskEffect::Awake() {
    auto* rt = dynamic_cast<engine::RectTransform*>(transform());
    if (!rt) return;
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                  static_cast<float>(engine::Device::screenWidth()));
}

[[maybe_unused]] const bool kMaskEffectType = engine::ComponentTypes::Define<MaskEffect>("MaskEffect", nullptr);

}  // namespace bingo

// Guide: the circular spotlight of the persistent tutorial canvas's dim layer. Each time the layer is shown
// it frames `target` (set through GuideCanvasControl.SetTarget): "_Center" in screen pixels from the
// screen's centre and "_Silder" easing from the farthest canvas corner down to the radius of the first
// target it framed. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Material.h"

#include <array>
#include <memory>

namespace engine {
class Canvas;
}

namespace bingo {

class Guide : public engine::Cloneable<Guide> {
public:
    static constexpr float kSmoothTime = 0.3f;
    static constexpr float kReferenceWidth = 1280.0f;

    engine::Ref<engine::GameObject> target;
    engine::Vector4 center{};
    std::shared_ptr<engine::Material> material;
    float diameter = 0;
    float current = 0;
    float screenW = 0;
    float screenH = 0;
    float widScale = 1;
    std::array<engine::Vector3, 4> corners{};
    float yVelocity = 0;

    engine::Vector2 WordToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    // Without a canvas "Canvas" or a target with a rectangle: a warning, and the spotlight stays as it is.
    void OnEnable() override;
    void Update() override;
};

}  // namespace bingo

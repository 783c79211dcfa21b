// CircleGuidanceController: a circular hole in a tutorial's dark layer around a target image. It feeds
// the layer image's own material: "_Center" (canvas coordinates) and "_Slider" (radius), easing the hole
// from the farthest canvas corner down to the target. Main thread only.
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
class Image;
}  // namespace engine

namespace bingo {

class GuidanceEventPenetrate;

class CircleGuidanceController : public engine::Cloneable<CircleGuidanceController> {
public:
    engine::Ref<engine::Image> Target;
    std::array<engine::Vector3, 4> _corners{};
    engine::Vector4 _center{};
    float _radius = 0;
    std::shared_ptr<engine::Material> _material;
    float _currentRadius = 0;
    float _shrinkTime = 0.125f;
    engine::Ref<GuidanceEventPenetrate> _eventPenetrate;
    float offset_value = 0;
    float _shrinkVelocity = 0;

    // Frames target with a circle of half its diagonal plus the offset. Without a canvas "Canvas" or a
    // target: a warning, and the mask stays as it is.
    void SetInfo(engine::Image* target, float _offset_value);
    void Init();
    engine::Vector2 WorldToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Update() override;
};

}  // namespace bingo

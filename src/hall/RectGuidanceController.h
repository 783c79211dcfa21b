// RectGuidanceController: a rectangular hole in a tutorial's dark layer around a target image. It feeds
// the layer image's own material: "_Center" (canvas coordinates), "_SliderX" and "_SliderY" (half
// extents), easing each from the canvas corners down to the target. Main thread only.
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

class RectGuidanceController : public engine::Cloneable<RectGuidanceController> {
public:
    engine::Ref<engine::Image> Target;
    std::array<engine::Vector3, 4> _corners{};
    engine::Vector4 _center{};
    float _targetOffsetX = 0;
    float _targetOffsetY = 0;
    std::shared_ptr<engine::Material> _material;
    float _currentOffsetX = 0;
    float _currentOffsetY = 0;
    float _shrinkTime = 0.125f;
    engine::Ref<GuidanceEventPenetrate> _eventPenetrate;
    float _shrinkVelocityX = 0;
    float _shrinkVelocityY = 0;

    // Frames target with its half width plus offsetX and half height plus offsetY. Without a canvas
    // "Canvas" or a target: the analytics event "Bug_RectGuidanceController_SetInfo" and a warning; the
    // mask stays as it is.
    void SetInfo(engine::Image* target, float offsetX, float offsetY);
    engine::Vector2 WorldToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Update() override;

private:
    void ReportSetInfoFailure(const engine::Image* target, const engine::Canvas* canvas) const;
};

}  // namespace bingo

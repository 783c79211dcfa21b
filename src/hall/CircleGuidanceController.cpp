// The circular tutorial mask.
#include "hall/CircleGuidanceController.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "hall/GuidanceEventPenetrate.h"

#include <algorithm>
#include <limits>

namespace bingo {
namespace {

// Narrows a round hole in a dark layer onto a target image. SetInfo stores the target and offset
// and hands over to Init, which measures both in canvas coordinates and writes the centre and
// starting radius to the material. Update then eases _currentRadius towards _radius frame by
// frame, and does nothing until Init has found a material. The two radii are the state they share.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<CircleGuidanceController>(
    "CircleGuidanceController", [](auto& t) {
        t.template Reference<engine::Image>("Target", &CircleGuidanceController::Target);
        t.template Member<float>("_shrinkTime", &CircleGuidanceController::_shrinkTime);
        t.template Member<float>("offset_value", &CircleGuidanceController::offset_value);
    });

}  // namespace

void CircleGuidanceController::SetInfo(engine::Image* target, float _offset_value) {
    Target = target;
    _eventPenetrate = GetComponent<GuidanceEventPenetrate>();
    if (_eventPenetrate) _eventPenetrate->SetTargetImage(target);
    // Must be stored before Init, which adds it to the radius.
    offset_value = _offset_value;
    Init();
}

void CircleGuidanceController::Init() {
    engine::Canvas* canvas = FindGuidanceCanvas();
    engine::Image* target = Target.get();
    if (!canvas || !target || !target->rectTransform()) {
        engine::Log::Warning("CircleGuidanceController " + name() + ": " + (canvas ? "no target" : "no Canvas") +
                             ", the mask is left as it is");
        return;
    }
    _corners = target->rectTransform()->GetWorldCorners();
    // Corners 0 and 2 lie diagonally opposite. A target 60 by 80 on the canvas has a diagonal of
    // 100, so with an offset of 10 the radius is 50 + 10 = 60.
    _radius = engine::Vector2::Distance(WorldToCanvasPos(canvas, _corners[0]), WorldToCanvasPos(canvas, _corners[2])) *
                  0.5f +
              offset_value;
    const engine::Vector2 center = WorldToCanvasPos(canvas, GuidanceCornersCenter(_corners));
    if (auto* image = GetComponent<engine::Image>()) _material = image->InstanceMaterial();
    if (!_material) return;
    _material->SetVector("_Center", {center.x, center.y, 0, 0});
    if (engine::RectTransform* rt = canvas->rectTransform()) {
        // The farthest canvas corner gives a start that uncovers the whole canvas. The maximum
        // also takes in the present _currentRadius, so a repeated Init does not start below it.
        for (const engine::Vector3& corner : rt->GetWorldCorners()) {
            _currentRadius =
                std::max(_currentRadius, engine::Vector2::Distance(WorldToCanvasPos(canvas, corner), center));
        }
    }
    _material->SetFloat("_Slider", _currentRadius);
}

engine::Vector2 CircleGuidanceController::WorldToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const {
    return GuidanceWorldToCanvas(canvas, world);
}

void CircleGuidanceController::Update() {
    if (!_material) return;
    const float next = engine::SmoothDamp(_currentRadius, _radius, _shrinkVelocity, _shrinkTime,
                                          std::numeric_limits<float>::infinity(), engine::Time::deltaTime());
    // A negligible change skips the material write, so a hole that has settled costs no further
    // updates.
    if (engine::ApproximatelyRelative(next, _currentRadius)) return;
    _currentRadius = next;
    _material->SetFloat("_Slider", _currentRadius);
}

void CircleGuidanceController::RemapReferences(const engine::CloneMap& map) {
    Target = map.Map(Target);
    _eventPenetrate = map.Map(_eventPenetrate);
    _material = nullptr;  // the copy's image gets its own
}

}  // namespace bingo

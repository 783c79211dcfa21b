// The rectangular tutorial mask.
#include "hall/RectGuidanceController.h"

#include "base/Player.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "hall/GuidanceEventPenetrate.h"
#include "services/sdk/SdkServices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace bingo {
namespace {

// Closes a tutorial mask onto a target image. SetInfo measures target and canvas in canvas
// coordinates, stores the goal half extents, and gives the material its centre and wide starting
// extents. Update then eases each axis towards its goal, a little each frame. The material links
// the two steps: until SetInfo has obtained one, Update does nothing. The constant here exists for
// its initialiser, which registers the type and two of its fields.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<RectGuidanceController>(
    "RectGuidanceController", [](auto& t) {
        t.template Reference<engine::Image>("Target", &RectGuidanceController::Target);
        t.template Member<float>("_shrinkTime", &RectGuidanceController::_shrinkTime);
    });

// One smoothing step; true when the value moved.
bool Ease(float& current, float target, float& velocity, float smoothTime) {
    // SmoothDamp reads and rewrites velocity, which must survive from frame to frame; hence each
    // axis keeps its own velocity field.
    const float next = engine::SmoothDamp(current, target, velocity, smoothTime,
                                          std::numeric_limits<float>::infinity(), engine::Time::deltaTime());
    // A negligible step leaves current as it is, so a settled axis causes no more material writes.
    // The value ends close to the target and is not set equal to it.
    if (engine::ApproximatelyRelative(next, current)) return false;
    current = next;
    return true;
}

}  // namespace

void RectGuidanceController::SetInfo(engine::Image* target, float offsetX, float offsetY) {
    // Target and the event component are updated before the checks below, so they take the new
    // target even when the mask cannot follow it.
    Target = target;
    _eventPenetrate = GetComponent<GuidanceEventPenetrate>();
    if (_eventPenetrate) _eventPenetrate->SetTargetImage(target);
    engine::Canvas* canvas = FindGuidanceCanvas();
    if (!canvas || !target || !target->rectTransform()) {
        engine::Log::Warning("RectGuidanceController " + name() + ": " + (canvas ? "no target" : "no Canvas") +
                             ", the mask is left as it is");
        ReportSetInfoFailure(target, canvas);
        return;
    }
    _corners = target->rectTransform()->GetWorldCorners();
    const engine::Vector2 c0 = WorldToCanvasPos(canvas, _corners[0]);
    // Corners 0 and 3 span the width, 0 and 1 the height. Distances are used instead of coordinate
    // differences, so a rotated target still gives its side lengths. A width of 200 with offsetX
    // 10 gives 200 * 0.5 + 10 = 110.
    _targetOffsetX = engine::Vector2::Distance(c0, WorldToCanvasPos(canvas, _corners[3])) * 0.5f + offsetX;
    _targetOffsetY = engine::Vector2::Distance(c0, WorldToCanvasPos(canvas, _corners[1])) * 0.5f + offsetY;
    const engine::Vector2 center = WorldToCanvasPos(canvas, GuidanceCornersCenter(_corners));
    if (auto* image = GetComponent<engine::Image>()) _material = image->InstanceMaterial();
    if (!_material) return;
    _material->SetVector("_Center", {center.x, center.y, 0, 0});
    if (engine::RectTransform* rt = canvas->rectTransform()) {
        const auto corners = rt->GetWorldCorners();
        for (int i = 0; i < 4; ++i) {
            const engine::Vector2 p = WorldToCanvasPos(canvas, corners[i]);
            const float d = engine::Vector2::Distance(p, center);
            // Opposite corners feed the same axis, and the larger distance wins. For a canvas of
            // 800 by 600 around (0, 0) and a centre of (100, 0), corner 0 at (-400, -300) is about
            // 583 away and corner 2 at (400, 300) about 424, so X starts at 583 unless it was
            // already larger.
            if (i == 0 || i == 2) _currentOffsetX = std::max(_currentOffsetX, d);
            else _currentOffsetY = std::max(_currentOffsetY, d);
        }
    }
    _material->SetFloat("_SliderX", _currentOffsetX);
    _material->SetFloat("_SliderY", _currentOffsetY);
}

void RectGuidanceController::ReportSetInfoFailure(const engine::Image* target, const engine::Canvas* canvas) const {
    // Built fresh each time: every property is this call's own.
    nlohmann::ordered_json properties;
    properties["UserId"] = Player::pid;
    properties["ClubId"] = Player::ClubId;
    // "nil" marks a missing object. Both names can be real ones when the target only lacks its
    // rect transform.
    properties["target"] = target ? target->name() : "nil";
    properties["PlayerAtScene"] = PlayerCurrentSceneName(Player::currentScene);
    properties["this_Obj"] = name();
    properties["canvas_Obj"] = canvas ? canvas->name() : "nil";
    sdk::SdkServices::ProductAnalytics().Track("Bug_RectGuidanceController_SetInfo", properties);
}

engine::Vector2 RectGuidanceController::WorldToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const {
    return GuidanceWorldToCanvas(canvas, world);
}

void RectGuidanceController::Update() {
    if (!_material) return;
    if (Ease(_currentOffsetX, _targetOffsetX, _shrinkVelocityX, _shrinkTime))
        _material->SetFloat("_SliderX", _currentOffsetX);
    if (Ease(_currentOffsetY, _targetOffsetY, _shrinkVelocityY, _shrinkTime))
        _material->SetFloat("_SliderY", _currentOffsetY);
}

void RectGuidanceController::RemapReferences(const engine::CloneMap& map) {
    Target = map.Map(Target);
    _eventPenetrate = map.Map(_eventPenetrate);
    // Sharing the pointer would let the copy drive the original's mask. The copy stays idle until
    // its own SetInfo runs.
    _material = nullptr;  // the copy's image gets its own
}

}  // namespace bingo

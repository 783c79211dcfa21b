// The tutorial click filter and the masks' canvas geometry.
#include "hall/GuidanceEventPenetrate.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace bingo {
namespace {

// Decides whether a tutorial's dark layer takes a press, and does the masks' shared geometry. The
// one-argument check finds the camera that fits the target's canvas and hands over to the
// two-argument check, which inverts a rectangle test. The free functions keep no state: they look
// up the canvas by name, map points into it and find a rectangle's middle.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<GuidanceEventPenetrate>(
    "GuidanceEventPenetrate",
    [](auto& t) { t.template Reference<engine::Image>("_targetImage", &GuidanceEventPenetrate::_targetImage); });

}  // namespace

bool GuidanceEventPenetrate::IsRaycastLocationValid(engine::Vector2 screenPoint,
                                                    const engine::Camera* eventCamera) const {
    if (!isActiveAndEnabled()) return true;
    engine::Image* target = _targetImage.get();
    if (!target) return true;
    return !engine::RectTransformUtility::RectangleContainsScreenPoint(target->rectTransform(), screenPoint,
                                                                       eventCamera);
}

bool GuidanceEventPenetrate::IsRaycastLocationValid(engine::Vector2 screenPoint) const {
    const engine::Camera* camera = nullptr;
    if (engine::Image* target = _targetImage.get()) {
        // The camera stays null for an overlay canvas, whose points are already screen pixels; in
        // other modes the root canvas names the camera.
        if (engine::Canvas* canvas = target->canvas(); canvas && canvas->renderMode != engine::RenderMode::ScreenSpaceOverlay)
            camera = engine::Camera::Named(canvas->rootCanvas()->worldCamera);
    }
    return IsRaycastLocationValid(screenPoint, camera);
}

engine::Canvas* FindGuidanceCanvas() {
    engine::GameObject* go = engine::GameObject::Find("Canvas");
    return go ? go->GetComponent<engine::Canvas>() : nullptr;
}

engine::Vector2 GuidanceWorldToCanvas(const engine::Canvas* canvas, engine::Vector3 world) {
    engine::Vector2 local;
    if (!canvas) return local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        canvas->rectTransform(), {world.x, world.y}, canvas->GetComponent<engine::Camera>(), local);
    return local;
}

// Index 2 is not read, so the sides must lie along the axes. Corners (10,20), (10,60), (110,60),
// (110,20) give 10 + 100 / 2 = 60 and 20 + 40 / 2 = 40.
engine::Vector3 GuidanceCornersCenter(const std::array<engine::Vector3, 4>& c) {
    return {c[0].x + (c[3].x - c[0].x) / 2, c[0].y + (c[1].y - c[0].y) / 2, 0};
}

}  // namespace bingo

// GuidanceEventPenetrate: the click filter of a tutorial's dark layer. The layer is hit (and swallows the
// press) everywhere except inside the target image's rectangle, where the press goes to what lies below.
// Also the shared geometry of the tutorial masks: the canvas named "Canvas" and the mapping of world
// points into it. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

#include <array>

namespace engine {
class Camera;
class Canvas;
class Image;
}  // namespace engine

namespace bingo {

class GuidanceEventPenetrate : public engine::Cloneable<GuidanceEventPenetrate>, public engine::ICanvasRaycastFilter {
public:
    GuidanceEventPenetrate() { SetReceivesUpdates(false); }
    GuidanceEventPenetrate(const GuidanceEventPenetrate&) = default;

    engine::Ref<engine::Image> _targetImage;

    void SetTargetImage(engine::Image* target) { _targetImage = target; }
    // True (the layer is hit) without a target image or outside its rectangle; false inside it. A disabled
    // filter lets the layer be hit.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, const engine::Camera* eventCamera) const;
    bool IsRaycastLocationValid(engine::Vector2 screenPoint) const override;

    void RemapReferences(const engine::CloneMap& map) override { _targetImage = map.Map(_targetImage); }
};

// The canvas component of the active scene object named "Canvas", or null.
engine::Canvas* FindGuidanceCanvas();
// A world point of the canvas (screen pixels on an overlay canvas) in the canvas's local coordinates,
// through the camera on the canvas's own object when it has one.
engine::Vector2 GuidanceWorldToCanvas(const engine::Canvas* canvas, engine::Vector3 world);
// The centre of world corners (bottom-left, top-left, top-right, bottom-right), z 0.
engine::Vector3 GuidanceCornersCenter(const std::array<engine::Vector3, 4>& corners);

}  // namespace bingo

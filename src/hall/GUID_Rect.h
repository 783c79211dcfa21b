// The tutorial highlights: a rectangle (GUID_Rect) or a circle (GUID_Circle) cut out of a dark layer
// around a control, with a pointing hand that shows over it a moment later. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

namespace bingo {

class CircleGuidanceController;
class RectGuidanceController;

class GuideHighlight : public engine::Component {
public:
    engine::Ref<engine::Image> hand;

    void ShowHand();
    // Deactivates the highlight; the hand keeps its state.
    void Hide();
    void Init() {}

protected:
    GuideHighlight() = default;
    GuideHighlight(const GuideHighlight&) = default;
    // Activates the hand after delay seconds (a wait of this object; a delayed call when it is inactive).
    void ShowHandLater(float delay);
    void Highlight(bool bHand, engine::Vector3 handLocalPos);
};

class GUID_Rect : public engine::Cloneable<GUID_Rect, GuideHighlight> {
public:
    engine::Ref<RectGuidanceController> controller;

    void Show(engine::Image* img, engine::Vector3 hand_offset, engine::Vector2 rect_offset, bool bHand);
    // Places the hand and shows it 0.35 s later; the mask and the highlight stay as they are.
    void OnlyShowHand(engine::Image* img, engine::Vector3 hand_offset);
    void RemapReferences(const engine::CloneMap& map) override;
};

class GUID_Circle : public engine::Cloneable<GUID_Circle, GuideHighlight> {
public:
    engine::Ref<CircleGuidanceController> controller;

    void Show(engine::Image* img, engine::Vector3 hand_offset, float circle_offset, bool bHand);
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace bingo

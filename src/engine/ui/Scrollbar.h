// engine::Scrollbar: a handle that slides along its area, with a value 0..1 (where the handle sits) and a
// size 0..1 (how much of the area it covers). Dragging the handle or setting the value moves it; a scroll
// rect linked to it follows the value and sets both from its content.
#pragma once

#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Scrollbar : public Cloneable<Scrollbar, Selectable>,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() = default;
    // A copy keeps the fields but not the listeners.
    Scrollbar(const Scrollbar& other);

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UIEvent<float> onValueChanged;

    // Clamped to 0..1; not-a-number is ignored.
    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);

    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }

    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    // The pointer along the sliding area, in its local units; false without an area.
    bool PointerAlongArea(const PointerEventData& e, float& along, float& length) const;

    float value_ = 0;
    float size_ = 0.2f;
    float dragStartPointer_ = 0;
    float dragStartValue_ = 0;
    bool dragging_ = false;
};

}  // namespace engine

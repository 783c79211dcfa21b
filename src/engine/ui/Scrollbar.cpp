// Scrollbars: value and size place the handle in its area; dragging moves the value by the pointer's
// travel over the free length of the area.
#include "engine/ui/Scrollbar.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// Keeps a value and a size, both from 0 to 1, and shows them through the handle's anchors. Value
// changes meet in Set, which places the handle first and then notifies listeners if asked.
// OnBeginDrag stores the pointer and the value at the start of a drag, and OnDrag derives the new
// value from those, so it does nothing until a drag has begun.
Scrollbar::Scrollbar(const Scrollbar& other)
    : Cloneable<Scrollbar, Selectable>(other),
      handleRect(other.handleRect),
      direction(other.direction),
      value_(other.value_),
      size_(other.size_) {}

void Scrollbar::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    // An unchanged value raises no event but still places the handle anew.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::SetSize(float s) {
    if (!std::isfinite(s)) return;
    size_ = std::clamp(s, 0.0f, 1.0f);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // The handle covers size_ of the area and its start moves over the rest, so it stays within 0
    // to 1. Value 0.25 with size 0.2 gives 0.2 to 0.4, or 0.6 to 0.8 when reversed.
    const float start = (reverse ? 1 - value_ : value_) * (1 - size_);
    Vector2 aMin = handle->anchorMin();
    Vector2 aMax = handle->anchorMax();
    if (vertical()) {
        aMin.y = start;
        aMax.y = start + size_;
    } else {
        aMin.x = start;
        aMax.x = start + size_;
    }
    handle->SetAnchorMin(aMin);
    handle->SetAnchorMax(aMax);
}

bool Scrollbar::PointerAlongArea(const PointerEventData& e, float& along, float& length) const {
    RectTransform* area = handleRect ? dynamic_cast<RectTransform*>(handleRect->parent()) : nullptr;
    if (!area) area = dynamic_cast<RectTransform*>(transform());
    Vector2 local;
    if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, local)) return false;
    const Rect r = area->rect();
    along = vertical() ? local.y : local.x;
    length = vertical() ? r.height : r.width;
    return true;
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    // Cleared first, so a refused start cannot carry on an earlier drag.
    dragging_ = false;
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    float length = 0;
    if (!PointerAlongArea(e, dragStartPointer_, length)) return;
    dragStartValue_ = value_;
    dragging_ = true;
}

void Scrollbar::OnDrag(PointerEventData& e) {
    if (!dragging_ || !IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    float along = 0;
    float length = 0;
    if (!PointerAlongArea(e, along, length)) return;
    const float free = length * (1 - size_);
    // A handle that fills the area has no travel, and the division below needs a positive length.
    if (free <= 0) return;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // With length 200 and size 0.2, free is 160, so 40 units of travel change the value by 0.25.
    const float moved = (along - dragStartPointer_) / free;
    SetValue(dragStartValue_ + (reverse ? -moved : moved));
}

void Scrollbar::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    handleRect = map.Map(handleRect);
}

void Scrollbar::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    out << " value=" << value_ << " size=" << size_;
}

}  // namespace engine

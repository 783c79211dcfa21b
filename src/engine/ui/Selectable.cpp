// Selectables, buttons, toggles and toggle groups, sliders and drop-downs.
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// ---- Selectable ----------------------------------------------------------------------------------------

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

// Only asks the current event system for the selection and does nothing when there is none.
// selected_ is not touched here; it changes in OnSelect and OnDeselect, so isSelected() depends on
// those events arriving.
void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    pressed_ = true;
    Select();
}

// Interactability is not checked here, so a press that began while the control was interactable
// still ends if the control was switched off in between.
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) pressed_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { inside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { inside_ = false; }
void Selectable::OnSelect(BaseEventData&) { selected_ = true; }
void Selectable::OnDeselect(BaseEventData&) { selected_ = false; }

// A disabled control may miss the matching up or exit event, so both pointer flags are dropped
// here. selected_ stays, as it follows the select and deselect events.
void Selectable::OnDisable() {
    pressed_ = inside_ = false;
}

// Subclasses with references of their own call this first and then map theirs, so targetGraphic is
// handled in one place.
void Selectable::RemapReferences(const CloneMap& map) { targetGraphic = map.Map(targetGraphic); }

void Selectable::Dump(std::ostream& out) const {
    if (!interactable_) out << " not-interactable";
}

// ---- Button --------------------------------------------------------------------------------------------

void Button::Press() {
    // Clicks and submits both come through here, so this one test covers them. IsActive() looks at
    // the enabled state, IsInteractable() at the own flag and the canvas groups; either one blocks
    // the event.
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    // The copy constructor takes the persistent calls over as they are, so they have to be put
    // through the map here before they refer to the copy's own objects.
    onClick.persistentCalls.Remap(map);
}

void Button::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    if (onClick.GetListenerCount()) out << " listeners=" << onClick.GetListenerCount();
}

// ---- ToggleGroup ---------------------------------------------------------------------------------------

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (!t) return;
    // Registering twice has no effect. This matters because SetGroup and OnEnable may both
    // register the same toggle, and a double entry would make ActiveToggles() count it twice.
    if (std::none_of(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return r.get() == t; }))
        toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Entries whose toggle is gone are swept out along with the one asked for.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
    // Walks over a copy of the list: Set may invoke onValueChanged, and a listener that registers
    // or unregisters a toggle would otherwise invalidate the iteration.
    for (const Ref<Toggle>& r : std::vector<Ref<Toggle>>(toggles_)) {
        Toggle* t = r.get();
        if (t && t != on && t->isOn()) t->Set(false, sendCallback);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r && r->isOn(); });
}

// Goes by isOn() alone: a registered toggle that is on counts even while it is disabled.
// Toggle::Set uses the size of this list to find out whether it is the last one on.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : toggles_) {
        if (r && r->isOn()) out.push_back(r.get());
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allow = allowSwitchOff;
    // Lifted for the loop, since Toggle::Set would otherwise refuse to switch off the last toggle
    // that is on. The group's own setting is put back afterwards.
    allowSwitchOff = true;
    for (const Ref<Toggle>& r : std::vector<Ref<Toggle>>(toggles_)) {
        if (Toggle* t = r.get()) t->Set(false, sendCallback);
    }
    allowSwitchOff = allow;
}

// ---- Toggle --------------------------------------------------------------------------------------------

void Toggle::SetGroup(ToggleGroup* group) {
    // Leaves the old group before group_ is overwritten, or that group would go on counting this
    // toggle and switching it off.
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = group;
    if (group) {
        group->RegisterToggle(this);
        // A toggle that joins while on takes over the group: the others that are on go off. A
        // disabled one waits for OnEnable to do this.
        if (isOn_ && IsActive()) group->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    // Setting the present state again raises no event and does not touch the group.
    if (isOn_ == on) return;
    ToggleGroup* g = group_.get();
    // The last toggle of a group that allows no switching off stays on.
    if (!on && g && !g->allowSwitchOff && IsActive() && g->ActiveToggles().size() <= 1) return;
    // Must come before NotifyToggleOn. With A on and B being switched on, the group then counts
    // two toggles on, so A passes the last-toggle test above and goes off. With the old state
    // still in place the count would be one and A would refuse.
    isOn_ = on;
    // The others go off first, callbacks included, so their off events arrive before this toggle's
    // on event.
    if (on && g && IsActive()) g->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::ShowGraphic() {
    // Only the renderer's alpha changes; the graphic stays enabled.
    if (Graphic* g = graphic.get()) g->SetCanvasRendererAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !IsInteractable()) return;
    // Goes through the group rule in Set, so clicking the only toggle that is on in a group
    // without allowSwitchOff changes nothing.
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
    if (IsActive() && IsInteractable()) SetIsOn(!isOn_);
}

// Registers again because group_ can be filled without SetGroup, as RemapReferences does.
// ShowGraphic then brings the mark in line with isOn_, which may have been set without passing
// through Set.
void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic = map.Map(graphic);
    // Assigned directly, with no registration in the group; OnEnable makes up for it.
    group_ = map.Map(group_);
}

void Toggle::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    out << (isOn_ ? " on" : " off");
}

// ---- Slider --------------------------------------------------------------------------------------------

Slider::Slider(const Slider& other)
    : Cloneable<Slider, Selectable>(other),
      fillRect(other.fillRect),
      handleRect(other.handleRect),
      direction(other.direction),
      min_(other.min_),
      max_(other.max_),
      whole_(other.whole_),
      value_(other.value_) {}

// Moving a bound clamps the present value again and notifies if that changes it: with value 0.2, a
// new minimum of 0.5 gives 0.5 and one event. Infinite and not-a-number bounds are ignored.
void Slider::SetMinValue(float v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, true);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    // The bounds may be given in reverse order, while std::clamp needs the lower one first.
    const float lo = std::min(min_, max_);
    const float hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    // An unchanged value raises no event, but the rectangles are still refreshed: a moved bound
    // shifts the normalized position even when the value stays.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    // Done before the event, so listeners find the rectangles already in their new place.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero; it counts as the start of the slider. A reversed range
    // works below: from 10 down to 0, value 2.5 gives -7.5 / -10 = 0.75.
    if (max_ == min_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    // Tested here because std::clamp lets not-a-number through.
    if (!std::isfinite(v)) return;
    SetValue(min_ + (max_ - min_) * std::clamp(v, 0.0f, 1.0f));
}

// Positions are written as anchors, which are fractions of the parent rectangle, so fill and
// handle keep their place when the parent is resized.
void Slider::UpdateVisuals() {
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float n = normalizedValue();
    const int axis = vertical ? 1 : 0;
    // Takes the vector by value and changes one axis, so the anchors across the slider stay as
    // they were laid out.
    auto setAxis = [axis](Vector2 v, float value) {
        (axis == 0 ? v.x : v.y) = value;
        return v;
    };
    if (RectTransform* fill = fillRect.get()) {
        Vector2 aMin = fill->anchorMin();
        Vector2 aMax = fill->anchorMax();
        // The fill grows from the end where the value is lowest. At n = 0.3 it covers 0.7 to 1
        // when reversed and 0 to 0.3 otherwise.
        if (reverse) {
            aMin = setAxis(aMin, 1 - n);
            aMax = setAxis(aMax, 1);
        } else {
            aMin = setAxis(aMin, 0);
            aMax = setAxis(aMax, n);
        }
        fill->SetAnchorMin(aMin);
        fill->SetAnchorMax(aMax);
    }
    if (RectTransform* handle = handleRect.get()) {
        // Both anchors get the same value, so the handle moves along the axis without being
        // stretched.
        const float at = reverse ? 1 - n : n;
        handle->SetAnchorMin(setAxis(handle->anchorMin(), at));
        handle->SetAnchorMax(setAxis(handle->anchorMax(), at));
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The handle's parent is preferred because the handle's anchors are fractions of it, which
    // puts the handle under the pointer. The fill's parent comes next, then the slider's own
    // rectangle.
    RectTransform* area = handleRect ? dynamic_cast<RectTransform*>(handleRect->parent()) : nullptr;
    if (!area) area = fillRect ? dynamic_cast<RectTransform*>(fillRect->parent()) : nullptr;
    if (!area) area = dynamic_cast<RectTransform*>(transform());
    Vector2 local;
    if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, local)) return;
    const Rect r = area->rect();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float span = vertical ? r.height : r.width;
    // A collapsed area gives no usable position and would divide by zero, so the value stays.
    if (span <= 0) return;
    // r.x and r.y are the low edges in local units. With a width of 200 and r.x = -100, a pointer
    // at -50 gives 50 / 200 = 0.25, or 0.75 after the reversal below.
    float n = ((vertical ? local.y - r.y : local.x - r.x)) / span;
    n = std::clamp(n, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActive() || !IsInteractable()) return;
    Selectable::OnPointerDown(e);
    // The value jumps to the pointer on the press itself, before any drag.
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(e);
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fillRect = map.Map(fillRect);
    handleRect = map.Map(handleRect);
}

void Slider::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    out << " value=" << value_;
}

// ---- Dropdown ------------------------------------------------------------------------------------------

Dropdown::Dropdown(const Dropdown& other)
    : Cloneable<Dropdown, Selectable>(other),
      captionText(other.captionText),
      captionImage(other.captionImage),
      options(other.options),
      value_(other.value_) {}

void Dropdown::Set(int v, bool notify) {
    const int count = static_cast<int>(options.size());
    // An empty list is handled apart, since clamping to 0..-1 would be undefined; the value is
    // then 0.
    v = count == 0 ? 0 : std::clamp(v, 0, count - 1);
    // Even with the same index the caption is refreshed, because the option behind it may have
    // changed.
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    // The value stays, but the caption may not: with an empty list and value 0, the first option
    // added becomes the shown one.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& items) {
    options.insert(options.end(), items.begin(), items.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Reset directly, so clearing raises no onValueChanged.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // Value 0 with no options is a normal state, so the index is tested before use; the caption
    // then becomes empty.
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (Text* t = captionText.get()) t->SetText(has ? options[static_cast<std::size_t>(value_)].text : std::string());
    if (Image* i = captionImage.get()) {
        i->SetSprite(has ? options[static_cast<std::size_t>(value_)].image : nullptr);
        // Hides the caption image when the shown option has no picture, and brings it back when
        // one has.
        i->SetEnabled(i->sprite() != nullptr);
    }
}

void Dropdown::Show() {
    if (IsActive() && IsInteractable() && !options.empty()) expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

void Dropdown::SelectOption(int index) {
    // Unlike SetValue, a bad index is not clamped: nothing is chosen and the list stays open.
    if (index < 0 || index >= static_cast<int>(options.size())) return;
    SetValue(index);
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    // Show() itself tests the enabled state, interactability and for an empty list, so clicks and
    // submits need no test of their own.
    if (e.button == PointerEventData::InputButton::Left) Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    captionText = map.Map(captionText);
    captionImage = map.Map(captionImage);
}

void Dropdown::Dump(std::ostream& out) const {
    Selectable::Dump(out);
    out << " value=" << value_;
    if (value_ >= 0 && value_ < static_cast<int>(options.size()))
        out << " \"" << options[static_cast<std::size_t>(value_)].text << "\"";
    if (expanded_) out << " open";
}

}  // namespace engine

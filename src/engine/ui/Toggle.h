// engine::Toggle and engine::ToggleGroup: an on/off control whose checkmark graphic shows while on; in a
// group, at most one toggle is on (exactly one unless the group allows switching off).
#pragma once

#include "engine/ui/Selectable.h"

#include <vector>

namespace engine {

class Toggle;

class ToggleGroup : public Cloneable<ToggleGroup> {
public:
    ToggleGroup() { SetReceivesUpdates(false); }
    ToggleGroup(const ToggleGroup&) = default;

    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Cloneable<Toggle, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& other) : Cloneable<Toggle, Selectable>(other), graphic(other.graphic), isOn_(other.isOn_) {}

    Ref<Graphic> graphic;  // the checkmark: its renderer alpha is 1 while on, 0 while off
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnEnable() override;
    void OnDestroy() override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

}  // namespace engine

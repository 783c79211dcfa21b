// engine::Selectable and engine::Button: UI controls that take pointer presses when interactable (their own
// flag and every canvas group above them) and active.
#pragma once

#include "engine/core/Component.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

class Selectable : public Cloneable<Selectable>,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };

    Selectable() { SetReceivesUpdates(false); }
    Selectable(const Selectable&) = default;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;

    // Own flag and the canvas groups above.
    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    bool isPressed() const { return pressed_; }
    bool isPointerInside() const { return inside_; }
    bool isSelected() const { return selected_; }
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnDisable() override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    bool selected_ = false;
};

class Button : public Cloneable<Button, Selectable>, public IPointerClickHandler, public ISubmitHandler {
public:
    Button() = default;
    // A copy keeps the fields and the template-bound listeners (remapped into the copy), but not the
    // run-time listeners: they belong to the original's owners.
    Button(const Button& other) : Cloneable<Button, Selectable>(other) {
        onClick.persistentCalls = other.onClick.persistentCalls;
    }

    UIEvent<> onClick;

    // Left clicks and submits while active and interactable.
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    void Press();
};

}  // namespace engine

// MyPassEvent: hands the pointer events of a control inside a scrolling list on to the scroll views beneath
// it, so that a drag that starts on a button still scrolls the list; the control keeps its own reactions.
// An event it is already forwarding is not forwarded again (nested lists carrying it would recurse).
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/input/EventSystem.h"

namespace bingo {

class MyPassEvent : public engine::Cloneable<MyPassEvent>,
                    public engine::IPointerClickHandler,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    MyPassEvent() { SetReceivesUpdates(false); }
    MyPassEvent(const MyPassEvent&) = default;

    // The click forwards a submit first, then the click.
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    // Runs fn on every object hit at the pointer (nearest first) that is not this one, has a handler H and
    // carries a scroll view. A handler's error goes to the caller.
    template <class H>
    void PassEvent(engine::PointerEventData& e, const engine::ExecuteEvents::Function<H>& fn);

    static void ResetStatics() { forwarding_ = 0; }

private:
    static inline int forwarding_ = 0;
};
ENGINE_RESET_HOOK(MyPassEvent);

// ButtonHelper: whether the finger is still down on its control (false between a press and its release).
class ButtonHelper : public engine::Cloneable<ButtonHelper>,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    ButtonHelper() { SetReceivesUpdates(false); }
    ButtonHelper(const ButtonHelper&) = default;

    bool isClickOver = true;

    void OnPointerDown(engine::PointerEventData&) override { isClickOver = false; }
    void OnPointerUp(engine::PointerEventData&) override { isClickOver = true; }
};

}  // namespace bingo

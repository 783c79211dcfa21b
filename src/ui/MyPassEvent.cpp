// Pointer events passed on to the scroll views under a control.
#include "ui/MyPassEvent.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"

#include <vector>

namespace bingo {

// Forwards each pointer event of the control to the scroll views under the pointer. Each On...
// method wraps the matching handler call in a lambda and gives it to PassEvent, which raycasts at
// the event's position and runs the lambda on the active handlers of each hit object that carries
// a ScrollRect. The static counter forwarding_ is shared by all instances and is raised while
// handlers run.
template <class H>
void MyPassEvent::PassEvent(engine::PointerEventData& e, const engine::ExecuteEvents::Function<H>& fn) {
    // A hit object may carry a MyPassEvent of its own; without this test its handler would raycast
    // and forward again without end.
    if (forwarding_ > 0) return;
    engine::EventSystem* system = engine::EventSystem::current();
    if (!system) return;
    std::vector<engine::RaycastResult> hits;
    system->RaycastAll(e.position, hits);
    if (hits.empty()) return;
    // The destructor lowers the count even when a handler throws; otherwise all later forwarding
    // would stay blocked.
    struct Guard {
        Guard() { ++forwarding_; }
        ~Guard() { --forwarding_; }
    } guard;
    const engine::GameObject* self = gameObject();
    for (const engine::RaycastResult& hit : hits) {
        engine::GameObject* go = hit.gameObject.get();
        if (!go || go == self || !go->alive()) continue;
        if (!go->GetComponent<engine::ScrollRect>()) continue;
        // Collected before the first call, since a handler may change the object's components; the
        // null test below skips one that is gone by its turn.
        std::vector<engine::Ref<engine::Component>> handlers;
        for (const auto& c : go->components()) {
            if (dynamic_cast<H*>(c.get()) && c->alive() && c->isActiveAndEnabled()) handlers.emplace_back(c.get());
        }
        for (const auto& r : handlers) {
            if (engine::Component* c = r.get()) fn(*dynamic_cast<H*>(c));
        }
    }
}

void MyPassEvent::OnPointerClick(engine::PointerEventData& e) {
    // Each call raycasts afresh, so the click meets the scene as the submit handlers left it.
    PassEvent<engine::ISubmitHandler>(e, [&](engine::ISubmitHandler& h) { h.OnSubmit(e); });
    PassEvent<engine::IPointerClickHandler>(e, [&](engine::IPointerClickHandler& h) { h.OnPointerClick(e); });
}

void MyPassEvent::OnPointerDown(engine::PointerEventData& e) {
    PassEvent<engine::IPointerDownHandler>(e, [&](engine::IPointerDownHandler& h) { h.OnPointerDown(e); });
}

void MyPassEvent::OnPointerUp(engine::PointerEventData& e) {
    PassEvent<engine::IPointerUpHandler>(e, [&](engine::IPointerUpHandler& h) { h.OnPointerUp(e); });
}

void MyPassEvent::OnBeginDrag(engine::PointerEventData& e) {
    PassEvent<engine::IBeginDragHandler>(e, [&](engine::IBeginDragHandler& h) { h.OnBeginDrag(e); });
}

void MyPassEvent::OnDrag(engine::PointerEventData& e) {
    PassEvent<engine::IDragHandler>(e, [&](engine::IDragHandler& h) { h.OnDrag(e); });
}

void MyPassEvent::OnEndDrag(engine::PointerEventData& e) {
    PassEvent<engine::IEndDragHandler>(e, [&](engine::IEndDragHandler& h) { h.OnEndDrag(e); });
}

[[maybe_unused]] const bool kPassEventTypes = [] {
    engine::ComponentTypes::Define<MyPassEvent>("MyPassEvent", nullptr);
    engine::ComponentTypes::Define<ButtonHelper>("ButtonHelper", [](auto& t) {
        t.template Member<bool>("isClickOver", &ButtonHelper::isClickOver);
    });
    return true;
}();

}  // namespace bingo

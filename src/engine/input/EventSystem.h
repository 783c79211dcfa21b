// The event system: raycasts the topmost UI element under each pointer and sends pointer down, up, click,
// drag, scroll and submit events to the nearest handler up the hierarchy, as the frame's input phase
// runs after the input state is updated.
//
// Raycast order: canvas sort order (higher first), then hierarchy order (later drawn, on top, first).
// Hits need an active, enabled graphic with raycastTarget on a canvas whose object has a GraphicRaycaster,
// the point inside its rectangle, and every canvas group (blocksRaycasts) and mask above it letting the
// point through. Handlers on inactive objects or disabled components are skipped. A handler that throws is
// logged with its object and type, and dispatch goes on. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <vector>

namespace engine {

class Canvas;
class EventSystem;
class Graphic;
class GraphicRaycaster;

struct RaycastResult {
    Ref<GameObject> gameObject;
    GraphicRaycaster* module = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // hierarchy order over every loaded object
    Vector2 screenPosition;
    bool isValid() const { return gameObject.get() != nullptr; }
};

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    GameObject* selectedObject() const;

private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left, Right, Middle };

    int pointerId = -1;  // a finger id, or -1, -2, -3 for the mouse buttons
    InputButton button = InputButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& e) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& e) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit(BaseEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& e) = 0;
};

// Sends an event to the handlers of one object, or of the nearest object up the hierarchy that has one.
class ExecuteEvents {
public:
    template <class H>
    using Function = std::function<void(H&)>;

    // Every active, enabled handler of type H on go; true when there was one.
    template <class H>
    static bool Execute(GameObject* go, const Function<H>& fn);
    // The nearest object from go up that has a handler of type H; null when none.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go);
    // Execute on GetEventHandler(go); returns the object that handled it, or null.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* go, const Function<H>& fn) {
        GameObject* target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, fn);
        return target;
    }

private:
    static bool Receives(const Component* c);
    static void Report(const Component* c);
};

// Lets the canvas on its object be hit by the event system.
class GraphicRaycaster : public Cloneable<GraphicRaycaster> {
public:
    GraphicRaycaster() { SetReceivesUpdates(false); }
    GraphicRaycaster(const GraphicRaycaster&) = default;

    bool ignoreReversedGraphics = true;

    // Hits of this canvas's graphics (not those of nested canvases) at the screen point, topmost first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results);
    Canvas* canvas() const;
};

class EventSystem : public Cloneable<EventSystem> {
public:
    EventSystem() { SetReceivesUpdates(false); }
    EventSystem(const EventSystem&) = default;

    // The enabled event system that became current last; null when none.
    static EventSystem* current();

    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the previous object (OnDeselect) and selects go (OnSelect).
    void SetSelectedGameObject(GameObject* go);
    // Every hit at the screen point, across all canvases, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    // The topmost hit, or an invalid result.
    RaycastResult RaycastTop(Vector2 screenPoint) const;
    // Whether the pointer (finger id, or -1 for the mouse) is over a UI element.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // One round of pointer and key processing; the input phase runs it for the current system.
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void Dump(std::ostream& out) const override;

    static void ResetStatics();

private:
    PointerEventData& PointerData(int id);
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void ProcessTouches();
    void ProcessMouse();
    void ProcessKeys();
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);

    Ref<GameObject> selected_;
    std::map<int, PointerEventData> pointers_;
};

// Pointer handlers as plain functions: for tools, tests and screens that don't subclass.
class EventTrigger : public Cloneable<EventTrigger>,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public ISubmitHandler {
public:
    EventTrigger() { SetReceivesUpdates(false); }
    EventTrigger(const EventTrigger&) = default;

    std::function<void(PointerEventData&)> onPointerDown, onPointerUp, onPointerClick, onBeginDrag, onDrag, onEndDrag;
    std::function<void(BaseEventData&)> onSubmit;

    void OnPointerDown(PointerEventData& e) override { if (onPointerDown) onPointerDown(e); }
    void OnPointerUp(PointerEventData& e) override { if (onPointerUp) onPointerUp(e); }
    void OnPointerClick(PointerEventData& e) override { if (onPointerClick) onPointerClick(e); }
    void OnBeginDrag(PointerEventData& e) override { if (onBeginDrag) onBeginDrag(e); }
    void OnDrag(PointerEventData& e) override { if (onDrag) onDrag(e); }
    void OnEndDrag(PointerEventData& e) override { if (onEndDrag) onEndDrag(e); }
    void OnSubmit(BaseEventData& e) override { if (onSubmit) onSubmit(e); }
};

template <class H>
bool ExecuteEvents::Execute(GameObject* go, const Function<H>& fn) {
    if (!go || !go->alive()) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components()) {
        if (dynamic_cast<H*>(c.get()) && Receives(c.get())) targets.emplace_back(c.get());
    }
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        if (!c) continue;  // destroyed by an earlier handler
        try {
            fn(*dynamic_cast<H*>(c));
        } catch (...) {
            Report(c);
        }
    }
    return !targets.empty();
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* go) {
    for (; go; go = go->parent()) {
        for (const auto& c : go->components()) {
            if (dynamic_cast<H*>(c.get()) && Receives(c.get())) return go;
        }
    }
    return nullptr;
}

}  // namespace engine

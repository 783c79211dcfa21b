// Raycasts over the canvases and pointer dispatch: press, release, click, drag, enter and exit, scroll,
// submit.
#include "engine/input/EventSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <ostream>
#include <unordered_map>

namespace engine {

namespace {

// Key of the mouse's entry in pointers_. The cleanup in ProcessTouches spares this key, so hover
// and click state of the mouse outlive a touch.
constexpr int kMousePointer = -1;

// systems is kept in the order of enabling and its last live entry is the current one. installed
// is separate because ResetStatics empties the list while the hooks stay registered.
struct SystemState {
    std::vector<Ref<EventSystem>> systems;
    bool installed = false;
};

// A function-local static is built on first use, so it doesn't depend on the initialization order
// of other globals.
SystemState& S() {
    static SystemState state;
    return state;
}

// Runs on each OnEnable but registers once. The frame hook looks up current() every time instead
// of capturing a system, so it stays valid when systems come and go.
void InstallEventHooks() {
    SystemState& s = S();
    if (s.installed) return;
    s.installed = true;
    Input::Install();
    Engine::AddFrameHook(FramePhase::Input, [] {
        if (EventSystem* es = EventSystem::current()) es->Process();
    }, "event system", -90);
    Engine::AddResetHook([] { EventSystem::ResetStatics(); });
}

// Hierarchy order of every loaded object: a later object is drawn later, on top.
using DepthMap = std::unordered_map<const GameObject*, int>;

// Numbers parents before children and finishes one child's subtree before the next sibling. A root
// A with children B and C, where B has a child D, gives A 0, B 1, D 2, C 3, so C counts as on top
// of D.
void Number(const GameObject* go, DepthMap& map, int& next) {
    map[go] = next++;
    for (const Transform* child : go->transform()->children()) Number(child->gameObject(), map, next);
}

DepthMap HierarchyOrder() {
    DepthMap map;
    // One counter runs across all the roots, which makes numbers from different trees comparable
    // in SortHits.
    int next = 0;
    for (const GameObject* root : GameObject::RootObjects()) Number(root, map, next);
    return map;
}

// Walks the subtree under a canvas and appends hits unsorted. An inactive object ends the walk for
// its whole branch, while an object that isn't hit itself still has its children tested.
void Collect(GameObject* go, const Canvas* canvas, Vector2 point, GraphicRaycaster* module, const DepthMap& depth,
             std::vector<RaycastResult>& out) {
    if (!go->activeInHierarchy()) return;
    for (const Graphic* g : go->GetComponents<Graphic>()) {
        if (!g->enabled() || !g->raycastTarget || !g->Raycast(point)) continue;
        const auto it = depth.find(go);
        out.push_back(RaycastResult{Ref<GameObject>(go), module, canvas->effectiveSortingOrder(),
                                    it == depth.end() ? 0 : it->second, point});
        // One hit per object is enough, since events are sent to objects and not to single
        // graphics.
        break;
    }
    for (Transform* child : go->transform()->children()) {
        GameObject* c = child->gameObject();
        // An enabled nested canvas has its own sorting order and needs its own raycaster, so its
        // branch is left out here. Under a disabled one the graphics count as part of the outer
        // canvas.
        if (const Canvas* nested = c->GetComponent<Canvas>(); nested && nested->enabled()) continue;
        Collect(c, canvas, point, module, depth, out);
    }
}

void RaycastCanvas(GraphicRaycaster* raycaster, Vector2 point, const DepthMap& depth, std::vector<RaycastResult>& out) {
    Canvas* canvas = raycaster->canvas();
    if (!canvas || !canvas->isActiveAndEnabled() || !raycaster->isActiveAndEnabled()) return;
    Collect(canvas->gameObject(), canvas, point, raycaster, depth, out);
}

// Sorting order decides before depth: a hit with order 1 and depth 3 comes ahead of one with order
// 0 and depth 9. Full ties keep the order in which they were collected.
void SortHits(std::vector<RaycastResult>& results) {
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
    EventSystem* es = EventSystem::current();
    return es ? es->currentSelectedGameObject() : nullptr;
}

bool ExecuteEvents::Receives(const Component* c) { return c->alive() && c->isActiveAndEnabled(); }

// Must be called from inside a catch block, as Execute does: the bare throw raises the current
// exception again to find its type, and without one it would end the program.
void ExecuteEvents::Report(const Component* c) {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception("Exception in an event handler of " + c->TypeName() + " on '" + c->name() + "': " + e.what());
    } catch (...) {
        Log::Exception("Exception in an event handler of " + c->TypeName() + " on '" + c->name() + "'");
    }
}

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

// Appends to results without clearing and sorts only its own hits, so entries already there stay
// in front. RaycastAll, by contrast, clears the list and sorts the hits of all canvases together.
void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) {
    std::vector<RaycastResult> hits;
    RaycastCanvas(this, screenPoint, HierarchyOrder(), hits);
    SortHits(hits);
    results.insert(results.end(), hits.begin(), hits.end());
}

EventSystem* EventSystem::current() {
    auto& systems = S().systems;
    // Destroyed systems are dropped first, so back() is a live one. When the current system is
    // disabled, the one enabled before it takes over again.
    std::erase_if(systems, [](const Ref<EventSystem>& r) { return !r; });
    return systems.empty() ? nullptr : systems.back().get();
}

void EventSystem::OnEnable() {
    InstallEventHooks();
    S().systems.emplace_back(this);
}

// Forgets presses, drags and hover without sending up, end-drag or exit events.
void EventSystem::OnDisable() {
    std::erase_if(S().systems, [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
    pointers_.clear();
}

void EventSystem::ResetStatics() { S().systems.clear(); }

// OnDeselect runs while selected_ still holds the old object, OnSelect after it holds the new one.
// Selecting the same object again sends nothing, and null only deselects.
void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (go == selected_.get()) return;
    BaseEventData data;
    if (GameObject* old = selected_.get()) ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    selected_ = go;
    if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(data); });
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    results.clear();
    // The order is worked out once per call and shared by all canvases, as it walks every loaded
    // object.
    const DepthMap depth = HierarchyOrder();
    for (Canvas* canvas : Canvas::allCanvases()) {
        for (GraphicRaycaster* r : canvas->gameObject()->GetComponents<GraphicRaycaster>()) {
            RaycastCanvas(r, screenPoint, depth, results);
        }
    }
    SortHits(results);
}

RaycastResult EventSystem::RaycastTop(Vector2 screenPoint) const {
    std::vector<RaycastResult> results;
    RaycastAll(screenPoint, results);
    return results.empty() ? RaycastResult{} : results.front();
}

// Answers from the raycast stored when the pointer was last processed, not from a new one. An id
// with no entry gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pointerCurrentRaycast.isValid();
}

// An existing entry is returned with its state, which is how press, drag and hover carry over from
// frame to frame. Only a new entry gets its id set.
PointerEventData& EventSystem::PointerData(int id) {
    auto [it, inserted] = pointers_.try_emplace(id);
    if (inserted) it->second.pointerId = id;
    return it->second;
}

// Moves the hover from the old object's parent chain to the new one's. With old A/B/C and new A/D,
// the shared object is A: C and then B get exit, D gets enter, and A hears nothing. A null
// newEnter sends exit to whatever is in hovered.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    if (!newEnter) {
        for (const Ref<GameObject>& h : data.hovered) {
            if (GameObject* go = h.get()) ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        }
        data.hovered.clear();
        data.pointerEnter = nullptr;
        return;
    }
    GameObject* old = data.pointerEnter.get();
    if (old == newEnter) return;
    // The nearest object both chains share stays hovered.
    GameObject* common = nullptr;
    for (GameObject* a = newEnter; a && !common; a = a->parent()) {
        for (GameObject* b = old; b; b = b->parent()) {
            if (a == b) {
                common = a;
                break;
            }
        }
    }
    for (GameObject* b = old; b && b != common; b = b->parent()) {
        ExecuteEvents::Execute<IPointerExitHandler>(b, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        std::erase_if(data.hovered, [b](const Ref<GameObject>& h) { return !h || h.get() == b; });
    }
    // Set between the two loops, so exit handlers still see the old object in pointerEnter and
    // enter handlers see the new one.
    data.pointerEnter = newEnter;
    for (GameObject* a = newEnter; a && a != common; a = a->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(a, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(a);
    }
}

// The press half runs before the release half, so a mouse button that goes down and up within one
// frame still makes a full click.
void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    GameObject* over = data.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = {};
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // Pressing the selected object, or a child whose nearest select handler is that object,
        // keeps the selection. Pressing elsewhere, empty space included, clears it before the down
        // event, whose handler may then select something new.
        if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);
        HandleEnterExit(data, over);
        GameObject* pressedObject = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // An object that handles clicks but not presses must still be remembered here, or the
        // release would find no press to match.
        if (!pressedObject) pressedObject = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        const float now = static_cast<float>(Time::unscaledTime());
        // Counts quick presses on the same object, in unscaled time so that a time scale has no
        // effect. Mouse presses at 5.0 and 5.2 s give 2; a third at 5.6 s is 0.4 s after the
        // second and starts again at 1. lastPress was stored by the previous release.
        if (pressedObject && pressedObject == data.lastPress.get() && now - data.clickTime < 0.3f) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.clickTime = now;
        data.pointerPress = pressedObject;
        data.rawPointerPress = over;
        // The drag target is chosen at the press and kept until release, wherever the pointer
        // goes. Its handler is told now, before any movement, and may turn off useDragThreshold,
        // which was set to true above.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (GameObject* drag = data.pointerDrag.get()) {
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
        }
    }
    if (released) {
        if (GameObject* press = data.pointerPress.get()) {
            ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        }
        GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // Read again because the up handler may have destroyed the object.
        GameObject* press = data.pointerPress.get();
        // A click needs the release to land on the object that took the press. An object that is
        // both dragged and clickable still gets its click when released over itself, and then no
        // drop is sent.
        if (press && press == clickHandler && data.eligibleForClick) {
            ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
        } else if (data.pointerDrag.get() && data.dragging) {
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(data); });
        }
        data.eligibleForClick = false;
        // Must be copied before pointerPress is cleared, as the next press compares against it for
        // the click count.
        data.lastPress = data.pointerPress;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
        // Comes after the drop, so the drop handler still finds the drag target and the dragging
        // flag in data.
        if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging) {
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        }
        data.dragging = false;
        data.pointerDrag = nullptr;
    }
}

void EventSystem::ProcessMove(PointerEventData& data) { HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.get()); }

// Does nothing in frames without movement, so a drag neither begins nor continues while the
// pointer rests.
void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.get();
    if (!drag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        const Vector2 d = data.position - data.pressPosition;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to spare a root. With the default threshold of 10, a move of 6 by 8
        // from the press position gives 100 and starts the drag; 6 by 7 gives 85 and doesn't.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag that belongs to another object takes over the press: a button inside a draggable list
    // gets its up event early and no click on release. When the pressed object is the drag target,
    // the press stays.
    if (GameObject* press = data.pointerPress.get(); press != drag) {
        if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // Read again, since the begin-drag or up handler may have destroyed the target. The first
    // OnDrag follows OnBeginDrag in the same frame.
    if (GameObject* d = data.pointerDrag.get()) {
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

// Works on one copy of the touches, so dispatch and the cleanup at the end see the same list.
void EventSystem::ProcessTouches() {
    const std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        PointerEventData& data = PointerData(t.fingerId);
        const bool pressed = t.phase == TouchPhase::Began;
        const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        // A new touch has no earlier position to measure from, so its delta is zero instead of a
        // jump from the default position.
        data.delta = pressed ? Vector2{} : t.position - data.position;
        data.position = t.position;
        data.button = PointerEventData::InputButton::Left;
        data.pointerCurrentRaycast = RaycastTop(t.position);
        // Clears just the used flag, which belongs to one round; the press and drag state must
        // survive.
        data.Reset();
        ProcessPress(data, pressed, released);
        if (!released) {
            ProcessMove(data);
            ProcessDrag(data);
        } else {
            // A lifted finger is no longer over anything, so the whole hover chain gets exit. The
            // mouse keeps its hover after a release.
            HandleEnterExit(data, nullptr);
        }
    }
    // Keeps the mouse and the fingers still down. Ended, canceled or vanished fingers lose their
    // entry, so a reused finger id starts with fresh state.
    std::erase_if(pointers_, [&](const auto& entry) {
        return entry.first != kMousePointer &&
               std::none_of(touches.begin(), touches.end(), [&](const Touch& t) {
                   return t.fingerId == entry.first && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
               });
    });
}

// Raycasts even when the mouse rests, so hover follows UI that moves or appears under it. Only
// button 0 is turned into press and drag events.
void EventSystem::ProcessMouse() {
    PointerEventData& data = PointerData(kMousePointer);
    const Vector3 m = Input::mousePosition();
    const Vector2 position{m.x, m.y};
    data.delta = position - data.position;
    data.position = position;
    data.button = PointerEventData::InputButton::Left;
    data.scrollDelta = Input::mouseScrollDelta();
    data.pointerCurrentRaycast = RaycastTop(position);
    data.Reset();
    ProcessPress(data, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
    ProcessMove(data);
    // After a release pointerDrag is already null, so no drag event can follow the end of a drag.
    if (Input::GetMouseButton(0)) ProcessDrag(data);
    if (data.scrollDelta.x != 0 || data.scrollDelta.y != 0) {
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.gameObject.get(),
                                                        [&](IScrollHandler& h) { h.OnScroll(data); });
    }
}

// Submit goes to the selected object itself and isn't passed up to its parents.
void EventSystem::ProcessKeys() {
    GameObject* selected = selected_.get();
    if (!selected || !sendNavigationEvents) return;
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
        BaseEventData data;
        ExecuteEvents::Execute<ISubmitHandler>(selected, [&](ISubmitHandler& h) { h.OnSubmit(data); });
    }
}

// While there are touches the mouse isn't processed. Keys come last, so a selection changed by a
// press in this round is the one that receives the submit.
void EventSystem::Process() {
    if (!isActiveAndEnabled()) return;
    if (Input::touchCount() > 0) {
        ProcessTouches();
    } else {
        ProcessMouse();
    }
    ProcessKeys();
}

void EventSystem::Dump(std::ostream& out) const {
    if (GameObject* go = selected_.get()) out << " selected=\"" << go->name() << "\"";
}

}  // namespace engine

// Touch and pointer queries over engine::Input, and the canvas checks over the canvas's graphic raycaster.
#include "ui/InputManager.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace bingo {

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Answers pointer questions from the engine's touches on phones and from the mouse elsewhere, and
// tests screen points against a canvas through its graphic raycaster. IsTouchPointInCanvas leaves
// static per-finger records that the touch position and delta queries consult to pass over a
// finger on the interface, so it has to run before them for their answers to fit the current
// touches. The ban check keeps separate records, whose slots TouchEndedBanRect frees when fingers
// lift. Update works per instance instead, turning the pointer into centred screen and world
// positions from the screen size Init read.
engine::Ref<InputManager> InputManager::instance;
std::string InputManager::MoveArea = "MoveArea";
std::string InputManager::RotationArea = "RotationArea";
TouchAreaType InputManager::TouchArea = TouchAreaType::Normal;
Vector3 InputManager::focusPos;
std::array<TouchData, 2> InputManager::IsTouchToCanvas;
std::array<TouchData, 2> InputManager::IsTouchBanRect;
TouchData InputManager::IsTouchJoystick;
bool InputManager::IsCanCameraRatote = false;

namespace {

// The constant is there for the side effect of its initialiser, which registers the type and its
// loadable fields.
[[maybe_unused]] const bool kInputManagerType = engine::ComponentTypes::Define<InputManager>("InputManager", [](auto& t) {
    t.Member("speed", &InputManager::speed);
    t.template Reference<engine::Transform>("testObj", &InputManager::testObj);
});

// One flag covers both causes and every canvas: after the first warning, later failed raycasts
// stay silent until ResetStatics.
bool g_loggedNoRaycast = false;

// The touch at index, or null when the engine has none there.
const Touch* TouchAt(int index) {
    const auto& all = Input::touches();
    // The index is a place in the current touch list, not a finger id; a finger's index can change
    // when another one lifts.
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return &all[static_cast<std::size_t>(index)];
}

Vector3 Pointer() { return Input::mousePosition(); }
Vector3 At(const Touch& t) { return {t.position.x, t.position.y, 0}; }
Vector3 Delta(const Touch& t) { return {t.deltaPosition.x, t.deltaPosition.y, 0}; }

// The canvas raycast: hits of the canvas's graphic raycaster for the current event system; none, logged
// once, without either.
std::vector<engine::RaycastResult> CanvasRaycast(engine::Canvas* canvas, Vector2 position) {
    std::vector<engine::RaycastResult> results;
    engine::GraphicRaycaster* raycaster =
        canvas && canvas->gameObject() ? canvas->gameObject()->GetComponent<engine::GraphicRaycaster>() : nullptr;
    if (!engine::EventSystem::current() || !raycaster) {
        if (!g_loggedNoRaycast) {
            g_loggedNoRaycast = true;
            engine::Log::Warning(std::string("InputManager: canvas raycast without ") +
                                 (engine::EventSystem::current() ? "a graphic raycaster on the canvas" : "an event system") +
                                 "; nothing is hit");
        }
        return results;
    }
    raycaster->Raycast(position, results);
    return results;
}

bool HitsAt(engine::Canvas* canvas, Vector3 p) { return !CanvasRaycast(canvas, {p.x, p.y}).empty(); }

// IsTouchInLimitArea hands back the tag itself on a hit and an empty string otherwise, hence the
// comparison with the same tag.
bool OnJoystick(engine::Canvas* canvas, Vector3 p) {
    return InputManager::IsTouchInLimitArea(canvas, {p.x, p.y}, "Joystick") == "Joystick";
}

}  // namespace

bool InputManager::TouchPlatform() {
    const auto p = engine::Application::platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}

void InputManager::Init() {
    instance = this;
    // The size is read here and not again in this file. Until Init has run both values are 0, and
    // Update then clamps screenPos to 0.
    screenX = static_cast<float>(engine::Device::screenWidth());
    screenY = static_cast<float>(engine::Device::screenHeight());
}

// Takes the first of two touches whose canvas record says it is off the interface. With no such
// touch the result is the zero vector, which a caller can't tell from a touch at the origin.
Vector3 InputManager::GetTouchPosition() {
    const Touch* t0 = TouchAt(0);
    if (t0 && !IsTouchToCanvas[0].isTouch) return At(*t0);
    const Touch* t1 = TouchAt(1);
    if (t1 && !IsTouchToCanvas[1].isTouch) return At(*t1);
    return {};
}

Vector3 InputManager::GetTouchPosition(std::int32_t fingerId) {
    if (!TouchPlatform()) return Pointer();
    for (int i = 0; i < 2; ++i) {
        if (const Touch* t = TouchAt(i); t && t->fingerId == fingerId) return At(*t);
    }
    // A finger that is not among the first two touches falls back to the mouse position rather
    // than to zero.
    return Pointer();
}

Vector3 InputManager::GetTouchDeltaPosition() {
    const Touch* t0 = TouchAt(0);
    const Touch* t1 = TouchAt(1);
    // A moving second finger takes precedence: off the canvas its own delta is returned, on the
    // canvas the first finger's. With a still second finger the choice falls to the lines below,
    // where the first finger leads unless it is on the canvas.
    if (t0 && t1 && t1->phase == TouchPhase::Moved) return IsTouchToCanvas[1].isTouch ? Delta(*t0) : Delta(*t1);
    if (!t0) return {};
    if (IsTouchToCanvas[0].isTouch) return t1 ? Delta(*t1) : Vector3{};
    return Delta(*t0);
}

// The index means a mouse button on desktop and a place in the touch list on phones. Move differs
// too: the mouse reports it as long as the button is held, even at rest, while a touch has to be
// in its moved phase. A cancelled touch does not count as Up.
bool InputManager::GetTouchEvent(TouchEvent e, std::int32_t index) {
    if (!TouchPlatform()) {
        switch (e) {
            case TouchEvent::Down: return Input::GetMouseButtonDown(index);
            case TouchEvent::Up: return Input::GetMouseButtonUp(index);
            case TouchEvent::Move: return Input::GetMouseButton(index);
        }
        return false;
    }
    const Touch* t = TouchAt(index);
    if (!t) return false;
    switch (e) {
        case TouchEvent::Down: return t->phase == TouchPhase::Began;
        case TouchEvent::Up: return t->phase == TouchPhase::Ended;
        case TouchEvent::Move: return t->phase == TouchPhase::Moved;
    }
    return false;
}

std::int32_t InputManager::GetTouchId(TouchEvent e) {
    // The mouse counts as finger 0 whatever the event, without a look at its buttons.
    if (!TouchPlatform()) return 0;
    TouchPhase phase;
    if (e == TouchEvent::Down) {
        phase = TouchPhase::Began;
    } else if (e == TouchEvent::Up) {
        phase = TouchPhase::Ended;
    } else {
        // Move names no single finger, so on phones it gets the same -1 as an event no finger has.
        return -1;
    }
    for (int i = 0; i < 2; ++i) {
        if (const Touch* t = TouchAt(i); t && t->phase == phase) return t->fingerId;
    }
    return -1;
}

Vector3 InputManager::GetTouchPoint() { return engine::Application::isMobilePlatform() ? GetTouchPosition() : Pointer(); }
Vector3 InputManager::GetFocusPoint() { return engine::Application::isMobilePlatform() ? GetTouchPosition() : focusPos; }

void InputManager::IsTouchPointInCanvas(engine::Canvas* canvas) {
    if (!TouchPlatform()) {
        const bool hit = HitsAt(canvas, Pointer());
        // Both slots take the mouse's answer, so a reader of either index sees the same state.
        for (TouchData& slot : IsTouchToCanvas) slot = {hit, 0};
        return;
    }
    // Without a first touch slot 0 keeps its last answer, whereas slot 1 is reset below as soon as
    // the second touch is gone.
    if (const Touch* t0 = TouchAt(0)) IsTouchToCanvas[0] = {HitsAt(canvas, At(*t0)), t0->fingerId};
    if (const Touch* t1 = TouchAt(1)) {
        IsTouchToCanvas[1] = {HitsAt(canvas, At(*t1)), t1->fingerId};
    } else {
        IsTouchToCanvas[1] = {false, -1};
    }
}

std::vector<engine::RaycastResult> InputManager::IsPointerOverUIObject(engine::Canvas* canvas, Vector2 screenPosition) {
    return CanvasRaycast(canvas, screenPosition);
}

// Asks the event system instead of one canvas's raycaster; without an event system nothing counts
// as hit, and no warning is logged.
bool InputManager::IsPointerOverUIObject(Vector2 screenPosition) {
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    std::vector<engine::RaycastResult> results;
    es->RaycastAll(screenPosition, results);
    return !results.empty();
}

void InputManager::IsTouchPointInBanRect(engine::Canvas* canvas) {
    if (!TouchPlatform()) {
        const bool hit = HitsAt(canvas, Pointer());
        for (TouchData& slot : IsTouchBanRect) slot = {hit, 0};
        IsTouchJoystick = {OnJoystick(canvas, Pointer()), 0};
        return;
    }
    // A slot keeps the finger that went down on the interface until TouchEndedBanRect frees it.
    const auto claim = [canvas](TouchData& slot, const Touch& t) {
        // A slot whose finger missed keeps the id -1, so the next call tests it again and a finger
        // that slides onto the canvas later is still claimed. Once claimed, the slot is no longer
        // tested and isTouch stays true even if the finger slides off.
        if (slot.touchId != -1) return;
        slot.isTouch = HitsAt(canvas, At(t));
        if (slot.isTouch) slot.touchId = t.fingerId;
    };
    const auto joystick = [canvas](const Touch& t) {
        // The first finger found on the joystick holds the record; further calls leave it alone
        // while isTouch is set.
        if (IsTouchJoystick.isTouch) return;
        IsTouchJoystick.isTouch = OnJoystick(canvas, At(t));
        if (IsTouchJoystick.isTouch) IsTouchJoystick.touchId = t.fingerId;
    };
    const Touch* t0 = TouchAt(0);
    if (t0) {
        claim(IsTouchBanRect[0], *t0);
        joystick(*t0);
    }
    const Touch* t1 = TouchAt(1);
    if (!t1) {
        IsTouchBanRect[1] = {false, -1};
        return;
    }
    claim(IsTouchBanRect[1], *t1);
    joystick(*t1);
}

std::string InputManager::IsTouchInLimitArea(engine::Canvas* canvas, Vector2 screenPosition, const std::string& tag) {
    for (const engine::RaycastResult& r : CanvasRaycast(canvas, screenPosition)) {
        // Every hit is checked, not just the first, so a tagged object is found even when another
        // hit comes before it.
        if (engine::GameObject* go = r.gameObject.get(); go && go->CompareTag(tag)) return tag;
    }
    return "";
}

// Frees only the ids. isTouch keeps its last answer until the next ban check rewrites it, so an id
// of -1 is the sign of a free slot.
void InputManager::TouchEndedBanRect() {
    if (!TouchPlatform()) {
        for (TouchData& slot : IsTouchBanRect) slot.touchId = -1;
        return;
    }
    // The slot's finger is looked up by its id, so that a slot frees whichever index its touch has now.
    for (TouchData& slot : IsTouchBanRect) {
        if (slot.touchId == -1) continue;
        for (const Touch& t : Input::touches()) {
            if (t.fingerId == slot.touchId && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)) {
                slot.touchId = -1;
                break;
            }
        }
    }
}

void InputManager::RelieveBan() {
    for (TouchData& canvasSlot : IsTouchToCanvas) {
        for (const TouchData& banSlot : IsTouchBanRect) {
            if (canvasSlot.touchId == banSlot.touchId) {
                canvasSlot.isTouch = banSlot.isTouch;
                // Ends both loops, so one call changes at most one canvas slot.
                return;
            }
        }
    }
}

Vector3 InputManager::DeltaPosition() {
    if (engine::Application::isMobilePlatform()) return GetTouchDeltaPosition();
    return {Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y"), 0};
}

bool InputManager::IsProhibitPenetrationToGround(engine::GameObject* go) {
    // A missing object gets the same answer as one tagged as a move or rotation area.
    if (!go) return true;
    return go->CompareTag(MoveArea) || go->CompareTag(RotationArea);
}

engine::RaycastResult InputManager::GetTouchRaycastResult(engine::Canvas* canvas, Vector2 screenPosition) {
    auto results = CanvasRaycast(canvas, screenPosition);
    // A miss gives a default-constructed result instead of an error, so callers have to check what
    // it holds.
    return results.empty() ? engine::RaycastResult{} : results.front();
}

void InputManager::Update() {
    engine::Camera* cam = engine::Camera::main();
    // Without a main camera the last rate stays in use and the camera position below counts as the
    // origin.
    if (cam) screenRate = cam->orthographicSize / 5.4f;
    const Vector3 p = Pointer();
    const float halfX = screenX / 2;
    const float halfY = screenY / 2;
    // Moves the origin to the screen's centre and pins a pointer outside the window to the edge.
    // On a 1920 wide screen x = 1920 gives 960, and x = 2000 gives 960 too.
    screenPos.x = std::clamp(p.x - halfX, -halfX, halfX);
    screenPos.y = std::clamp(p.y - halfY, -halfY, halfY);
    const Vector3 camPos = cam ? cam->transform()->position() : Vector3{};
    // With an orthographic size of 5.4 the rate is 1, so a screenPos.x of 960 lies 9.6 units right
    // of the camera; at size 10.8 the rate is 2 and the distance 19.2.
    mousePos = {camPos.x + screenPos.x * screenRate / 100, camPos.y + screenPos.y * screenRate / 100};
    if (engine::Transform* t = testObj.get()) t->SetPosition({mousePos.x, mousePos.y, 0});
}

// Static state outlives the components, so it is put back by hand. The values repeat the
// initialisers at the top; a new static needs a line in both places.
void InputManager::ResetStatics() {
    instance = nullptr;
    MoveArea = "MoveArea";
    RotationArea = "RotationArea";
    TouchArea = TouchAreaType::Normal;
    focusPos = {};
    IsTouchToCanvas = {};
    IsTouchBanRect = {};
    IsTouchJoystick = {};
    IsCanCameraRatote = false;
    g_loggedNoRaycast = false;
}

}  // namespace bingo

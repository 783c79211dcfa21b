// Injected input, applied once a frame: touches with phases, the pointer and its buttons, keys, text.
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace engine {

// Injected calls only append to a queue in one shared State, and NewFrame later replays that queue
// into the touches, buttons, keys and text that the queries read. The first injected event also
// registers NewFrame as a frame hook, so injecting needs no set-up call. NewFrame first clears
// what lasted for one frame, then applies events until one must wait, and finally lets the oldest
// touch drive the pointer.
bool Input::simulateMouseWithTouches = true;
bool Input::multiTouchEnabled = true;

namespace {

enum class EventKind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Scroll, KeyDown, KeyUp, Text };

// One queued call. The meaning of id and position depends on kind: Scroll carries its delta in
// position, and MouseMove, Scroll and Text leave id at 0.
struct Event {
    EventKind kind;
    int id = 0;  // finger, button or key
    Vector2 position;
    // Read only when a finger is lifted or cancelled; false leaves the touch at its last known
    // position.
    bool hasPosition = false;
    std::string text;
};

// touches, mouse, buttons and keys carry over from frame to frame. The deltas, the Down and Up
// sets and typed describe a single frame, and NewFrame starts them afresh.
struct State {
    std::deque<Event> pending;
    // Kept in the order in which the fingers went down, so the front is the oldest touch. An ended
    // touch stays for the rest of its frame so that callers can see its last phase.
    std::vector<Touch> touches;
    Vector2 mouse;
    Vector2 mouseDelta;
    Vector2 scroll;
    std::array<bool, 3> buttons{};
    std::array<bool, 3> buttonsDown{};
    std::array<bool, 3> buttonsUp{};
    std::set<int> keys;
    std::set<int> keysDown;
    std::set<int> keysUp;
    std::string typed;
    bool installed = false;
};

// Built at the first call, so it doesn't depend on the order in which source files initialise
// their globals.
State& S() {
    static State state;
    return state;
}

void Queue(Event e) {
    Input::Install();
    S().pending.push_back(std::move(e));
}

// The pointer goes into the vector, so it holds only until a touch is added or erased. Touches
// that ended in this frame are found too.
Touch* FindTouch(int fingerId) {
    for (Touch& t : S().touches) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

}  // namespace

void Input::NewFrame() {
    State& s = S();
    // Ended touches have been visible for one frame by now. They must go before events are
    // applied, or the same finger could not go down again: FindTouch would still report it as
    // down.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = Time::unscaledDeltaTime();
    }
    // Taken before the events and the touch simulation, so that mouseDelta covers movement from
    // both.
    const Vector2 mouseBefore = s.mouse;
    s.buttonsDown = {};
    s.buttonsUp = {};
    s.keysDown.clear();
    s.keysUp.clear();
    s.typed.clear();
    s.scroll = {};

    // Apply events in order; an event that would change a phase already changed this frame waits for the
    // next frame, together with everything after it.
    std::set<int> touchedFingers;
    std::set<int> changedButtons;
    std::set<int> changedKeys;
    // A deferred event stays at the front and holds back all later ones, which keeps their order.
    // Two PressKey calls for one key queued together thus take four frames: down, up, down, up.
    while (!s.pending.empty()) {
        Event& e = s.pending.front();
        bool defer = false;
        switch (e.kind) {
            case EventKind::TouchDown:
                // Tested before FindTouch: a finger lifted earlier in this frame is still in the
                // list as Ended, and its new press should wait a frame instead of being dropped as
                // already down.
                if (touchedFingers.count(e.id)) {
                    defer = true;
                    break;
                }
                if (FindTouch(e.id)) {
                    Log::Warning("Input: finger " + std::to_string(e.id) + " is already down");
                    break;
                }
                s.touches.push_back(Touch{e.id, e.position, {}, Time::unscaledDeltaTime(), 1, TouchPhase::Began});
                touchedFingers.insert(e.id);
                break;
            case EventKind::TouchMove:
                if (Touch* t = FindTouch(e.id)) {
                    // Moves within a frame add up: from (0,0) to (3,0) and then to (5,0) gives a
                    // delta of (5,0).
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    // A touch that began in this frame keeps Began even if it also moves, so
                    // callers don't miss the start.
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                }
                break;
            case EventKind::TouchUp:
            case EventKind::TouchCancel:
                if (Touch* t = FindTouch(e.id)) {
                    if (touchedFingers.count(e.id)) {
                        defer = true;
                        break;
                    }
                    if (e.hasPosition) {
                        t->deltaPosition += e.position - t->position;
                        t->position = e.position;
                    }
                    t->phase = e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                    touchedFingers.insert(e.id);
                }
                break;
            case EventKind::MouseMove: s.mouse = e.position; break;
            case EventKind::MouseDown:
            case EventKind::MouseUp: {
                // The arrays have three entries. This break leaves defer false, so an event for
                // another button is dropped.
                if (e.id < 0 || e.id > 2) break;
                if (changedButtons.count(e.id)) {
                    defer = true;
                    break;
                }
                const bool down = e.kind == EventKind::MouseDown;
                // A press of a button already held, or a release of one already up, sets no edge
                // and isn't recorded as a change, so it doesn't delay later events for that
                // button.
                if (s.buttons[e.id] != down) {
                    s.buttons[e.id] = down;
                    (down ? s.buttonsDown : s.buttonsUp)[e.id] = true;
                    changedButtons.insert(e.id);
                }
                break;
            }
            case EventKind::Scroll: s.scroll += e.position; break;
            case EventKind::KeyDown:
            case EventKind::KeyUp: {
                if (changedKeys.count(e.id)) {
                    defer = true;
                    break;
                }
                const bool down = e.kind == EventKind::KeyDown;
                // count gives 0 or 1, compared here with the state the event asks for. Repeated
                // KeyDown events for a held key therefore add neither a new keysDown entry nor
                // another typed character.
                if (s.keys.count(e.id) != (down ? 1u : 0u)) {
                    if (down) {
                        s.keys.insert(e.id);
                        s.keysDown.insert(e.id);
                        // Appended in queue order along with Text events, so the text "ab"
                        // followed by Backspace reads as "ab\b".
                        if (e.id == static_cast<int>(KeyCode::Backspace)) s.typed += '\b';
                        if (e.id == static_cast<int>(KeyCode::Return) || e.id == static_cast<int>(KeyCode::KeypadEnter))
                            s.typed += '\n';
                    } else {
                        s.keys.erase(e.id);
                        s.keysUp.insert(e.id);
                    }
                    changedKeys.insert(e.id);
                }
                break;
            }
            case EventKind::Text: s.typed += e.text; break;
        }
        if (defer) break;
        // e refers to the front element, so it is removed only once the switch has finished with
        // it.
        s.pending.pop_front();
    }

    // The pointer follows the first finger.
    if (simulateMouseWithTouches && !s.touches.empty()) {
        // Runs after the events, so a touch overrides a SetMousePosition of the same frame. When
        // the oldest touch is erased, the next one takes over the pointer, but having begun
        // earlier it doesn't press button 0 again.
        const Touch& first = s.touches.front();
        s.mouse = first.position;
        if (first.phase == TouchPhase::Began && !s.buttons[0]) {
            s.buttons[0] = true;
            s.buttonsDown[0] = true;
        } else if ((first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled) && s.buttons[0]) {
            s.buttons[0] = false;
            s.buttonsUp[0] = true;
        }
    }
    // Includes the jump to a new touch: with the pointer at (0,0), a finger landing at (100,50)
    // gives a delta of (100,50).
    s.mouseDelta = s.mouse - mouseBefore;
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) {
        Log::Error("Input.GetTouch: index " + std::to_string(index) + " out of " + std::to_string(t.size()) + " touches");
        return Touch{};
    }
    return t[static_cast<std::size_t>(index)];
}

// Refers to the live list, which the next NewFrame changes; copy it to keep a frame's touches.
const std::vector<Touch>& Input::touches() { return S().touches; }
bool Input::touchSupported() { return Application::isMobilePlatform(); }
Vector3 Input::mousePosition() { return {S().mouse.x, S().mouse.y, 0}; }
bool Input::mousePresent() { return !Application::isMobilePlatform(); }

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonsUp[b]; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::GetKey(KeyCode k) { return S().keys.count(static_cast<int>(k)) > 0; }
bool Input::GetKeyDown(KeyCode k) { return S().keysDown.count(static_cast<int>(k)) > 0; }
bool Input::GetKeyUp(KeyCode k) { return S().keysUp.count(static_cast<int>(k)) > 0; }
bool Input::anyKey() { return !S().keys.empty() || S().buttons[0] || S().buttons[1] || S().buttons[2]; }
bool Input::anyKeyDown() {
    return !S().keysDown.empty() || S().buttonsDown[0] || S().buttonsDown[1] || S().buttonsDown[2];
}
const std::string& Input::inputString() { return S().typed; }

float Input::GetAxis(std::string_view name) {
    const State& s = S();
    const auto key = [&](KeyCode k) { return s.keys.count(static_cast<int>(k)) > 0; };
    if (name == "Mouse X") return s.mouseDelta.x * 0.1f;
    if (name == "Mouse Y") return s.mouseDelta.y * 0.1f;
    if (name == "Mouse ScrollWheel") return s.scroll.y;
    if (name == "Horizontal") {
        // Each side is a bool that counts as 0 or 1, so Right alone gives 1, A alone gives -1, and
        // opposite keys held together give 0.
        return static_cast<float>((key(KeyCode::RightArrow) || key(KeyCode::D)) - (key(KeyCode::LeftArrow) || key(KeyCode::A)));
    }
    if (name == "Vertical") {
        return static_cast<float>((key(KeyCode::UpArrow) || key(KeyCode::W)) - (key(KeyCode::DownArrow) || key(KeyCode::S)));
    }
    Log::Warning("Input axis \"" + std::string(name) + "\" is not set up");
    return 0;
}

void Input::TouchDown(int fingerId, Vector2 p) { Queue({EventKind::TouchDown, fingerId, p, true, {}}); }
void Input::TouchMove(int fingerId, Vector2 p) { Queue({EventKind::TouchMove, fingerId, p, true, {}}); }
void Input::TouchUp(int fingerId) { Queue({EventKind::TouchUp, fingerId, {}, false, {}}); }
void Input::TouchUp(int fingerId, Vector2 p) { Queue({EventKind::TouchUp, fingerId, p, true, {}}); }
void Input::TouchCancel(int fingerId) { Queue({EventKind::TouchCancel, fingerId, {}, false, {}}); }
void Input::SetMousePosition(Vector2 p) { Queue({EventKind::MouseMove, 0, p, true, {}}); }
void Input::MouseDown(int button) { Queue({EventKind::MouseDown, button, {}, false, {}}); }
void Input::MouseUp(int button) { Queue({EventKind::MouseUp, button, {}, false, {}}); }
void Input::Scroll(Vector2 delta) { Queue({EventKind::Scroll, 0, delta, true, {}}); }
void Input::KeyDown(KeyCode key) { Queue({EventKind::KeyDown, static_cast<int>(key), {}, false, {}}); }
void Input::KeyUp(KeyCode key) { Queue({EventKind::KeyUp, static_cast<int>(key), {}, false, {}}); }
void Input::TypeText(std::string text) { Queue({EventKind::Text, 0, {}, false, std::move(text)}); }

// The flag makes this cheap enough for Queue to call before each event. The order value -100
// places NewFrame after the scheduled taps' hook, which uses -150 in the same phase.
void Input::Install() {
    State& s = S();
    if (s.installed) return;
    s.installed = true;
    Engine::AddFrameHook(FramePhase::Input, [] { Input::NewFrame(); }, "input", -100);
    Engine::AddResetHook([] { Input::ResetStatics(); });
}

void Input::ResetStatics() {
    State& s = S();
    // The frame hook isn't removed here, so the flag has to survive the reset. Otherwise the next
    // injected event would register NewFrame a second time.
    const bool installed = s.installed;
    s = State{};
    s.installed = installed;
    simulateMouseWithTouches = true;
    multiTouchEnabled = true;
}

}  // namespace engine

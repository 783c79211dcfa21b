// engine::Input: the frame's touches, pointer and keys. Tests and tools inject events; each frame's input
// phase applies them, so that every query answers the same within one frame. A finger that goes down and
// up before a frame shows "began" in one frame and "ended" in the next. On a touch device the pointer
// follows the first finger (simulateMouseWithTouches). Main thread only.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// Key codes with the usual engine values; letters are their lower-case characters.
enum class KeyCode {
    None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127, KeypadEnter = 271, UpArrow = 273, DownArrow, RightArrow, LeftArrow,
    Mouse0 = 323, Mouse1, Mouse2,
};

class Input {
public:
    // Queries: the state of the current frame.
    static int touchCount();
    // The touch at index; an index out of range logs an error and gives a touch with finger id -1.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();  // the platform is a phone
    static bool simulateMouseWithTouches;
    static bool multiTouchEnabled;

    static Vector3 mousePosition();
    static bool mousePresent();
    // Buttons 0 (left), 1 (right), 2 (middle); others are never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mouseScrollDelta();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Characters typed this frame ("\b" for backspace, "\n" for return).
    static const std::string& inputString();
    // "Mouse X" and "Mouse Y": this frame's pointer movement times 0.1; "Horizontal" and "Vertical": -1, 0
    // or 1 from the arrow keys and W, A, S, D; "Mouse ScrollWheel": the scroll's y. Unknown names give 0
    // with a warning.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }

    // Injection, applied at the next frame's input phase.
    static void TouchDown(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchUp(int fingerId);
    static void TouchUp(int fingerId, Vector2 position);
    static void TouchCancel(int fingerId);
    static void SetMousePosition(Vector2 position);
    static void MouseDown(int button = 0);
    static void MouseUp(int button = 0);
    static void Scroll(Vector2 delta);
    static void KeyDown(KeyCode key);
    static void KeyUp(KeyCode key);
    static void PressKey(KeyCode key) { KeyDown(key); KeyUp(key); }
    // UTF-8 text typed by the player.
    static void TypeText(std::string text);

    // Applies the injected events (the input phase calls it once a frame).
    static void NewFrame();
    // Adds the input phase to the engine's frame (once).
    static void Install();
    static void ResetStatics();
};

}  // namespace engine

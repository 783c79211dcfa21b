// Touch and pointer queries for the scroll views and the scripts: where the current touch or the mouse
// is, which finger went down or up this frame, how far a finger moved, and whether a finger lies on the
// interface, a joystick or a ban area. Each query has a touch branch (a run on a phone platform) and a
// mouse branch, so that desktop runs drive the same screens. At most two fingers are tracked; the canvas
// checks leave their answers in static records that the scripts read and write between calls.
// A query never reads a touch that is not there: it answers as for a missing touch. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

namespace bingo {

// Base of the manager components; Init does nothing here.
class Manager : public engine::Cloneable<Manager> {
public:
    virtual void Init() {}
};

// One tracked finger: whether the last check found it on the area, and its finger id (-1 none, 0 mouse).
struct TouchData {
    bool isTouch = false;
    std::int32_t touchId = -1;
    bool operator==(const TouchData&) const = default;
};

enum class TouchEvent { Down = 0, Up = 1, Move = 2 };
enum class TouchAreaType { Normal = 0, MoveArea = 1, RotationArea = 2, UI = 3 };

class InputManager : public engine::Cloneable<InputManager, Manager> {
public:
    InputManager() = default;
    InputManager(const InputManager&) = default;

    engine::Vector2 screenPos;
    engine::Vector2 mousePos;
    float screenX = 0;
    float screenY = 0;
    float screenRate = 0;
    float speed = 0;
    engine::Ref<engine::Transform> testObj;

    // The component whose Init ran last; null once it is destroyed.
    static engine::Ref<InputManager> instance;
    static std::string MoveArea;
    static std::string RotationArea;
    static TouchAreaType TouchArea;
    static engine::Vector3 focusPos;
    static std::array<TouchData, 2> IsTouchToCanvas;
    static std::array<TouchData, 2> IsTouchBanRect;
    static TouchData IsTouchJoystick;
    static bool IsCanCameraRatote;

    void Init() override;

    static engine::Vector3 GetTouchPosition();
    static engine::Vector3 GetTouchPosition(std::int32_t fingerId);
    static engine::Vector3 GetTouchDeltaPosition();
    static bool GetTouchEvent(TouchEvent e, std::int32_t index);
    static std::int32_t GetTouchId(TouchEvent e);
    static void ResetTouchBanRect() {}
    static engine::Vector3 GetTouchPoint();
    static engine::Vector3 GetFocusPoint();
    static void IsTouchPointInCanvas(engine::Canvas* canvas);
    static std::vector<engine::RaycastResult> IsPointerOverUIObject(engine::Canvas* canvas, engine::Vector2 screenPosition);
    static bool IsPointerOverUIObject(engine::Vector2 screenPosition);
    static void IsTouchPointInBanRect(engine::Canvas* canvas);
    static std::string IsTouchInLimitArea(engine::Canvas* canvas, engine::Vector2 screenPosition, const std::string& tag);
    static void TouchEndedBanRect();
    static void RelieveBan();
    static engine::Vector3 DeltaPosition();
    static bool IsProhibitPenetrationToGround(engine::GameObject* go);
    static engine::RaycastResult GetTouchRaycastResult(engine::Canvas* canvas, engine::Vector2 screenPosition);

    // A phone platform as the engine reports the running platform (the touch branch of the queries).
    static bool TouchPlatform();

    // The per-frame pointer tracking.
    void Update() override;

    static void ResetStatics();
};
ENGINE_RESET_HOOK(InputManager);

}  // namespace bingo

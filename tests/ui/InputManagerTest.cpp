// Touch and pointer queries over the desktop, touch-platform and mobile-flag identities, with fingers and
// the mouse injected through engine::Input and frames run by the engine: ids and phases, positions and
// deltas, the canvas records, ban slots held across frames, the joystick, missing touches, and the
// per-frame tracking with and without a main camera.
#include "ui/InputManager.h"

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace bingo {
// Printed by failed expectations.
inline std::ostream& operator<<(std::ostream& out, const TouchData& d) {
    // It has to live in the namespace of TouchData, where argument-dependent lookup finds it from
    // inside the test library. The flag prints as 1 or 0, for example {1, 4}.
    return out << "{" << d.isTouch << ", " << d.touchId << "}";
}
}  // namespace bingo

namespace {

using bingo::InputManager;
using bingo::TouchData;
using bingo::TouchEvent;
using engine::Application;
using engine::GameObject;
using engine::Input;
using engine::RuntimePlatform;
using engine::Vector2;
using engine::Vector3;

struct Identity {
    const char* name;
    RuntimePlatform platform;
    // Empty leaves the answer to the platform; a value overrides it, which is how the third
    // identity gets a desktop platform with the mobile flag on.
    std::optional<bool> mobile;
    bool touch;   // the touch branch (phone platform)
    bool mobileFlag;
};

// Tests pick rows by position, 0 for the desktop and 1 for the phone, and another table below runs
// parallel to this one. A new row belongs at the end and needs its partner there.
const Identity kIdentities[] = {
    {"desktop", RuntimePlatform::WindowsPlayer, std::nullopt, false, false},
    {"touch platform", RuntimePlatform::Android, std::nullopt, true, true},
    {"mobile flag on a desktop", RuntimePlatform::WindowsEditor, true, false, true},
};


class InputManagerTest : public testsupport::EngineFixture {
protected:
    // Builds an 800 x 600 screen with two images of 100 x 100: the button covers 150 to 250 on
    // both axes, the joystick 550 to 650 by 150 to 250. The manager is added but not initialised,
    // so the static queries have to work without an instance.
    InputManagerTest() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        GameObject* canvasObject = GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas = canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::GraphicRaycaster>();
        MakeImage("Button", canvasObject, {200, 200});
        MakeImage("Joystick", canvasObject, {600, 200})->SetTag("Joystick");
        manager = GameObject::Create("InputManager")->AddComponent<InputManager>();
    }

    // The centre is given in screen pixels and set as a world position after parenting. The image
    // component is what the raycaster can hit.
    GameObject* MakeImage(const char* name, GameObject* parent, Vector2 centre) {
        GameObject* go = GameObject::CreateWith<engine::RectTransform>(name, parent->transform());
        auto* rt = static_cast<engine::RectTransform*>(go->transform());
        rt->SetSizeDelta({100, 100});
        rt->SetPosition({centre.x, centre.y, 0});
        go->AddComponent<engine::Image>();
        return go;
    }

    // Both settings are written each time, so an override left by the previous identity cannot
    // leak into the next.
    void Use(const Identity& id) {
        Application::SetPlatform(id.platform);
        Application::SetMobilePlatform(id.mobile);
    }

    engine::Canvas* canvas = nullptr;
    InputManager* manager = nullptr;
    // As a member it is constructed before the constructor's body runs, so messages logged while
    // the scene is built count as well.
    testsupport::LogCapture log{true};
    static constexpr Vector2 kOnButton{200, 200};
    static constexpr Vector2 kOnJoystick{600, 200};
    static constexpr Vector2 kOnNothing{400, 450};
};

TEST_F(InputManagerTest, IdsPhasesPositionsAndDeltasFollowTheIdentity) {
    // What one identity should answer, in the order of kIdentities.
    struct Expect {
        int downId, moveIdWhileDown, upId, idWithoutTouches;
        Vector3 delta;  // DeltaPosition after moving by (10, 20)
        Vector3 focus;  // GetFocusPoint with focusPos (1, 2, 3)
    };
    // The first and third rows share the mouse's id 0, while the second and third share delta and
    // focus. So the ids go by the platform and the other two by the mobile flag. On the phone an
    // id is -1 when no finger is in the phase asked for.
    const Expect expects[] = {
        {0, 0, 0, 0, {1, 2, 0}, {1, 2, 3}},
        {5, -1, 5, -1, {10, 20, 0}, {260, 270, 0}},
        {0, 0, 0, 0, {10, 20, 0}, {260, 270, 0}},
    };
    for (std::size_t i = 0; i < std::size(kIdentities); ++i) {
        const Identity& id = kIdentities[i];
        const Expect& e = expects[i];
        SCOPED_TRACE(id.name);
        Use(id);
        // The three different numbers make it plain when GetFocusPoint hands back this static
        // value, as it does on the desktop.
        InputManager::focusPos = {1, 2, 3};

        Input::TouchDown(5, {250, 250});
        Step();
        EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Down), e.downId);
        // A finger that has just gone down is in its first phase and has not moved, so the phone
        // finds none for Move.
        EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Move), e.moveIdWhileDown);
        EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Up), id.touch ? -1 : 0);
        // The 0 is not a finger id: on the phone the only finger has id 5 and is still found, as
        // the first of the current touches.
        EXPECT_TRUE(InputManager::GetTouchEvent(TouchEvent::Down, 0));
        EXPECT_FALSE(InputManager::GetTouchEvent(TouchEvent::Up, 0));

        Input::TouchMove(5, {260, 270});
        Step();
        EXPECT_TRUE(InputManager::GetTouchEvent(TouchEvent::Move, 0));  // held, or the moved phase
        EXPECT_EQ(InputManager::GetTouchPosition(InputManager::GetTouchId(TouchEvent::Move)), (Vector3{260, 270, 0}));
        EXPECT_EQ(InputManager::GetTouchDeltaPosition(), (Vector3{10, 20, 0}));
        EXPECT_EQ(InputManager::DeltaPosition(), e.delta);
        EXPECT_EQ(InputManager::GetFocusPoint(), e.focus);
        EXPECT_EQ(InputManager::GetTouchPoint(), (Vector3{260, 270, 0}));

        Input::TouchUp(5);
        Step();
        // The lifted finger is still listed in the frame it ends, which is the one frame where its
        // id can be read for Up; after the next step it is gone.
        EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Up), e.upId);
        EXPECT_TRUE(InputManager::GetTouchEvent(TouchEvent::Up, 0));
        EXPECT_FALSE(InputManager::GetTouchEvent(TouchEvent::Move, 0));

        Step();
        EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Down), e.idWithoutTouches);
        EXPECT_FALSE(InputManager::GetTouchEvent(TouchEvent::Up, 0));
        EXPECT_EQ(InputManager::GetTouchPosition(7), (Vector3{260, 270, 0}));  // the pointer
        // The records are static and would carry over into the next identity.
        InputManager::ResetStatics();
    }
}

TEST_F(InputManagerTest, TheCanvasRecordsPickTheFingerOffTheInterface) {
    Use(kIdentities[1]);
    Input::TouchDown(0, kOnButton);
    Input::TouchDown(1, kOnNothing);
    Step();
    InputManager::IsTouchPointInCanvas(canvas);
    // A record pairs whether the finger is over the canvas's interface with that finger's id.
    // Without an argument GetTouchPosition then takes the finger whose flag is false, here finger
    // 1.
    EXPECT_EQ(InputManager::IsTouchToCanvas[0], (TouchData{true, 0}));
    EXPECT_EQ(InputManager::IsTouchToCanvas[1], (TouchData{false, 1}));
    EXPECT_EQ(InputManager::GetTouchPosition(), (Vector3{kOnNothing.x, kOnNothing.y, 0}));

    // The second finger lifts: the first alone is on the button, so no touch position and no delta.
    Input::TouchUp(1);
    Input::TouchMove(0, {210, 190});
    // Two frames: in the first the lifted finger is still listed as ended, and only in the second
    // is it gone, so that its record falls back to -1.
    Step(2);
    InputManager::IsTouchPointInCanvas(canvas);
    EXPECT_EQ(InputManager::IsTouchToCanvas[1], (TouchData{false, -1}));
    EXPECT_EQ(InputManager::GetTouchPosition(), Vector3{});
    // The remaining finger does move by (10, 10), but it is on the button, so the delta stays
    // zero.
    Input::TouchMove(0, {220, 200});
    Step();
    EXPECT_EQ(InputManager::GetTouchDeltaPosition(), Vector3{});

    // On a desktop both records follow the pointer, with the mouse's id 0.
    Input::TouchUp(0);
    Step(2);
    Use(kIdentities[0]);
    Input::SetMousePosition(kOnButton);
    Step();
    InputManager::IsTouchPointInCanvas(canvas);
    EXPECT_EQ(InputManager::IsTouchToCanvas[0], (TouchData{true, 0}));
    EXPECT_EQ(InputManager::IsTouchToCanvas[1], (TouchData{true, 0}));
    // The form without a canvas answers yes or no, while the one with a canvas returns the list of
    // hits.
    EXPECT_FALSE(InputManager::IsPointerOverUIObject(kOnNothing));
    EXPECT_TRUE(InputManager::IsPointerOverUIObject(kOnButton));
    ASSERT_EQ(InputManager::IsPointerOverUIObject(canvas, kOnJoystick).size(), 1u);
    EXPECT_EQ(InputManager::GetTouchRaycastResult(canvas, kOnJoystick).gameObject->name(), "Joystick");
    EXPECT_FALSE(InputManager::GetTouchRaycastResult(canvas, kOnNothing).isValid());
}

TEST_F(InputManagerTest, MissingTouchesGetTheAnswersOfNoTouchWithoutAnInputError) {
    Use(kIdentities[1]);
    Input::SetMousePosition({30, 40});
    Step();
    // Both records are filled by hand, one with a finger that does not exist and one with a freed
    // slot, to see whether a check without touches overwrites them.
    InputManager::IsTouchToCanvas[0] = {true, 9};
    InputManager::IsTouchBanRect[0] = {true, -1};
    // Asking for a missing finger by id falls back to the mouse position, whereas the forms
    // without an argument answer zero.
    EXPECT_EQ(InputManager::GetTouchPosition(3), (Vector3{30, 40, 0}));
    EXPECT_EQ(InputManager::GetTouchPosition(), Vector3{});
    EXPECT_EQ(InputManager::GetTouchDeltaPosition(), Vector3{});
    EXPECT_FALSE(InputManager::GetTouchEvent(TouchEvent::Down, 1));
    EXPECT_FALSE(InputManager::GetTouchEvent(TouchEvent::Move, 0));
    EXPECT_EQ(InputManager::GetTouchId(TouchEvent::Down), -1);
    // With no touches all three calls must leave the records as they were, including the made-up
    // finger 9.
    InputManager::IsTouchPointInCanvas(canvas);
    InputManager::IsTouchPointInBanRect(canvas);
    InputManager::TouchEndedBanRect();
    EXPECT_EQ(InputManager::IsTouchToCanvas[0], (TouchData{true, 9}));
    EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, -1}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
}

TEST_F(InputManagerTest, ABanSlotHoldsItsFingerAcrossFramesUntilItEnds) {
    Use(kIdentities[1]);
    struct Case {
        int finger;
        bool cancel;
    };
    // Finger 7 is the telling case: it is the only touch, so its index is 0, and the slot must
    // still hold 7. The last case ends the same finger by cancelling, which has to free the slot
    // just as lifting does.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{7, false}, Case{7, true}}) {
        SCOPED_TRACE("finger " + std::to_string(c.finger) + (c.cancel ? " cancelled" : ""));
        Input::TouchDown(c.finger, kOnButton);
        Step();
        InputManager::IsTouchPointInBanRect(canvas);
        // Called right after the check, as in a frame of the game: a finger that is still down
        // must keep its slot.
        InputManager::TouchEndedBanRect();
        EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, c.finger}));
        EXPECT_EQ(InputManager::IsTouchBanRect[1], (TouchData{false, -1}));

        // Moving off the interface keeps the slot; frames without a check keep it too.
        Input::TouchMove(c.finger, kOnNothing);
        Step(3);
        InputManager::IsTouchPointInBanRect(canvas);
        InputManager::TouchEndedBanRect();
        EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, c.finger}));

        if (c.cancel) {
            Input::TouchCancel(c.finger);
        } else {
            Input::TouchUp(c.finger);
        }
        Step();
        InputManager::TouchEndedBanRect();
        EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, -1}));  // freed; the flag stays
        // The ended finger leaves the touch list before the next case starts, and the reset then
        // clears the flag that freeing left set.
        Step();
        InputManager::ResetStatics();
    }

    // The joystick record, once set, stays set; a second finger fills slot 1.
    Input::TouchDown(4, kOnJoystick);
    // Finger 8 is off the interface, so slot 1 stays free at -1 although two fingers are down.
    Input::TouchDown(8, kOnNothing);
    Step();
    InputManager::IsTouchPointInBanRect(canvas);
    EXPECT_EQ(InputManager::IsTouchJoystick, (TouchData{true, 4}));
    EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, 4}));
    EXPECT_EQ(InputManager::IsTouchBanRect[1], (TouchData{false, -1}));
    Input::TouchMove(4, kOnNothing);
    Step();
    InputManager::IsTouchPointInBanRect(canvas);
    // The finger has left the joystick by now, so the record tells where the touch began to count
    // and not where it is.
    EXPECT_EQ(InputManager::IsTouchJoystick, (TouchData{true, 4}));

    // On a desktop both slots follow the pointer and end-of-touch frees both ids.
    Input::TouchUp(4);
    Input::TouchUp(8);
    Step(2);
    Use(kIdentities[0]);
    Input::SetMousePosition(kOnJoystick);
    Step();
    InputManager::IsTouchPointInBanRect(canvas);
    EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, 0}));
    // A new press on the joystick does replace the record: finger 4 gives way to the mouse's id 0.
    EXPECT_EQ(InputManager::IsTouchJoystick, (TouchData{true, 0}));
    InputManager::TouchEndedBanRect();
    EXPECT_EQ(InputManager::IsTouchBanRect[0], (TouchData{true, -1}));
    EXPECT_EQ(InputManager::IsTouchBanRect[1], (TouchData{true, -1}));
}

// RelieveBan compares finger ids between the two pairs of records and copies the ban flag to the
// canvas record at the first match, then stops.
TEST_F(InputManagerTest, RelieveBanCopiesTheFlagOfTheFirstPairWithTheSameFinger) {
    struct Case {
        const char* what;
        TouchData canvas0, canvas1, ban0, ban1;
        bool canvas0After, canvas1After;
    };
    // In the first row -1 counts as an id like any other: canvas 0 meets ban 0 and becomes true.
    // Canvas 1 would match ban 0 too but stays false, which shows the stop after one copy. In the
    // second row canvas 0 with finger 3 passes over ban 0 and takes true from ban 1. In the third
    // the copied flag is false, so a copy can also clear.
    const Case cases[] = {
        {"all free", {false, -1}, {false, -1}, {true, -1}, {false, -1}, true, false},
        {"canvas 0 matches ban 1", {false, 3}, {false, -1}, {false, 2}, {true, 3}, true, false},
        {"only canvas 1 matches", {false, 5}, {true, 2}, {true, 6}, {false, 2}, false, false},
        {"no pair", {true, 1}, {true, 2}, {false, 3}, {false, 4}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputManager::IsTouchToCanvas = {c.canvas0, c.canvas1};
        InputManager::IsTouchBanRect = {c.ban0, c.ban1};
        InputManager::RelieveBan();
        EXPECT_EQ(InputManager::IsTouchToCanvas[0].isTouch, c.canvas0After);
        EXPECT_EQ(InputManager::IsTouchToCanvas[1].isTouch, c.canvas1After);
    }
}

TEST_F(InputManagerTest, LimitAreasTagsAndCanvasesWithoutARaycaster) {
    EXPECT_EQ(InputManager::IsTouchInLimitArea(canvas, kOnNothing, "Joystick"), "");
    // The point does hit an image here, but one without the tag; the answer is the tag itself on a
    // match and an empty string otherwise.
    EXPECT_EQ(InputManager::IsTouchInLimitArea(canvas, kOnButton, "Joystick"), "");
    EXPECT_EQ(InputManager::IsTouchInLimitArea(canvas, kOnJoystick, "Joystick"), "Joystick");

    GameObject* move = GameObject::Create("Ground");
    move->SetTag("MoveArea");
    GameObject* other = GameObject::Create("Tree");
    // No object at all counts as prohibited, like the two tagged areas; an object with neither tag
    // does not.
    EXPECT_TRUE(InputManager::IsProhibitPenetrationToGround(nullptr));
    EXPECT_TRUE(InputManager::IsProhibitPenetrationToGround(move));
    EXPECT_FALSE(InputManager::IsProhibitPenetrationToGround(other));
    other->SetTag("RotationArea");
    EXPECT_TRUE(InputManager::IsProhibitPenetrationToGround(other));

    // A canvas without a raycaster hits nothing, said once.
    GameObject* bare = GameObject::CreateWith<engine::RectTransform>("Bare");
    auto* bareCanvas = bare->AddComponent<engine::Canvas>();
    // The image lies under the point asked for, so the empty answers come from the lack of a
    // raycaster and not from a miss. Two queries follow and together they may log one warning.
    MakeImage("Covered", bare, kOnNothing);
    EXPECT_TRUE(InputManager::IsPointerOverUIObject(bareCanvas, kOnNothing).empty());
    EXPECT_EQ(InputManager::IsTouchInLimitArea(bareCanvas, kOnNothing, "Untagged"), "");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u) << log.All();
    EXPECT_TRUE(log.Contains("graphic raycaster"));
}

TEST_F(InputManagerTest, TrackingMapsThePointerThroughTheMainCamera) {
    Use(kIdentities[0]);
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 10.8f;  // screenRate 2
    cameraObject->transform()->SetPosition({3, 4, -10});
    GameObject* marker = GameObject::Create("Marker");
    manager->testObj = marker->transform();

    Input::SetMousePosition({500, 400});
    // The rate is already worked out in this first frame, but the screen size is only taken over
    // by Init. With half sizes of 0 the pointer's offset is clamped to nothing, which leaves the
    // camera's (3, 4).
    Step();
    // Before Init the screen is 0 by 0: no offset, the camera's own position.
    EXPECT_FLOAT_EQ(manager->screenRate, 2.0f);
    EXPECT_EQ(manager->screenPos, Vector2{});
    EXPECT_EQ(manager->mousePos, (Vector2{3, 4}));
    EXPECT_EQ(InputManager::instance.get(), nullptr);

    manager->Init();
    EXPECT_EQ(InputManager::instance.get(), manager);
    Step();
    // The offset is measured from the middle of the screen: (500, 400) less (400, 300).
    EXPECT_EQ(manager->screenPos, (Vector2{100, 100}));
    // At rate 2 the 100 pixels become 2 world units, added to the camera's (3, 4). The marker
    // follows to the same point with z at 0, not at the camera's -10.
    EXPECT_EQ(manager->mousePos, (Vector2{5, 6}));
    EXPECT_EQ(marker->transform()->position(), (Vector3{5, 6, 0}));
    Input::SetMousePosition({2000, -50});  // clamped to the screen's half sizes
    Step();
    // Unclamped, the offset would be (1600, -350); the limits are half the screen, 400 and 300.
    EXPECT_EQ(manager->screenPos, (Vector2{400, -300}));

    // Without a main camera the rate stays and the camera is taken at (0, 0).
    engine::DestroyImmediate(cameraObject);
    Input::SetMousePosition({500, 400});
    Step();
    EXPECT_FLOAT_EQ(manager->screenRate, 2.0f);
    // The offset is (100, 100) again and the kept rate turns it into (2, 2), now with nothing
    // added for the camera.
    EXPECT_EQ(manager->mousePos, (Vector2{2, 2}));

    // Destroying the manager must clear the static instance, or later code would find an object
    // that is gone.
    engine::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(InputManager::instance.get(), nullptr);
}

}  // namespace

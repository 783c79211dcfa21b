// The touch and pointer queries as a script sees them: the static records by reference (a script's write
// is what the next query reads), the enumerations, both overloads of the position and pointer queries,
// the raycast results, the instance handle, and a bad event value as a Lua error.
#include "support/lua/LuaTestFixture.h"

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/InputManager.h"

namespace bingotest {
namespace {

using bingo::InputManager;
using engine::GameObject;
using engine::Input;

class InputManagerScript : public LuaTest {
protected:
    InputManagerScript() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        GameObject* canvasObject = GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::GraphicRaycaster>();
        GameObject* button = GameObject::CreateWith<engine::RectTransform>("Button", canvasObject->transform());
        auto* rt = static_cast<engine::RectTransform*>(button->transform());
        rt->SetSizeDelta({100, 100});
        rt->SetPosition({200, 200, 0});
        button->AddComponent<engine::Image>();
        button->SetTag("Joystick");
        GameObject* managerObject = GameObject::Create("InputManager");
        managerObject->AddComponent<InputManager>();
        bingo::lua::Push(L(), canvasObject);
        lua_setglobal(L(), "canvasObject");
        bingo::lua::Push(L(), managerObject);
        lua_setglobal(L(), "managerObject");
        Run(R"(
            canvas = canvasObject:GetComponent("Canvas")
            manager = managerObject:GetComponent("InputManager")
        )");
    }
};

TEST_F(InputManagerScript, TheRecordsAreTheStaticOnesByReference) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    Input::TouchDown(3, {200, 200});  // on the button
    Input::TouchDown(6, {500, 450});
    Step();
    EXPECT_EQ(Eval<int>("TouchEvent.Down + TouchEvent.Up * 10 + TouchEvent.Move * 100"), 210);
    EXPECT_EQ(Eval<int>("TouchAreaType.UI"), 3);

    // The canvas check fills both slots; the script reads them through the class.
    Run("InputManager.IsTouchPointInCanvas(canvas)");
    EXPECT_TRUE(Eval<bool>("InputManager.IsTouchToCanvas[0].isTouch and InputManager.IsTouchToCanvas[0].touchId == 3"));
    EXPECT_TRUE(Eval<bool>("not InputManager.IsTouchToCanvas[1].isTouch and InputManager.IsTouchToCanvas[1].touchId == 6"));
    EXPECT_EQ(Eval<std::vector<float>>("{InputManager.GetTouchPosition().x, InputManager.GetTouchPosition().y}"),
              (std::vector<float>{500, 450}));

    // A script's writes are what the next query reads, and what compiled code sees.
    Run(R"(
        local slot = InputManager.IsTouchToCanvas[0]
        slot.isTouch = false
        InputManager.IsTouchToCanvas[1].touchId = 42
        InputManager.IsTouchBanRect[1].isTouch = true
        InputManager.IsTouchJoystick.touchId = 5
    )");
    EXPECT_FALSE(InputManager::IsTouchToCanvas[0].isTouch);
    EXPECT_EQ(InputManager::IsTouchToCanvas[1].touchId, 42);
    EXPECT_TRUE(InputManager::IsTouchBanRect[1].isTouch);
    EXPECT_EQ(InputManager::IsTouchJoystick.touchId, 5);
    EXPECT_FLOAT_EQ(Eval<float>("InputManager.GetTouchPosition().x"), 200);  // the first finger again

    // Both overloads of the finger position; -1 (no finger) is the pointer, which follows the first finger.
    Input::TouchMove(3, {210, 220});
    Step();
    EXPECT_EQ(Eval<int>("InputManager.GetTouchId(TouchEvent.Move)"), -1);
    EXPECT_FLOAT_EQ(Eval<float>("InputManager.GetTouchPosition(6).x"), 500);
    EXPECT_EQ(Eval<std::vector<float>>("{InputManager.GetTouchPosition(-1).x, InputManager.GetTouchPosition(-1).y}"),
              (std::vector<float>{Input::mousePosition().x, Input::mousePosition().y}));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 210);
}

TEST_F(InputManagerScript, PointerQueriesRaycastsAndTheInstance) {
    Run(R"(
        hits = InputManager.IsPointerOverUIObject(canvas, Vector2(200, 200))
        overAny = InputManager.IsPointerOverUIObject(Vector2(200, 200))
        overNone = InputManager.IsPointerOverUIObject(Vector2(700, 500))
        first = InputManager.GetTouchRaycastResult(canvas, Vector2(200, 200))
        none = InputManager.GetTouchRaycastResult(canvas, Vector2(700, 500))
        tagged = InputManager.IsTouchInLimitArea(canvas, Vector2(200, 200), "Joystick")
        untagged = InputManager.IsTouchInLimitArea(canvas, Vector2(700, 500), "Joystick")
    )");
    EXPECT_EQ(Eval<int>("#hits"), 1);
    EXPECT_TRUE(Eval<bool>("overAny and not overNone"));
    EXPECT_EQ(Eval<std::string>("first.gameObject.name"), "Button");
    EXPECT_TRUE(Eval<bool>("first.isValid and not none.isValid and none.gameObject == nil"));
    EXPECT_EQ(Eval<std::string>("tagged .. '|' .. untagged"), "Joystick|");

    EXPECT_TRUE(Eval<bool>("InputManager.instance == nil"));
    Run("manager:Init()");
    EXPECT_TRUE(Eval<bool>("InputManager.instance == manager and manager.screenX == 800 and manager.screenY == 600"));
    Run("Object.Destroy(managerObject)");
    Step();
    EXPECT_TRUE(Eval<bool>("InputManager.instance == nil"));

    // Values outside the enumerations are Lua errors, not undefined events.
    Run("ok, err = pcall(InputManager.GetTouchEvent, 7, 0)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("tostring(err)").find("TouchEvent"), std::string::npos);
}

}  // namespace
}  // namespace bingotest

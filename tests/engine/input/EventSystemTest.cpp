// Input and events: raycast order across canvases and siblings, canvas groups and masks, clicks that
// reach the nearest handler up the hierarchy, drags, touches with phases, and the widgets they drive.
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;

// Feeds mouse, touch and key input to a live EventSystem on an 800 x 600 screen and checks what is
// hit and which handlers run. The helpers place canvases and images in screen pixels, so that a
// test can aim at a known point. Raycasts are asked for directly and answer at once, while input
// calls take effect only when Step runs a frame. Tests must therefore step after each input they
// want handled, and sometimes between two inputs to keep them apart.
class EventSystemTest : public testsupport::EngineFixture {
protected:
    EventSystemTest() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    GameObject* MakeCanvas(const char* name, int sortOrder) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name);
        go->AddComponent<engine::Canvas>()->SetSortingOrder(sortOrder);
        // Without a raycaster nothing on the canvas can be hit.
        go->AddComponent<engine::GraphicRaycaster>();
        return go;
    }
    // A square image centred at (x, y) in screen pixels.
    GameObject* MakeImage(const char* name, GameObject* parent, float x, float y, float size) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent->transform());
        // The cast holds because CreateWith made the object with a RectTransform as its transform.
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta({size, size});
        rt->SetPosition({x, y, 0});
        go->AddComponent<engine::Image>();
        return go;
    }
    // An empty string stands for no hit, so the tables can compare names alone.
    std::string TopAt(Vector2 p) {
        const auto hit = engine::EventSystem::current()->RaycastTop(p);
        return hit.isValid() ? hit.gameObject->name() : "";
    }
    // A press and release made before one frame are handled over two frames, so it takes two steps
    // for the click to arrive.
    void Click(Vector2 p) {
        Input::SetMousePosition(p);
        Input::MouseDown();
        Input::MouseUp();
        Step(2);
    }
};

TEST_F(EventSystemTest, RaycastOrderAcrossCanvasesAndSiblings) {
    GameObject* low = MakeCanvas("Low", 0);
    GameObject* high = MakeCanvas("High", 5);
    MakeImage("LowBack", low, 400, 300, 200);
    MakeImage("LowFront", low, 400, 300, 100);  // later sibling: drawn on top
    MakeImage("HighCorner", high, 100, 100, 50);
    struct Case {
        Vector2 point;
        const char* top;
    };
    // LowBack spans x 300 to 500 and LowFront 350 to 450, so x = 480 can only hit LowBack.
    // HighCorner covers 75 to 125 on both axes.
    const Case cases[] = {
        {{400, 300}, "LowFront"}, {{480, 300}, "LowBack"}, {{100, 100}, "HighCorner"}, {{700, 500}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TopAt(c.point), c.top) << c.point;
    // A higher sort order wins over hierarchy order.
    MakeImage("HighCentre", high, 400, 300, 10);
    EXPECT_EQ(TopAt({400, 300}), "HighCentre");
    // Below Low's order of 0, so the whole canvas now lies behind, HighCentre included.
    high->GetComponent<engine::Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(TopAt({400, 300}), "LowFront");
    // Reordering siblings changes which is on top.
    low->transform()->Find("LowFront")->SetAsFirstSibling();
    EXPECT_EQ(TopAt({400, 300}), "LowBack");
    std::vector<engine::RaycastResult> all;
    engine::EventSystem::current()->RaycastAll({400, 300}, all);
    // LowBack, LowFront and HighCentre all cover the point. Covered objects are listed too, and
    // HighCorner is elsewhere.
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(EventSystemTest, HitsNeedRaycastTargetsActivityRaycastersAndLetThroughGroupsAndMasks) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* back = MakeImage("Back", canvas, 400, 300, 300);
    GameObject* panel = MakeImage("Panel", canvas, 400, 300, 100);
    // Three images of 300, 100 and 40 pixels share one centre, so taking one out of the raycast
    // reveals the next one below at the same point.
    GameObject* child = MakeImage("Child", panel, 400, 300, 40);
    EXPECT_EQ(TopAt({400, 300}), "Child");
    child->GetComponent<engine::Image>()->raycastTarget = false;
    EXPECT_EQ(TopAt({400, 300}), "Panel");
    auto* group = panel->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;  // the whole panel lets hits through
    // The child is a target again, so only the group on its parent can be what lets the hit
    // through to Back.
    child->GetComponent<engine::Image>()->raycastTarget = true;
    EXPECT_EQ(TopAt({400, 300}), "Back");
    auto* inner = child->AddComponent<engine::CanvasGroup>();
    inner->ignoreParentGroups = true;  // ...except where a group ignores its parents
    EXPECT_EQ(TopAt({400, 300}), "Child");
    group->blocksRaycasts = true;
    group->SetAlpha(0);  // invisible still catches
    // Still the child, although the alpha of the panel's group is 0. Only blocksRaycasts decides
    // about hits, not visibility.
    EXPECT_EQ(TopAt({400, 300}), "Child");
    // A mask clips its children's hits to its own rectangle.
    GameObject* masked = MakeImage("Masked", panel, 460, 300, 40);  // half outside the panel
    panel->AddComponent<engine::Mask>();
    // Masked spans x 440 to 480 and the panel 350 to 450. At 445 the point lies inside both, so
    // the mask lets the hit through.
    EXPECT_EQ(TopAt({445, 300}), "Masked");
    // At 470 the point is inside Masked but outside the panel, so the mask rejects it and the hit
    // falls to Back, which reaches to 550.
    EXPECT_EQ(TopAt({470, 300}), "Back");
    masked->SetActive(false);
    // An inactive object can't be hit, so the panel behind it answers.
    EXPECT_EQ(TopAt({445, 300}), "Panel");
    back->GetComponent<engine::Image>()->SetEnabled(false);
    EXPECT_EQ(TopAt({600, 300}), "");
    canvas->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false);
    // The panel and its child are still active here; switching off the canvas's raycaster alone
    // hides them from hits.
    EXPECT_EQ(TopAt({400, 300}), "");
}

TEST_F(EventSystemTest, AClickReachesTheNearestHandlerUpTheHierarchy) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* buttonGo = MakeImage("Button", canvas, 400, 300, 100);
    auto* button = buttonGo->AddComponent<engine::Button>();
    GameObject* label = GameObject::CreateWith<RectTransform>("Label", buttonGo->transform());
    label->AddComponent<engine::Text>()->SetText("OK");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Click({400, 300});  // on the label: the button up the hierarchy takes it
    EXPECT_EQ(clicks, 1);
    Click({600, 300});  // beside it
    EXPECT_EQ(clicks, 1);
    // Press on the button, release elsewhere: no click.
    Input::SetMousePosition({400, 300});
    Input::MouseDown();
    // Lets the press reach the button before the pointer moves away. Without this frame, press and
    // release wouldn't be seen at different places.
    Step(1);
    Input::SetMousePosition({700, 500});
    Input::MouseUp();
    Step(1);
    EXPECT_EQ(clicks, 1);
    // The button's own flag and the interactable flag of a group are separate switches. Either one
    // being off is enough to stop clicks, so each is tried alone.
    button->SetInteractable(false);
    Click({400, 300});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    buttonGo->AddComponent<engine::CanvasGroup>()->interactable = false;
    Click({400, 300});
    EXPECT_EQ(clicks, 1);
    buttonGo->GetComponent<engine::CanvasGroup>()->interactable = true;
    Click({400, 300});
    // Proves that the count stood still because of the flags and not because the button had
    // stopped working.
    EXPECT_EQ(clicks, 2);
    // Destroying the button in its own click is safe.
    button->onClick.AddListener([&] { engine::Destroy(buttonGo); });
    // The counting listener was added first and still runs, which makes 3. After that the object
    // is gone and the next click finds nothing to press.
    Click({400, 300});
    EXPECT_EQ(clicks, 3);
    Click({400, 300});
    EXPECT_EQ(clicks, 3);
}

TEST_F(EventSystemTest, PointerEventsInOrderWithDragsAndThreshold) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* target = MakeImage("Target", canvas, 400, 300, 200);
    std::vector<std::string> events;
    // Every callback appends to one list, so the test can compare the order across event kinds.
    // The number in the drag entry is the horizontal delta.
    auto* trigger = target->AddComponent<engine::EventTrigger>();
    trigger->onPointerDown = [&](engine::PointerEventData&) { events.push_back("down"); };
    trigger->onPointerUp = [&](engine::PointerEventData&) { events.push_back("up"); };
    trigger->onPointerClick = [&](engine::PointerEventData&) { events.push_back("click"); };
    trigger->onBeginDrag = [&](engine::PointerEventData&) { events.push_back("begin drag"); };
    trigger->onDrag = [&](engine::PointerEventData& e) { events.push_back("drag " + std::to_string(int(e.delta.x))); };
    trigger->onEndDrag = [&](engine::PointerEventData&) { events.push_back("end drag"); };
    Input::TouchDown(3, {400, 300});
    Step(1);
    Input::TouchMove(3, {405, 300});  // inside the drag threshold
    Step(1);
    // 20 pixels from the press point is past the threshold. The drag begins and reports its first
    // move in the same frame, with a delta of 420 - 405 = 15, counted from the last position and
    // not from the press.
    Input::TouchMove(3, {420, 300});
    Step(1);
    Input::TouchUp(3);
    Step(1);
    // The pressed object is the dragged one too, so the release still clicks it.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "begin drag", "drag 15", "up", "click", "end drag"}));
    events.clear();
    Input::TouchDown(4, {400, 300});
    Input::TouchUp(4);  // down and up before one frame: seen over two frames
    Step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"down"}));
    Step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(EventSystemTest, TouchPhasesAndThePointerFollowingTheFirstFinger) {
    Input::TouchDown(7, {10, 20});
    Input::TouchDown(8, {30, 40});
    Step(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 8);
    // The first finger also acts as the left mouse button and sets the mouse position; the second
    // finger doesn't move it.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (engine::Vector3{10, 20, 0}));
    Input::TouchMove(7, {15, 20});
    Step(1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    // A finger that stays down without moving is reported as Stationary, even in a frame where
    // another one moves.
    EXPECT_EQ(Input::GetTouch(1).phase, engine::TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetMouseButton(0));
    // The finger moved 5 pixels and the axis reads 0.5, a tenth of the pixel delta.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.5f);
    Input::TouchUp(7);
    Input::TouchCancel(8);
    Step(1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, engine::TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // Ended and cancelled touches stay listed for one frame so that they can be seen, and are gone
    // in the next.
    Step(1);
    EXPECT_EQ(Input::touchCount(), 0);
    testsupport::LogCapture log(true);
    // A bad index gives a touch with finger id -1 and logs an error; it doesn't throw.
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
    EXPECT_TRUE(log.Contains("out of", engine::LogType::Error));
    // One call stands for a whole key press: down in the next frame, up in the one after.
    Input::PressKey(engine::KeyCode::Return);
    Step(1);
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Return));
    EXPECT_FALSE(Input::GetKeyUp(engine::KeyCode::Return));
    Step(1);
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Return));
}

TEST_F(EventSystemTest, TogglesSlidersAndInputFieldsByPointerAndKeys) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* groupGo = GameObject::CreateWith<RectTransform>("Group", canvas->transform());
    auto* group = groupGo->AddComponent<engine::ToggleGroup>();
    auto* a = MakeImage("A", canvas, 100, 100, 50)->AddComponent<engine::Toggle>();
    auto* b = MakeImage("B", canvas, 200, 100, 50)->AddComponent<engine::Toggle>();
    // B has to be off before the click below, because that click is expected to switch it on.
    b->SetIsOnWithoutNotify(false);
    a->SetGroup(group);
    b->SetGroup(group);
    std::vector<bool> changes;
    b->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Click({200, 100});
    EXPECT_TRUE(b->isOn());
    // Switching B on leaves A off, since both belong to the same group.
    EXPECT_FALSE(a->isOn());
    Click({200, 100});  // the last one on stays on without switching off
    EXPECT_TRUE(b->isOn());
    // One entry only: the second click changed nothing and so raised no event.
    EXPECT_EQ(changes, (std::vector<bool>{true}));

    GameObject* sliderGo = MakeImage("Slider", canvas, 400, 400, 200);  // x from 300 to 500
    auto* slider = sliderGo->AddComponent<engine::Slider>();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // The point lies (350 - 300) / 200 = 0.25 along the slider, and 0.25 x 10 = 2.5 becomes 3 with
    // whole numbers.
    Click({350, 400});
    EXPECT_FLOAT_EQ(slider->value(), 3);  // a quarter, rounded
    slider->SetValue(42);
    // Values set from code are clamped to the maximum.
    EXPECT_FLOAT_EQ(slider->value(), 10);

    GameObject* fieldGo = MakeImage("Field", canvas, 600, 100, 80);
    auto* field = fieldGo->AddComponent<engine::InputField>();
    GameObject* textGo = GameObject::CreateWith<RectTransform>("Text", fieldGo->transform());
    // The field shows its text through this component, which has to be assigned by hand.
    field->textComponent = textGo->AddComponent<engine::Text>();
    field->characterLimit = 4;
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    // The click gives the field focus before any text is typed.
    Click({600, 100});
    EXPECT_TRUE(field->isFocused());
    // The three escaped bytes are one UTF-8 character, so five characters are typed against a
    // limit of 4. The literal is split because c and d are hex digits and would otherwise be read
    // as part of the last escape.
    Input::TypeText("ab\xE4\xBD\xA0" "cd");
    Step(1);
    EXPECT_EQ(field->text(), "ab\xE4\xBD\xA0" "c");  // four characters, cut at a character boundary
    // Removes only the last character, the c, and leaves the three-byte one whole.
    Input::PressKey(engine::KeyCode::Backspace);
    Step(1);
    EXPECT_EQ(field->text(), "ab\xE4\xBD\xA0");
    // Return ends the edit: focus is dropped and onEndEdit receives the final text.
    Input::PressKey(engine::KeyCode::Return);
    Step(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "ab\xE4\xBD\xA0");
    EXPECT_EQ(field->textComponent->text(), "ab\xE4\xBD\xA0");
    testsupport::LogCapture log(true);
    // The limit holds for text set from code as well, here with a warning about the cut.
    field->SetText("123456");
    EXPECT_EQ(field->text(), "1234");
    EXPECT_TRUE(log.Contains("cut to the limit", engine::LogType::Warning));
}

TEST_F(EventSystemTest, SubmitGoesToTheSelectedObject) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    auto* button = MakeImage("Button", canvas, 400, 300, 100)->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The click counts once and also makes the button the selected object.
    Click({400, 300});
    EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), button->gameObject());
    // Return submits to the selected object, which the button treats like a click. That makes 2,
    // with no pointer involved.
    Input::PressKey(engine::KeyCode::Return);
    Step(2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndOthersStillRun) {
    testsupport::LogCapture log(true);
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* go = MakeImage("Target", canvas, 400, 300, 100);
    // The first of two triggers on the same object. Its exception must not escape from Step or
    // keep the second trigger from running.
    go->AddComponent<engine::EventTrigger>()->onPointerClick = [](engine::PointerEventData&) {
        throw std::runtime_error("handler failed");
    };
    int clicks = 0;
    go->AddComponent<engine::EventTrigger>()->onPointerClick = [&](engine::PointerEventData&) { ++clicks; };
    Click({400, 300});
    // The second trigger ran exactly once, so the exception cost only the handler that threw it.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.Contains("handler failed", engine::LogType::Exception));
    // The log also names the object whose handler failed, which helps to find it in a large
    // hierarchy.
    EXPECT_TRUE(log.Contains("'Target'"));
}

}  // namespace

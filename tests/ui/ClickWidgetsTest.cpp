// The click and progress widgets with input injected through the event system: drags passed from a
// button to nested lists beneath it (each list once), the press flag, a button's rest after a click, a
// star-shaped touch area passing touches beneath it, and the progress bar's animation with its spark.
#include "ui/ClickIntervalTime.h"
#include "ui/IrregularUIClick.h"
#include "ui/ItemProgress.h"
#include "ui/MyPassEvent.h"

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;

// Builds a small screen with an event system and a canvas that takes raycasts, then drives the
// widgets the way a player would. Tests place rectangles in screen pixels, inject mouse or touch
// input, and step frames so that the event system delivers it. Lists made by MakeList count what
// they receive in events, under keys such as "Inner drag". Checks that depend on time count frames
// or seconds from a click or from the moment an object is activated.
class ClickWidgetsTest : public testsupport::EngineFixture {
protected:
    ClickWidgetsTest() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = GameObject::CreateWith<RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
    }

    // A rectangle of the given size centred at (x, y) in screen pixels.
    GameObject* MakeRect(const char* name, GameObject* parent, float x, float y, float w, float h) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent->transform());
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta({w, h});
        // Set as a world position after parenting, so x and y mean screen pixels however deeply
        // the rectangle is nested.
        rt->SetPosition({x, y, 0});
        return go;
    }
    // A scroll view with an image to catch touches and a content rectangle, counting the events it gets.
    engine::ScrollRect* MakeList(const char* name, GameObject* parent, float size) {
        GameObject* go = MakeRect(name, parent, 400, 300, size, size);
        go->AddComponent<engine::Image>();
        GameObject* content = MakeRect("Content", go, 400, 300, size, size * 3);
        auto* list = go->AddComponent<engine::ScrollRect>();
        list->content = static_cast<RectTransform*>(content->transform());
        list->horizontal = false;
        // With no limits and no inertia the content moves exactly as far as the finger, so a test
        // can compare whole pixels.
        list->movementType = engine::ScrollRect::MovementType::Unrestricted;
        list->inertia = false;
        auto* trigger = go->AddComponent<engine::EventTrigger>();
        // The handlers outlive this call, so each keeps its own copy of the name and not the
        // caller's pointer.
        const std::string who = name;
        trigger->onBeginDrag = [this, who](engine::PointerEventData&) { events[who + " begin"]++; };
        trigger->onDrag = [this, who](engine::PointerEventData&) { events[who + " drag"]++; };
        trigger->onEndDrag = [this, who](engine::PointerEventData&) { events[who + " end"]++; };
        trigger->onPointerClick = [this, who](engine::PointerEventData&) { events[who + " click"]++; };
        trigger->onSubmit = [this, who](engine::BaseEventData&) { events[who + " submit"]++; };
        return list;
    }
    // Press and release are both injected before a frame runs; the two frames stepped afterwards
    // count towards any time a test measures.
    void Click(Vector2 p) {
        Input::SetMousePosition(p);
        Input::MouseDown();
        Input::MouseUp();
        Step(2);
    }

    GameObject* canvas = nullptr;
    std::map<std::string, int> events;
};

TEST_F(ClickWidgetsTest, ADragThatStartsOnAButtonScrollsEveryListBeneathItOnce) {
    engine::ScrollRect* outer = MakeList("Outer", canvas, 400);
    // Nested as button, inner content, inner list, outer content, outer list, so an event passed
    // on from the button meets both lists on its way up.
    engine::ScrollRect* inner = MakeList("Inner", outer->content->gameObject(), 300);
    // Both lists pass events on too: the forwarding must not bounce between them.
    outer->gameObject()->AddComponent<bingo::MyPassEvent>();
    inner->gameObject()->AddComponent<bingo::MyPassEvent>();
    GameObject* buttonGo = MakeRect("Buy", inner->content->gameObject(), 400, 300, 100, 50);
    buttonGo->AddComponent<engine::Image>();
    auto* button = buttonGo->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    buttonGo->AddComponent<bingo::MyPassEvent>();
    auto* helper = buttonGo->AddComponent<bingo::ButtonHelper>();

    // Only differences from these positions are compared, since where the contents start depends
    // on the layout.
    const Vector2 outerStart = outer->content->anchoredPosition(), innerStart = inner->content->anchoredPosition();
    EXPECT_TRUE(helper->isClickOver);
    Input::TouchDown(1, {400, 300});
    Step(1);
    EXPECT_FALSE(helper->isClickOver);
    Input::TouchMove(1, {400, 340});
    Step(1);
    Input::TouchMove(1, {400, 360});
    Step(1);
    // The drag begins at 340, past the threshold: both contents follow the finger from there.
    EXPECT_EQ(outer->content->anchoredPosition().y - outerStart.y, 20);
    EXPECT_EQ(inner->content->anchoredPosition().y - innerStart.y, 20);
    // The finger is still on the button at 360. The outer content has carried everything up by 20
    // and the inner content by 20 more, so the button is centred at 340 and spans 315 to 365.
    Input::TouchUp(1);
    Step(1);
    EXPECT_TRUE(helper->isClickOver);
    EXPECT_EQ(clicks, 1);  // the button keeps its own reactions
    // Two drags are expected: one in the frame at 340, where the drag begins, and one at 360.
    // Comparing the whole map also fails on any repeated or unexpected event.
    const std::map<std::string, int> once = {
        {"Inner begin", 1}, {"Inner drag", 2}, {"Inner end", 1}, {"Inner click", 1}, {"Inner submit", 1},
        {"Outer begin", 1}, {"Outer drag", 2}, {"Outer end", 1}, {"Outer click", 1}, {"Outer submit", 1},
    };
    EXPECT_EQ(events, once);
}

TEST_F(ClickWidgetsTest, AButtonRestsAfterEachClick) {
    GameObject* go = MakeRect("Spin", canvas, 400, 300, 100, 100);
    go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    go->AddComponent<bingo::ClickIntervalTime>();  // 1 s
    Click({400, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->enabled());
    // Frames last 1/30 s and a click lands in the first of Click's two frames. The second click
    // therefore comes 15 frames after the first, which is 0.5 s.
    Step(13);
    Click({400, 300});  // 0.5 s after the first
    EXPECT_EQ(clicks, 1);
    Step(12);
    EXPECT_FALSE(button->enabled());  // 0.93 s
    // Now 32 frames after the first click. The ignored click at frame 15 must not have restarted
    // the rest, or it would last until frame 45.
    Step(4);
    EXPECT_TRUE(button->enabled());
    Click({400, 300});  // 1.07 s after the first
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->enabled());

    // Without a button it does nothing.
    GameObject* bare = MakeRect("Bare", canvas, 100, 100, 10, 10);
    auto* rest = bare->AddComponent<bingo::ClickIntervalTime>();
    // 40 frames are 1.33 s, longer than the rest itself.
    Step(40);
    EXPECT_FALSE(rest->startTimer);
}

TEST_F(ClickWidgetsTest, AStarShapedAreaPassesTouchesOutsideTheStarBeneathIt) {
    // Larger than the star and made before it, so it lies below the star and every tested point is
    // inside both rectangles.
    GameObject* beneath = MakeRect("Beneath", canvas, 400, 300, 300, 300);
    beneath->AddComponent<engine::Image>();
    int beneathClicks = 0;
    beneath->AddComponent<engine::EventTrigger>()->onPointerClick = [&](engine::PointerEventData&) { ++beneathClicks; };
    GameObject* starGo = MakeRect("Star", canvas, 400, 300, 200, 200);
    auto* star = starGo->AddComponent<bingo::IrregularUIClick>();
    int starClicks = 0;
    starGo->AddComponent<engine::Button>()->onClick.AddListener([&] { ++starClicks; });
    auto* polygon = starGo->AddComponent<engine::PolygonCollider2D>();
    // Ten corners 36 degrees apart, from the top, alternate between tips at radius 100 and notches
    // at 40. Corner 0 is (0, 100) and corner 1, at 126 degrees, is about (-23.5, 32.4), relative
    // to the star's centre.
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(M_PI / 2 + i * M_PI / 5);
        const float radius = i % 2 == 0 ? 100.0f : 40.0f;
        polygon->points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    // The collider was added after IrregularUIClick, so it has to be found later than when that
    // component was added.
    EXPECT_EQ(star->Polygon(), polygon);
    struct Case {
        Vector2 point;
        bool onStar;
    };
    // The top arm's point is 90 from the centre, below the tip's 100. The corner is about 127
    // away, beyond every tip. The last point, about (364.7, 348.5), lies in the direction of a
    // notch at radius 60, outside its 40.
    const std::vector<Case> cases = {
        {{400, 300}, true},   // the centre
        {{400, 390}, true},   // up the top arm
        {{490, 390}, false},  // the rectangle's corner
        {{400 + 60 * std::cos(static_cast<float>(M_PI * 0.7)), 300 + 60 * std::sin(static_cast<float>(M_PI * 0.7))},
         false},  // between two arms
    };
    for (const Case& c : cases) {
        EXPECT_EQ(star->IsRaycastLocationValid(c.point), c.onStar) << c.point.x << "," << c.point.y;
        // The counters run on through all cases, so each case looks at its own increase: exactly
        // one of the two objects must get the click.
        const int before = starClicks, beneathBefore = beneathClicks;
        Click(c.point);
        EXPECT_EQ(starClicks - before, c.onStar ? 1 : 0) << c.point.x << "," << c.point.y;
        EXPECT_EQ(beneathClicks - beneathBefore, c.onStar ? 0 : 1) << c.point.x << "," << c.point.y;
    }
}

TEST_F(ClickWidgetsTest, TheProgressBarWaitsThenFillsMovesAndSparks) {
    // Written before the bar is activated, so the spark's resource exists when the animation asks
    // for it.
    temp_.Write("shipped/Resources/effect/2021/nengliangcao.view.json",
                R"({"name": "spark", "transform": {"type": "Transform"}})");
    GameObject* barGo = MakeRect("Progress", canvas, 400, 300, 300, 40);
    // Kept inactive while it is put together, so the animation begins with all its references set
    // and the times below count from the activation.
    barGo->SetActive(false);
    auto* bar = barGo->AddComponent<engine::Image>();
    bar->type = engine::Image::Type::Filled;
    bar->SetFillAmount(0.2f);
    GameObject* marker = MakeRect("Marker", barGo, 300, 300, 20, 20);
    marker->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, 45));
    GameObject* destination = MakeRect("End", barGo, 500, 300, 20, 20);
    // A child of the canvas and not of the bar, which is why it is compared with the marker by
    // world position further down.
    GameObject* effect = MakeRect("Glow", canvas, 0, 0, 20, 20);
    auto* progress = barGo->AddComponent<bingo::ItemProgress>();
    progress->MoveImgObj = marker->transform();
    progress->MoveTargetPosObj = destination->transform();
    progress->ProgressBgImg = bar;
    progress->EffectObj = effect->transform();
    const engine::Vector3 start = marker->transform()->localPosition();
    barGo->SetActive(true);

    // Still waiting at 4.4 s: neither the marker nor the fill may have changed. The next step
    // brings the total to 6.6 s, by which time the whole animation must be over.
    StepSeconds(4.4f);
    EXPECT_EQ(marker->transform()->localPosition(), start);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.2f);
    StepSeconds(2.2f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1);
    // Marker and destination are both children of the bar, so their local positions can be
    // compared directly.
    const engine::Vector3 end = marker->transform()->localPosition(), wanted = destination->transform()->localPosition();
    EXPECT_NEAR(end.x, wanted.x, 1e-3);
    EXPECT_NEAR(end.y, wanted.y, 1e-3);
    // The marker started turned by 45 degrees and must arrive upright.
    EXPECT_NEAR(marker->transform()->eulerAngles().z, 0, 1e-2);
    EXPECT_NEAR(effect->transform()->position().x, marker->transform()->position().x, 1e-3);
    int sparks = 0;
    for (int i = 0; i < barGo->transform()->childCount(); ++i) {
        // The view file calls its object "spark", so the name looked for here is not the one in
        // the file. Only direct children of the bar are counted.
        if (barGo->transform()->GetChild(i)->gameObject()->name() == "nengliangcao") ++sparks;
    }
    EXPECT_EQ(sparks, 1);
}

}  // namespace

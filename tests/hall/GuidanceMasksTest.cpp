// The tutorial masks: hole geometry, the eased shrink from the canvas corners, the spotlight's kept
// radius, missing canvas or target, and the click filter in the real raycast pipeline.
#include "base/Player.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "hall/CircleGuidanceController.h"
#include "hall/Guide.h"
#include "hall/GuidanceEventPenetrate.h"
#include "hall/RectGuidanceController.h"
#include "services/sdk/SdkRecorder.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Vector2;

// Half the screen is 640 by 360, and the square root of 640² + 360² is about 734.30.
constexpr float kCornerDistance = 734.3024f;  // from the middle of a 1280 x 720 screen to a corner

// Fixture for the masks that darken the screen except for a hole around a target. Tests build a
// canvas, a dark layer and target images, hand a target to the mask, step frames and read the hole
// back from the layer's material, since that is where the masks write it. Image positions are
// screen points, while hole centres count from the middle of the canvas, so (640, 360) on the
// screen reads as (0, 0) in the material.
class GuidanceMasksTest : public testsupport::EngineFixture {
protected:
    GuidanceMasksTest() { engine::Device::SetScreenSize(1280, 720); }

    // The default name matters: the masks look for an object called "Canvas", and one test passes
    // another name to make that search fail. The forced update gives the canvas its size before
    // children are placed on it.
    GameObject* MakeCanvas(const char* name = "Canvas") {
        GameObject* go = GameObject::CreateWith<RectTransform>(name);
        go->AddComponent<engine::Canvas>();
        go->AddComponent<engine::GraphicRaycaster>();
        engine::Canvas::ForceUpdateCanvases();
        return go;
    }
    // An image of the given size centred at a screen point.
    Image* MakeImage(const char* name, GameObject* parent, Vector2 at, Vector2 size) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent ? parent->transform() : nullptr);
        // The cast holds because the object was created with a RectTransform as its transform.
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        rt->SetPosition({at.x, at.y, 0});
        return go->AddComponent<Image>();
    }
    // A full-screen dark layer with the mask component T and the click filter.
    template <class T>
    T* MakeLayer(GameObject* canvas) {
        // Later siblings draw on top and are hit first, so whether a target is created before or
        // after this layer decides which of them a press meets.
        Image* layer = MakeImage("Dark", canvas, {640, 360}, {1280, 720});
        layer->gameObject()->AddComponent<bingo::GuidanceEventPenetrate>();
        return layer->gameObject()->AddComponent<T>();
    }
    static float Prop(const engine::Component* c, const char* name) {
        return c->GetComponent<Image>()->material()->GetFloat(name);
    }
    // Frames at 60 fps.
    static void Step60(float seconds) {
        // Rounding keeps float error from dropping a frame; 0.25 s gives 15 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) engine::Engine::Step(1.0f / 60);
    }
};

TEST_F(GuidanceMasksTest, HoleGeometryFramesTheTargetInCanvasUnits) {
    GameObject* canvas = MakeCanvas();
    auto* rect = MakeLayer<bingo::RectGuidanceController>(canvas);
    // The 200 x 100 target has half sizes 100 and 50; the margins 10 and 20 make the expected hole
    // 110 by 70. Its centre is (740 - 640, 460 - 360) = (100, 100).
    rect->SetInfo(MakeImage("Wide", canvas, {740, 460}, {200, 100}), 10, 20);
    auto* circleLayer = MakeImage("CircleLayer", canvas, {640, 360}, {1280, 720})->gameObject();
    auto* circle = circleLayer->AddComponent<bingo::CircleGuidanceController>();
    // A circle has to reach the corners of its target, so its radius is half the diagonal: the
    // square root of 50² + 50², about 70.71.
    circle->SetInfo(MakeImage("Square", canvas, {540, 260}, {100, 100}), 0);
    // The hole eases towards its size, so the exact numbers can be read only after it has had time
    // to settle.
    Step60(3);
    struct Case {
        const engine::Component* mask;
        const char* property;
        float value;
    };
    const Case cases[] = {
        {rect, "_SliderX", 110}, {rect, "_SliderY", 70}, {circle, "_Slider", 70.7107f}};
    for (const Case& c : cases) EXPECT_NEAR(Prop(c.mask, c.property), c.value, 0.01f) << c.property;
    const engine::Vector4 rectCenter = rect->GetComponent<Image>()->material()->GetVector("_Center");
    EXPECT_FLOAT_EQ(rectCenter.x, 100);
    EXPECT_FLOAT_EQ(rectCenter.y, 100);
    const engine::Vector4 circleCenter = circle->GetComponent<Image>()->material()->GetVector("_Center");
    EXPECT_FLOAT_EQ(circleCenter.x, -100);
    EXPECT_FLOAT_EQ(circleCenter.y, -100);
    // Each layer writes its own material copy, never the shared default one.
    EXPECT_NE(rect->GetComponent<Image>()->material(), circle->GetComponent<Image>()->material());
    // Made after both masks have written their values: a plain image still lacks the property, so
    // the default material was left alone.
    EXPECT_FALSE(MakeImage("Plain", canvas, {0, 0}, {1, 1})->material()->HasProperty("_Slider"));
}

TEST_F(GuidanceMasksTest, HoleStartsAtTheFarthestCornerSettlesAndThenWritesNothing) {
    GameObject* canvas = MakeCanvas();
    auto* circle = MakeLayer<bingo::CircleGuidanceController>(canvas);
    circle->SetInfo(MakeImage("Square", canvas, {640, 360}, {100, 100}), 0);
    // Read with no frame stepped: SetInfo itself opens the hole to the corners, so the screen does
    // not flash dark first.
    EXPECT_NEAR(Prop(circle, "_Slider"), kCornerDistance, 0.01f);
    Step60(0.25f);
    const float midway = Prop(circle, "_Slider");
    EXPECT_LT(midway, kCornerDistance);
    EXPECT_GT(midway, 70.71f);
    Step60(0.25f);
    EXPECT_NEAR(Prop(circle, "_Slider"), 70.71f, 3.0f);  // within half a percent of the way after 0.5 s
    Step60(3);
    EXPECT_NEAR(Prop(circle, "_Slider"), 70.71f, 0.001f);
    // Settled: a value written from outside stays, the controller no longer writes.
    circle->GetComponent<Image>()->material()->SetFloat("_Slider", -1);
    Step60(0.5f);
    // A radius of -1 can't come from the easing, so any further write by the controller would
    // replace it and be noticed.
    EXPECT_EQ(Prop(circle, "_Slider"), -1);

    // A smaller second target: the hole opens to the corners again and shrinks, never jumping to it.
    circle->SetInfo(MakeImage("Small", canvas, {640, 360}, {20, 20}), 0);
    EXPECT_NEAR(Prop(circle, "_Slider"), kCornerDistance, 0.01f);
    float last = Prop(circle, "_Slider");
    for (int i = 0; i < 60; ++i) {
        engine::Engine::Step(1.0f / 60);
        const float now = Prop(circle, "_Slider");
        // Together these two bounds rule out a jump: the radius may only fall from frame to frame,
        // and it never undershoots the final 14.14, half the diagonal of a 20 x 20 target.
        EXPECT_LE(now, last);
        EXPECT_GE(now, 14.14f);
        last = now;
    }
    EXPECT_NEAR(last, 14.142f, 0.05f);
}

TEST_F(GuidanceMasksTest, SpotlightKeepsTheFirstRadiusForLaterTargets) {
    GameObject* canvas = MakeCanvas();
    auto* layer = MakeImage("blackBg", canvas, {640, 360}, {1280, 720})->gameObject();
    // The component is added while the layer is off and gets its target before the layer is
    // switched on, because Guide reads its target when it is enabled.
    layer->SetActive(false);
    auto* guide = layer->AddComponent<bingo::Guide>();
    guide->target = MakeImage("First", canvas, {400, 300}, {100, 100})->gameObject();
    layer->SetActive(true);
    // The target lies 240 left of and 60 below the middle, so the farthest corner is 640 + 240
    // across and 360 + 60 up, about 975.1 away. The property name is spelled "_Silder" here,
    // unlike the "_Slider" of the circle mask.
    EXPECT_NEAR(Prop(guide, "_Silder"), std::hypot(640.0f + 240, 360.0f + 60), 0.01f);
    Step60(4);
    EXPECT_NEAR(Prop(guide, "_Silder"), 70.71f, 0.01f);
    const engine::Vector4 c = guide->GetComponent<Image>()->material()->GetVector("_Center");
    EXPECT_FLOAT_EQ(c.x, -240);
    EXPECT_FLOAT_EQ(c.y, -60);

    // Switching the layer off and on makes the guide take up the new target.
    layer->SetActive(false);
    guide->target = MakeImage("Big", canvas, {640, 360}, {400, 400})->gameObject();
    layer->SetActive(true);
    Step60(4);
    // A 400 x 400 target would need a radius of about 282.8, but the guide keeps the one from its
    // first target. Only the centre moves, here to the middle of the screen.
    EXPECT_NEAR(guide->diameter, 70.71f, 0.01f);
    EXPECT_NEAR(Prop(guide, "_Silder"), 70.71f, 0.01f);
    EXPECT_FLOAT_EQ(guide->GetComponent<Image>()->material()->GetVector("_Center").x, 0);
}

TEST_F(GuidanceMasksTest, MissingCanvasOrTargetLeavesTheMaskAsItIs) {
    testsupport::LogCapture log;
    // No object named "Canvas" exists in this part, though the images do have a canvas to live on.
    GameObject* other = MakeCanvas("NotTheCanvas");
    Image* target = MakeImage("Target", other, {640, 360}, {100, 100});
    // Known player values, so that the whole analytics record can be compared, not just its name.
    bingo::Player::pid = 77;
    bingo::Player::ClubId = 5;
    bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;

    auto* rect = MakeLayer<bingo::RectGuidanceController>(other);
    rect->SetInfo(target, 0, 0);
    // Neither call finds a canvas; this one lacks a target too, so its record has "nil" in both
    // places.
    rect->SetInfo(nullptr, 0, 0);
    const auto events = bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    ASSERT_EQ(events.size(), 2u);
    const nlohmann::ordered_json expected[] = {
        {{"UserId", 77}, {"ClubId", 5}, {"target", "Target"}, {"PlayerAtScene", "PlayerAtHallScene"},
         {"this_Obj", "Dark"}, {"canvas_Obj", "nil"}},
        {{"UserId", 77}, {"ClubId", 5}, {"target", "nil"}, {"PlayerAtScene", "PlayerAtHallScene"},
         {"this_Obj", "Dark"}, {"canvas_Obj", "nil"}},
    };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(events[i].args["event"], "Bug_RectGuidanceController_SetInfo");
        EXPECT_EQ(events[i].args["properties"], expected[i]) << i;
    }

    auto* circle = MakeImage("CircleLayer", other, {640, 360}, {1280, 720})->gameObject()->AddComponent<bingo::CircleGuidanceController>();
    circle->SetInfo(target, 0);
    auto* bg = MakeImage("blackBg", other, {640, 360}, {1280, 720})->gameObject();
    bg->SetActive(false);
    bg->AddComponent<bingo::Guide>()->target = target->gameObject();
    bg->SetActive(true);
    Step(3);
    // With the canvas but shown before any target.
    MakeCanvas();
    // Now a "Canvas" exists, so the off and on cycle gets past the first check and stops at the
    // missing target instead.
    bg->SetActive(false);
    bg->GetComponent<bingo::Guide>()->target = nullptr;
    bg->SetActive(true);
    Step(3);
    // All three masks must have left their materials alone. Testing that the property is absent is
    // stricter than reading a value, which could not tell an unwritten property from a written
    // zero.
    for (const engine::Component* mask : {static_cast<engine::Component*>(rect), static_cast<engine::Component*>(circle),
                                          static_cast<engine::Component*>(bg->GetComponent<bingo::Guide>())}) {
        const auto& m = mask->GetComponent<Image>()->material();
        for (const char* p : {"_Center", "_Slider", "_SliderX", "_SliderY", "_Silder"}) EXPECT_FALSE(m->HasProperty(p)) << p;
    }
    EXPECT_TRUE(log.Contains("CircleGuidanceController CircleLayer: no Canvas"));
    EXPECT_TRUE(log.Contains("Guide: no Canvas"));
    EXPECT_TRUE(log.Contains("Guide: no target with a rectangle"));
}

TEST_F(GuidanceMasksTest, PressesPassOnlyInsideTheTargetOnOverlayAndCameraCanvases) {
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    // The second round's canvas refers to this camera by its name, so the object has to exist
    // before the canvas is used.
    auto* cameraObject = GameObject::Create("UICamera");
    cameraObject->AddComponent<engine::Camera>();
    for (const bool cameraCanvas : {false, true}) {
        SCOPED_TRACE(cameraCanvas ? "camera canvas" : "overlay canvas");
        GameObject* canvas = MakeCanvas();
        if (cameraCanvas) {
            auto* c = canvas->GetComponent<engine::Canvas>();
            c->renderMode = engine::RenderMode::ScreenSpaceCamera;
            c->worldCamera = "UICamera";
        }
        Image* button = MakeImage("Button", canvas, {640, 360}, {100, 100});
        int clicks = 0;
        button->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([&clicks] { ++clicks; });
        // Created after the button, so the dark layer lies above it and meets each press first;
        // the button gets a click only if the filter lets the press through.
        auto* dark = MakeLayer<bingo::RectGuidanceController>(canvas);
        // Press and release are queued together, and the frames that follow let the event system
        // turn them into a click.
        const auto click = [&](Vector2 p) {
            engine::Input::SetMousePosition(p);
            engine::Input::MouseDown();
            engine::Input::MouseUp();
            Step(2);
        };
        click({640, 360});
        EXPECT_EQ(clicks, 0) << "no target: the dark layer swallows the press";
        dark->SetInfo(button, 0, 0);
        click({640, 360});
        EXPECT_EQ(clicks, 1) << "inside the target";
        // The button covers 590 to 690 across and 310 to 410 up, so x = 589 and y = 411 each miss
        // it by one pixel.
        click({589, 360});
        click({640, 411});
        EXPECT_EQ(clicks, 1) << "one pixel outside";
        // Removes the canvas at once, so the next round's masks can't find the old "Canvas" by
        // name and its layer can't catch their presses. It also drops the listener that refers to
        // this round's click counter.
        engine::DestroyImmediate(canvas);
    }
}

}  // namespace

// Cameras: the orthographic mapping both ways, which camera is main, and rectangle tests with a camera
// for objects outside and inside a canvas.
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Camera;
using engine::GameObject;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

// Checks camera mappings on a fixed 1080 x 1920 screen, so that pixel and world coordinates can be
// worked out by hand. MakeCamera supplies tagged cameras whose size is half the visible world
// height, which makes one pixel 2 * size / 1920 units. The tests convert points in both
// directions, switch cameras on and off to see which is main, and hit-test rectangles with and
// without a camera.
class CameraTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The override hides the fixture's own SetUp, so that has to be called explicitly.
        EngineFixture::SetUp();
        engine::Device::SetScreenSize(1080, 1920);
    }
    Camera* MakeCamera(const char* name, const char* tag, Vector3 position, float size) {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        go->transform()->SetPosition(position);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = size;
        return cam;
    }
};

void ExpectNear(Vector3 a, Vector3 b) { EXPECT_TRUE(engine::Approximately(a, b, 1e-3f)) << a << " vs " << b; }

TEST_F(CameraTest, ScreenAndWorldPointsMapBothWays) {
    Camera* cam = MakeCamera("Main Camera", "MainCamera", {2, -1, -10}, 5.4f);
    // 10.8 world units over 1920 pixels.
    EXPECT_NEAR(cam->UnitsPerPixel(), 10.8f / 1920, 1e-6);
    // The screen centre maps to the camera's x and y. The third component is the distance in front
    // of the camera: -10 + 10 = 0.
    ExpectNear(cam->ScreenToWorldPoint({540, 960, 10}), {2, -1, 0});
    // The bottom-left corner lies 540 pixels, or 3.0375 units, left of the centre and 5.4 units
    // below it: (-1.0375, -6.4).
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {2 - 540 * 10.8f / 1920, -1 - 5.4f, 0});
    ExpectNear(cam->ScreenToWorldPoint({1080, 1920, 0}), {2 + 540 * 10.8f / 1920, -1 + 5.4f, -10});
    // The last point lies off the screen, so the round trip also shows that nothing is clamped.
    for (Vector3 screen : {Vector3{0, 0, 10}, Vector3{123, 1700, 3}, Vector3{-50, 2500, 0}}) {
        ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(screen)), screen);
    }
    ExpectNear(cam->ScreenToViewportPoint({540, 480, 1}), {0.5f, 0.25f, 1});
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera("Ui Camera", "Untagged", {}, 5);
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera("Main Camera", "MainCamera", {}, 5);
    Camera* second = MakeCamera("Second", "MainCamera", {}, 5);
    EXPECT_EQ(Camera::main(), first);
    // An inactive object and a disabled component each take a camera out of the choice, and the
    // next tagged one moves up.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::Named("Ui Camera"), other);
    engine::Destroy(other->gameObject());
    Step(1);
    EXPECT_EQ(Camera::Named("Ui Camera"), nullptr);
    // Reactivating the object makes its camera main again, although the second is still disabled.
    first->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(CameraTest, RectangleTestsUseTheCameraOnlyOutsideCanvases) {
    Camera* cam = MakeCamera("Main Camera", "MainCamera", {0, 0, -10}, 9.6f);  // 0.01 units a pixel
    // A 1 x 1 world rectangle at (3, 0): screen pixels 490..590 right of centre by 300.
    auto* world = static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>("World")->transform());
    world->SetSizeDelta({1, 1});
    world->SetPosition({3, 0, 0});
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(world, {540 + 300, 960}, cam));
    // Half a unit is 50 pixels, so 49 pixels from the centre is just inside on both axes, and 60
    // is outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(world, {540 + 349, 960 - 49}, cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(world, {540 + 360, 960}, cam));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(world, {540 + 300, 960}));  // no camera: pixels
    Vector2 local;
    // The local point counts from the rectangle's centre in world units: 25 pixels give 0.25 and
    // 10 give 0.1.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(world, {540 + 325, 960 + 10}, cam, local));
    EXPECT_NEAR(local.x, 0.25f, 1e-4);
    EXPECT_NEAR(local.y, 0.1f, 1e-4);
    const Vector2 back = RectTransformUtility::WorldToScreenPoint(cam, {3, 0, 0});
    EXPECT_NEAR(back.x, 840, 1e-3);
    EXPECT_NEAR(back.y, 960, 1e-3);

    // Inside a canvas the layout is in screen pixels whatever the camera.
    GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* button = static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>("Button", canvas->transform())->transform());
    button->SetSizeDelta({100, 100});
    // Brings the canvas layout up to date before the hit tests. The button then spans 490 to 590
    // pixels across and 910 to 1010 up, with the same answer with or without a camera.
    engine::Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(button, {560, 980}, cam));
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(button, {560, 980}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(button, {700, 980}, cam));
}

}  // namespace

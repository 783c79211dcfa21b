// Rect transform geometry: rectangles and world corners for a table of anchors, pivots and sizes; layout
// that follows the parent; direct position writes; root canvases on the screen.
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

// Builds small trees of rect transforms, writes anchors, pivots, sizes and positions, then reads
// back rectangles, local positions and world corners. Most expected numbers are worked out from
// the shared parent, whose edges lie at x -100 and 100 and y -50 and 50. The tests write the
// inputs first and read afterwards without stepping a frame, so the geometry has to be current on
// each read. The canvas test alone works in screen pixels and steps a frame after a screen change.
class RectTransformTest : public testsupport::EngineFixture {
protected:
    // The object is created with a RectTransform as its transform, which is what makes the
    // static_cast valid. A null parent gives a root object.
    RectTransform* Make(const char* name, engine::Transform* parent) {
        return static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
    }
    // A 200 x 100 parent centred on the origin.
    RectTransform* parent = [this] {
        // This initializer runs after the EngineFixture base is constructed, so objects are
        // created only once the fixture's constructor is done.
        RectTransform* p = Make("Parent", nullptr);
        p->SetSizeDelta({200, 100});
        return p;
    }();
};

// Corners and positions pass through scale and rotation, so they are compared within 1e-3 rather
// than exactly; both vectors are printed on failure.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_TRUE(engine::Approximately(a, b, 1e-3f)) << a << " vs " << b;
}

TEST_F(RectTransformTest, RectAndCornersForAnchorsPivotsAndSizes) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
        // The rectangle is in the object's own space, measured from its pivot, while the two
        // corners below are in world space.
        Rect rect;
        Vector3 lowerLeft, upperRight;
    };
    // An anchor's fraction picks a point on the parent, the anchored position leads from there to
    // the pivot, and the size is the anchors' span plus sizeDelta. For "lower-left corner" the
    // anchor is at (-100, -50), adding (10, 5) puts the pivot at (-90, -45), and 50 x 20 up and
    // right of it ends at (-40, -25). For "stretched with margins" the size is 200 - 20 by 100 -
    // 10, so 180 x 90.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 20}, {0, 0}, {-25, -10, 50, 20}, {-25, -10, 0}, {25, 10, 0}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {50, 20}, {10, 5}, {0, 0, 50, 20}, {-90, -45, 0}, {-40, -25, 0}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {-90, -45, 0}, {90, 45, 0}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {30, 30}, {-5, -5}, {-30, -30, 30, 30}, {65, 15, 0}, {95, 45, 0}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, 0}, {-100, -40, 200, 40}, {-100, 10, 0}, {100, 50, 0}},
        {"offset centre anchor", {0.25f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.5f}, {20, 20}, {0, 10}, {-10, -10, 20, 20}, {-60, 0, 0}, {-40, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = Make(c.what, parent);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        rt->SetAnchoredPosition(c.anchored);
        EXPECT_EQ(rt->rect(), c.rect);
        // The corners run from lower left (0) through upper left (1) and upper right (2) to lower
        // right (3).
        const auto corners = rt->GetWorldCorners();
        ExpectNear(corners[0], c.lowerLeft);
        ExpectNear(corners[2], c.upperRight);
        ExpectNear(corners[1], {c.lowerLeft.x, c.upperRight.y, 0});
        ExpectNear(corners[3], {c.upperRight.x, c.lowerLeft.y, 0});
    }
}

TEST_F(RectTransformTest, WorldCornersFollowParentScaleRotationAndPosition) {
    parent->SetPosition({100, 100, 0});
    parent->SetLocalScale({2, 2, 1});
    RectTransform* rt = Make("Child", parent);
    rt->SetSizeDelta({10, 20});
    rt->SetAnchoredPosition({5, 0});
    // The child spans (0, -10) to (10, 10) in the parent's space; doubled and moved by (100, 100)
    // that gives (100, 80) to (120, 120).
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], {100, 80, 0});
    ExpectNear(corners[2], {120, 120, 0});
    parent->SetLocalEulerAngles({0, 0, 90});
    corners = rt->GetWorldCorners();
    // Rotated a quarter turn: the local x axis points up.
    ExpectNear(corners[0], {120, 100, 0});
    // Indices belong to the rectangle's own corners, not to world directions. Local (10, 10) turns
    // to (-10, 10), then doubles and shifts to (80, 120), so the "upper right" corner is now at
    // the left.
    ExpectNear(corners[2], {80, 120, 0});
}

TEST_F(RectTransformTest, ChildrenFollowTheParentRectangleAndKeepTheirAnchoredPositions) {
    RectTransform* corner = Make("Corner", parent);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    RectTransform* fill = Make("Fill", parent);
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetSizeDelta({0, 0});
    // Two levels down, so a resize of the parent reaches it only through the stretched "Fill".
    RectTransform* grandchild = Make("Grandchild", fill);
    grandchild->SetAnchorMin({0, 0});
    grandchild->SetAnchorMax({0, 0});
    grandchild->SetAnchoredPosition({0, 0});
    parent->SetSizeDelta({400, 300});
    EXPECT_EQ(corner->anchoredPosition(), (Vector2{-10, -10}));
    // The parent's upper-right corner is now at (200, 150), and the anchored (-10, -10) leads from
    // there to (190, 140).
    ExpectNear(corner->localPosition(), {190, 140, 0});
    EXPECT_EQ(fill->rect().size(), (Vector2{400, 300}));
    ExpectNear(grandchild->localPosition(), {-200, -150, 0});
    parent->SetPivot({0, 0});  // the parent's rectangle now lies up and right of its origin
    // With the pivot at its lower left, the parent spans (0, 0) to (400, 300), so the same
    // anchored position gives (390, 290).
    ExpectNear(corner->localPosition(), {390, 290, 0});
}

TEST_F(RectTransformTest, DirectLocalPositionWritesMoveTheAnchoredPosition) {
    RectTransform* rt = Make("Moved", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetLocalPosition({-50, -20, 3});  // as a move tween writes it
    // The anchor is the parent's corner at (-100, -50), so local (-50, -20) lies (50, 30) away
    // from it.
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{50, 30}));
    EXPECT_EQ(rt->anchoredPosition3D(), (Vector3{50, 30, 3}));
    parent->SetSizeDelta({300, 100});
    // The write survives as an anchored position, not as a fixed local one: the wider parent's
    // corner is at (-150, -50), and adding (50, 30) gives (-100, -20). The depth of 3 is
    // untouched.
    ExpectNear(rt->localPosition(), {-100, -20, 3});
}

TEST_F(RectTransformTest, ReparentingKeepsTheAnchoredPositionUnlessTheWorldPositionStays) {
    RectTransform* other = Make("Other", nullptr);
    other->SetSizeDelta({50, 50});
    other->SetPivot({0, 0});
    other->SetPosition({100, 0, 0});
    RectTransform* rt = Make("Child", parent);
    rt->SetAnchoredPosition({7, 8});
    rt->SetParent(other, false);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{7, 8}));
    // The centre of "Other" is (25, 25) from its lower-left pivot; adding (7, 8) gives (32, 33).
    ExpectNear(rt->localPosition(), {32, 33, 0});
    const Vector3 world = rt->position();
    rt->SetParent(parent, true);
    ExpectNear(rt->position(), world);
    // The world point was (100 + 32, 33), and Parent's centre anchor is at the origin, so the
    // anchored position equals the world one.
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{132, 33}));
}

// SetParent(p, true) keeps the world position and derives the anchored position anew; SetParent(p, false)
// keeps the anchored position. "Twin" sits exactly where "Parent" sits (origin, no rotation, unit scale)
// with another rectangle, so only the kept value tells the two apart.
TEST_F(RectTransformTest, SetParentKeepsTheWorldOrTheAnchoredPositionAsAsked) {
    RectTransform* twin = Make("Twin", nullptr);  // 400 x 300, its rectangle up and right of its origin
    twin->SetSizeDelta({400, 300});
    twin->SetPivot({0, 0});
    RectTransform* same = Make("Same", nullptr);  // like Parent in every way
    same->SetSizeDelta({200, 100});
    RectTransform* far = Make("Far", nullptr);
    far->SetSizeDelta({50, 50});
    far->SetPosition({100, 0, 0});
    far->SetLocalScale({2, 2, 1});

    // In the lower-left corner of Parent, anchored at (7, 8): local and world (-93, -42).
    auto corner = [&](engine::Transform* under) {
        RectTransform* rt = Make("Child", under);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetSizeDelta({10, 10});
        rt->SetAnchoredPosition({7, 8});
        return rt;
    };
    struct Case {
        const char* what;
        // A function rather than a ready object, so each child is built only when its case runs.
        std::function<RectTransform*()> make;
        RectTransform* to;
        bool worldPositionStays;
        Vector2 anchored;
        Vector3 world;
    };
    // For "Far" with the anchored position kept, (-25, -25) + (7, 8) is local (-18, -17); doubled
    // and moved by 100 in x it is world (64, -34). At the root there is no parent rectangle to
    // measure from, so anchored, local and world positions agree.
    const Case cases[] = {
        {"world stays, identically placed parent", [&] { return corner(parent); }, twin, true, {-93, -42}, {-93, -42, 0}},
        {"anchored stays, identically placed parent", [&] { return corner(parent); }, twin, false, {7, 8}, {7, 8, 0}},
        {"world stays, identical parent", [&] { return corner(parent); }, same, true, {7, 8}, {-93, -42, 0}},
        {"anchored stays, identical parent", [&] { return corner(parent); }, same, false, {7, 8}, {-93, -42, 0}},
        // Far's lower-left corner is local (-25, -25); the world point (-93, -42) is local (-96.5, -21).
        {"world stays, parent placed elsewhere", [&] { return corner(parent); }, far, true, {-71.5f, 4}, {-93, -42, 0}},
        {"anchored stays, parent placed elsewhere", [&] { return corner(parent); }, far, false, {7, 8}, {64, -34, 0}},
        {"world stays, to the root", [&] { return corner(parent); }, nullptr, true, {-93, -42}, {-93, -42, 0}},
        {"anchored stays, to the root", [&] { return corner(parent); }, nullptr, false, {7, 8}, {7, 8, 0}},
        // A direct local write (a move tween) not read back yet counts as the anchored position it makes.
        {"anchored stays after a direct local write",
         [&] {
             RectTransform* rt = corner(parent);
             // Relative to Parent's corner at (-100, -50) this write makes the anchored position
             // (10, 10), which must replace the earlier (7, 8) before the move to Twin.
             rt->SetLocalPosition({-90, -40, 0});
             return rt;
         },
         twin, false, {10, 10}, {10, 10, 0}},
        // Never laid out yet: centred in Twin, so at (200, 150) in the world.
        {"world stays, fresh object", [&] { return Make("Fresh", twin); }, parent, true, {200, 150}, {200, 150, 0}},
        {"anchored stays, fresh object", [&] { return Make("Fresh", twin); }, parent, false, {0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = c.make();
        const Vector2 size = rt->sizeDelta();
        rt->SetParent(c.to, c.worldPositionStays);
        // Stops the test here, since the positions below mean nothing under a wrong parent.
        ASSERT_EQ(rt->parent(), c.to);
        ExpectNear(rt->anchoredPosition3D(), {c.anchored.x, c.anchored.y, 0});
        ExpectNear(rt->position(), c.world);
        EXPECT_EQ(rt->sizeDelta(), size);
        // Removed at once so that no case leaves its child under a parent that later cases share.
        engine::DestroyImmediate(rt->gameObject());
    }
}

TEST_F(RectTransformTest, StretchedChildrenFollowTheirParentsNewRectangle) {
    RectTransform* wide = Make("Wide", nullptr);
    wide->SetSizeDelta({400, 300});
    RectTransform* panel = Make("Panel", parent);  // fills its parent
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetSizeDelta({0, 0});
    RectTransform* badge = Make("Badge", panel);  // in the panel's upper-right corner
    badge->SetAnchorMin({1, 1});
    badge->SetAnchorMax({1, 1});
    badge->SetAnchoredPosition({-5, -5});
    panel->SetParent(wide, false);
    EXPECT_EQ(panel->rect().size(), (Vector2{400, 300}));
    EXPECT_EQ(badge->anchoredPosition(), (Vector2{-5, -5}));
    // Only the panel was moved; the badge follows because the panel now reaches (200, 150), and
    // (-5, -5) from there is (195, 145).
    ExpectNear(badge->position(), {195, 145, 0});
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsets) {
    RectTransform* rt = Make("Offsets", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    // Offsets are measured from the matching anchor corner, so positive values inset the lower
    // left and negative ones the upper right: the width is 200 - 10 - 30 = 160 and the height 100
    // - 5 - 15 = 80.
    rt->SetOffsetMin({10, 5});
    rt->SetOffsetMax({-30, -15});
    EXPECT_EQ(rt->rect().size(), (Vector2{160, 80}));
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 5}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -15}));
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], {-90, -45, 0});
    ExpectNear(corners[2], {70, 35, 0});
    // Inset first, then size: the top edge lands 10 below the parent's 50, at 40, and the bottom
    // 30 lower, at 10.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
    corners = rt->GetWorldCorners();
    EXPECT_FLOAT_EQ(corners[2].y, 40);
    EXPECT_FLOAT_EQ(corners[0].y, 10);
    // The 50 is the resulting width itself, not a sizeDelta added to the anchors' span.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(rt->rect().width, 50);
}

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInPixels) {
    engine::Device::SetScreenSize(1280, 720);
    GameObject* canvasGo = GameObject::CreateWith<RectTransform>("Canvas");
    auto* canvas = canvasGo->AddComponent<engine::Canvas>();
    auto* rt = canvas->rectTransform();
    auto corners = rt->GetWorldCorners();
    ExpectNear(corners[0], {0, 0, 0});
    ExpectNear(corners[2], {1280, 720, 0});
    auto* scaler = canvasGo->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {640, 480};
    scaler->matchWidthOrHeight = 1;  // by height: 720 / 480
    // Applies the fields set above at once, without waiting for a frame.
    scaler->Handle();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    // The canvas rectangle is in scaled units, 1280 / 1.5 or about 853.3 wide; the scale of 1.5
    // brings its world corners back to screen pixels.
    EXPECT_NEAR(rt->rect().width, 1280 / 1.5f, 1e-3);
    corners = rt->GetWorldCorners();
    ExpectNear(corners[2], {1280, 720, 0});
    scaler->matchWidthOrHeight = 0.5f;  // between 2 (width) and 1.5 (height), in log space
    EXPECT_NEAR(scaler->ComputeScaleFactor({1280, 720}), std::sqrt(2.0f * 1.5f), 1e-4);
    engine::Device::SetScreenSize(1920, 1080);
    Step(1);  // the frame lays the canvas out again
    corners = rt->GetWorldCorners();
    ExpectNear(corners[2], {1920, 1080, 0});
    Vector2 local;
    // The screen's middle maps to local 0 because the canvas pivot is at its centre. The assertion
    // guards the read of local below.
    ASSERT_TRUE(engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {960, 540}, local));
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_TRUE(engine::RectTransformUtility::RectangleContainsScreenPoint(rt, {10, 10}));
    EXPECT_FALSE(engine::RectTransformUtility::RectangleContainsScreenPoint(rt, {-1, 10}));
}

}  // namespace

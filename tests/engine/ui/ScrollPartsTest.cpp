// The parts of scrolling views: a scroll bar linked both ways with a scroll rect and dragged by its handle,
// the grid layout's placement by corner, axis and alignment with its constraint kept at 1 or more and its
// sizes read by a content size fitter, and the list scroller's clamped positions, drags and eased scrolls.
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListScroller.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using engine::GameObject;
using engine::GridLayoutGroup;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;

class ScrollPartsTest : public testsupport::EngineFixture {
protected:
    ScrollPartsTest() {
        engine::Device::SetScreenSize(800, 600);
        GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvasObject = GameObject::CreateWith<RectTransform>("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::GraphicRaycaster>();
    }

    RectTransform* Make(const char* name, engine::Transform* parent, Vector2 size) {
        GameObject* go = GameObject::CreateWith<RectTransform>(name, parent ? parent : canvasObject->transform());
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetSizeDelta(size);
        return rt;
    }

    // Presses at from; the move to begin starts the drag, so the travel that counts is from begin to to.
    void Drag(Vector2 from, Vector2 begin, Vector2 to) {
        Input::SetMousePosition(from);
        Input::MouseDown();
        Step();
        Input::SetMousePosition(begin);
        Step();
        for (int i = 1; i <= 4; ++i) {
            Input::SetMousePosition({begin.x + (to.x - begin.x) * i / 4, begin.y + (to.y - begin.y) * i / 4});
            Step();
        }
        Input::MouseUp();
        Step();
    }

    GameObject* canvasObject = nullptr;
};

TEST_F(ScrollPartsTest, AScrollbarAndAScrollRectFollowEachOther) {
    // A view of 200 over content of 800: the bar covers a quarter and starts at the top.
    RectTransform* view = Make("View", nullptr, {300, 200});
    view->gameObject()->AddComponent<engine::Image>();
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    RectTransform* content = Make("Content", view, {0, 800});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    scroll->content = content;
    scroll->horizontal = false;
    scroll->inertia = false;
    scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    // The bar lies right of the view, x 550..570, y 200..400 on the screen.
    RectTransform* area = Make("Bar", nullptr, {20, 200});
    area->SetAnchoredPosition({160, 0});
    area->gameObject()->AddComponent<engine::Image>();
    auto* bar = area->gameObject()->AddComponent<engine::Scrollbar>();
    bar->direction = engine::Scrollbar::Direction::BottomToTop;
    RectTransform* handle = Make("Handle", area, {0, 0});
    handle->gameObject()->AddComponent<engine::Image>();
    bar->handleRect = handle;
    scroll->SetVerticalScrollbar(bar);
    std::vector<float> reported;
    bar->onValueChanged.AddListener([&](float v) { reported.push_back(v); });
    Step();
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.75f);
    EXPECT_TRUE(reported.empty());  // the scroll rect sets the bar without notifying

    // The bar drives the content.
    bar->SetValue(0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3f);
    EXPECT_EQ(reported, std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.375f);
    // The content drives the bar.
    scroll->SetVerticalNormalizedPosition(0);
    Step();
    EXPECT_NEAR(bar->value(), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(handle->anchorMin().y, 0.0f);

    // Dragging the handle up by 75 pixels, half the free length of 150, moves the value by 0.5.
    Drag({560, 225}, {560, 230}, {560, 305});
    EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3f);

    // Values outside 0..1 are clamped, not-a-number is ignored; unlinking stops the content following.
    bar->SetValue(3);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    bar->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
    scroll->SetVerticalScrollbar(nullptr);
    bar->SetValue(0);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f);
}

TEST_F(ScrollPartsTest, TheGridPlacesItsChildrenByCornerAxisAndAlignment) {
    // A 400 x 300 rectangle, cells of 100 x 50 with spacing (10, 5) and padding left 4, top 8; five
    // children, three columns. Positions are the cells' (left, top) insets.
    struct Case {
        const char* what;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        engine::TextAnchor alignment;
        std::vector<Vector2> cells;
    };
    using C = GridLayoutGroup::Corner;
    using A = GridLayoutGroup::Axis;
    using T = engine::TextAnchor;
    const Case cases[] = {
        {"upper left, rows first", C::UpperLeft, A::Horizontal, T::UpperLeft,
         {{4, 8}, {114, 8}, {224, 8}, {4, 63}, {114, 63}}},
        {"upper right", C::UpperRight, A::Horizontal, T::UpperLeft,
         {{224, 8}, {114, 8}, {4, 8}, {224, 63}, {114, 63}}},
        {"lower left", C::LowerLeft, A::Horizontal, T::UpperLeft,
         {{4, 63}, {114, 63}, {224, 63}, {4, 8}, {114, 8}}},
        {"columns first", C::UpperLeft, A::Vertical, T::UpperLeft,
         {{4, 8}, {4, 63}, {114, 8}, {114, 63}, {224, 8}}},
        // The block of 320 x 105 centred in the room of 396 x 292.
        {"middle centre", C::UpperLeft, A::Horizontal, T::MiddleCenter,
         {{42, 101.5f}, {152, 101.5f}, {262, 101.5f}, {42, 156.5f}, {152, 156.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* box = Make("Grid", nullptr, {400, 300});
        auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 5};
        grid->padding = {4, 0, 8, 0};
        grid->SetConstraintCount(c.axis == A::Horizontal ? 3 : 2);  // columns; rows when filling columns first
        grid->constraint = c.axis == A::Horizontal ? GridLayoutGroup::Constraint::FixedColumnCount
                                                   : GridLayoutGroup::Constraint::FixedRowCount;
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        grid->childAlignment = c.alignment;
        std::vector<RectTransform*> children;
        for (int i = 0; i < 5; ++i) children.push_back(Make("Item", box, {10, 10}));
        RectTransform* hidden = Make("Hidden", box, {10, 10});
        hidden->gameObject()->SetActive(false);
        Step();  // the frame's layout phase
        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            const engine::Rect r = children[i]->rect();
            EXPECT_FLOAT_EQ(r.width, 100);
            EXPECT_FLOAT_EQ(r.height, 50);
            // Left and top insets from the box's corners.
            const auto corners = children[i]->GetWorldCorners();
            const auto boxCorners = box->GetWorldCorners();
            EXPECT_NEAR(corners[1].x - boxCorners[1].x, c.cells[i].x, 1e-3f);
            EXPECT_NEAR(boxCorners[1].y - corners[1].y, c.cells[i].y, 1e-3f);
        }
        engine::Destroy(box->gameObject());
        Step();
    }
}

TEST_F(ScrollPartsTest, TheGridsConstraintStaysPositiveAndAFitterReadsItsSizes) {
    RectTransform* box = Make("Grid", nullptr, {400, 300});
    auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
    for (int n : {0, -3}) {
        grid->SetConstraintCount(n);
        EXPECT_EQ(grid->constraintCount(), 1) << n;
    }
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    grid->padding = {4, 6, 8, 2};
    for (int i = 0; i < 7; ++i) Make("Item", box, {10, 10});
    auto* fitter = box->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    const struct {
        GridLayoutGroup::Constraint constraint;
        int count;
        float width, height;
    } cases[] = {
        // Seven cells: 3 columns give 3 rows; 2 rows give 4 columns; a free grid prefers 3 columns.
        {GridLayoutGroup::Constraint::FixedColumnCount, 3, 10 + 3 * 110 - 10, 10 + 3 * 55 - 5},
        {GridLayoutGroup::Constraint::FixedRowCount, 2, 10 + 4 * 110 - 10, 10 + 2 * 55 - 5},
        {GridLayoutGroup::Constraint::Flexible, 1, 10 + 3 * 110 - 10, 10 + 3 * 55 - 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraint));
        grid->constraint = c.constraint;
        grid->SetConstraintCount(c.count);
        engine::Canvas::ForceUpdateCanvases();
        EXPECT_FLOAT_EQ(box->rect().width, c.width);
        EXPECT_FLOAT_EQ(box->rect().height, c.height);
    }
}

TEST_F(ScrollPartsTest, TheListScrollerClampsDragsAndEases) {
    RectTransform* view = Make("List", nullptr, {300, 400});
    view->gameObject()->AddComponent<engine::Image>();
    auto* scroller = view->gameObject()->AddComponent<engine::ListScroller>();
    scroller->scrollSensitivity = 2;
    scroller->SetRange(10);
    std::vector<float> reported;
    scroller->onValueChanged.AddListener([&](float p) { reported.push_back(p); });
    EXPECT_FLOAT_EQ(scroller->ViewportLength(), 400);

    const struct {
        float to, expected;
    } jumps[] = {{4, 4}, {-1, 0}, {25, 10}, {std::numeric_limits<float>::quiet_NaN(), 10}};
    for (const auto& j : jumps) {
        scroller->JumpTo(j.to);
        EXPECT_FLOAT_EQ(scroller->position(), j.expected) << j.to;
    }
    EXPECT_EQ(reported, (std::vector<float>{4, 0, 10}));  // no report without a change

    // Pulling the content up by 100 of the 400 pixels at sensitivity 2 brings half an item more in.
    scroller->JumpTo(2);
    Drag({400, 250}, {400, 270}, {400, 370});
    EXPECT_NEAR(scroller->position(), 2.5f, 1e-3f);
    EXPECT_FALSE(scroller->isDragging());

    // An eased scroll arrives after its duration and calls back once; a jump cancels a running one.
    int arrived = 0;
    scroller->ScrollTo(6, 0.5f, engine::Ease::Linear, [&] { ++arrived; });
    StepSeconds(0.25f);
    EXPECT_GT(scroller->position(), 2.5f);
    EXPECT_LT(scroller->position(), 6.0f);
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(scroller->position(), 6.0f);
    EXPECT_EQ(arrived, 1);
    scroller->ScrollTo(0, 1.0f, engine::Ease::Linear, [&] { ++arrived; });
    Step();
    scroller->JumpTo(8);
    StepSeconds(1.1f);
    EXPECT_FLOAT_EQ(scroller->position(), 8.0f);
    EXPECT_EQ(arrived, 1);
    // A shrinking range pulls the position in.
    scroller->SetRange(3);
    EXPECT_FLOAT_EQ(scroller->position(), 3.0f);
}

}  // namespace

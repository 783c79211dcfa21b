// Grid layout: the shape from the constraint (or from what fits), then each active child's cell from its
// order, the start corner and the start axis, the block aligned inside the padding.
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace engine {
namespace {

// Arranges the active children of a rectangle in equal cells and reports how much room those cells
// take. SetLayout collects the children, has GridShape settle the columns and rows, then turns
// each child's index into a cell and writes its position and size. The width and height queries go
// from a number of cells to a length, through WidthFor and HeightFor. No result is cached:
// children and rectangle are read anew on each call.
std::vector<RectTransform*> ActiveChildren(const Transform* t) {
    std::vector<RectTransform*> out;
    if (!t) return out;
    for (Transform* c : t->children()) {
        auto* rt = dynamic_cast<RectTransform*>(c);
        if (rt && rt->gameObject() && rt->gameObject()->activeSelf()) out.push_back(rt);
    }
    return out;
}

// How many cells of size along an axis of length fit, with spacing between them (at least 1).
int Fits(float length, float cell, float spacing) {
    const float step = cell + spacing;
    if (step <= 0.001f) return 1;
    // The last cell needs no spacing after it, so one spacing is added to the length: 320 with
    // cells of 100 and spacing 10 gives 330 / 110 = 3, where 320 / 110 would give 2. The 0.001
    // keeps float rounding from losing a cell that fits exactly.
    return std::max(1, static_cast<int>(std::floor((length + spacing + 0.001f) / step)));
}

}  // namespace

// At least 1, because the count is a divisor in the shape and size calculations.
void GridLayoutGroup::SetConstraintCount(int count) { constraintCount_ = std::max(1, count); }

void GridLayoutGroup::GridShape(int& columns, int& rows) const {
    const int n = static_cast<int>(ActiveChildren(transform()).size());
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    const Rect r = rt ? rt->rect() : Rect{};
    int cols = 1;
    int rws = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cols = constraintCount_;
        rws = std::max(1, (n + cols - 1) / cols);
    } else if (constraint == Constraint::FixedRowCount) {
        rws = constraintCount_;
        cols = std::max(1, (n + rws - 1) / rws);
    } else {
        cols = Fits(r.width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
        rws = Fits(r.height - static_cast<float>(padding.vertical()), cellSize.y, spacing.y);
    }
    // The axis the children fill first decides how many go on it; the other follows from the count.
    if (startAxis == Axis::Horizontal) {
        // max(1, n) keeps the clamp's upper bound from falling below its lower one when there are
        // no children. 2 children under 3 fixed columns give 2 columns, so the block is aligned by
        // the cells in use.
        columns = std::clamp(cols, 1, std::max(1, n));
        rows = std::max(1, (n + cols - 1) / cols);
    } else {
        rows = std::clamp(rws, 1, std::max(1, n));
        columns = std::max(1, (n + rws - 1) / rws);
    }
}

// Both axis callbacks run this whole placement, so the second run picks up a height changed after
// the first.
void GridLayoutGroup::SetLayout() {
    auto* self = dynamic_cast<RectTransform*>(transform());
    if (!self) return;
    const std::vector<RectTransform*> children = ActiveChildren(self);
    if (children.empty()) return;
    int columns = 1;
    int rows = 1;
    GridShape(columns, rows);
    const int perLine = startAxis == Axis::Horizontal ? columns : rows;
    const Rect r = self->rect();
    const Vector2 block{columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    const Vector2 room{r.width - static_cast<float>(padding.horizontal()), r.height - static_cast<float>(padding.vertical())};
    const int anchor = static_cast<int>(childAlignment);
    // The arithmetic reads the anchor as row * 3 + column, so 4 gives 0.5 on both axes. The factor
    // shares out the free room: room 300 and block 210 start 45 in. A block larger than the room
    // makes the difference negative, and it spills over the edges away from the aligned side.
    const float alignX = static_cast<float>(anchor % 3) * 0.5f;
    const float alignY = static_cast<float>(anchor / 3) * 0.5f;
    const float startX = static_cast<float>(padding.left) + (room.x - block.x) * alignX;
    const float startY = static_cast<float>(padding.top) + (room.y - block.y) * alignY;
    const int corner = static_cast<int>(startCorner);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int k = static_cast<int>(i);
        int x = startAxis == Axis::Horizontal ? k % perLine : k / perLine;
        int y = startAxis == Axis::Horizontal ? k / perLine : k % perLine;
        // The corner's value counts right as 1 and lower as 2, so this depends on the order of the
        // enum. Mirroring turns column 0 of 3 into column 2.
        if (corner % 2 == 1) x = columns - 1 - x;
        if (corner / 2 == 1) y = rows - 1 - y;
        RectTransform* c = children[i];
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, startX + (cellSize.x + spacing.x) * x, cellSize.x);
        c->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, startY + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

float GridLayoutGroup::WidthFor(int columns) const {
    if (columns <= 0) return static_cast<float>(padding.horizontal());
    // Spacing lies only between cells: 3 columns of 100 with spacing 10 take 330 - 10 = 320, plus
    // padding.
    return static_cast<float>(padding.horizontal()) + (cellSize.x + spacing.x) * static_cast<float>(columns) - spacing.x;
}

float GridLayoutGroup::HeightFor(int rows) const {
    if (rows <= 0) return static_cast<float>(padding.vertical());
    return static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(rows) - spacing.y;
}

float GridLayoutGroup::minWidth() const {
    const int n = static_cast<int>(ActiveChildren(transform()).size());
    if (constraint == Constraint::FixedColumnCount) return WidthFor(constraintCount_);
    if (constraint == Constraint::FixedRowCount) return WidthFor((n + constraintCount_ - 1) / constraintCount_);
    return WidthFor(n > 0 ? 1 : 0);
}

float GridLayoutGroup::preferredWidth() const {
    const int n = static_cast<int>(ActiveChildren(transform()).size());
    if (constraint != Constraint::Flexible) return minWidth();
    // The smallest square that holds the children: 5 give a root of 2.24, so 3 columns.
    return WidthFor(static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
}

float GridLayoutGroup::preferredHeight() const {
    const int n = static_cast<int>(ActiveChildren(transform()).size());
    if (constraint == Constraint::FixedColumnCount) return HeightFor((n + constraintCount_ - 1) / constraintCount_);
    if (constraint == Constraint::FixedRowCount) return HeightFor(constraintCount_);
    const auto* rt = dynamic_cast<const RectTransform*>(transform());
    const float width = rt ? rt->rect().width : 0;
    // Reads the present width, so the horizontal pass must have set it before this height means
    // anything.
    const int columns = Fits(width - static_cast<float>(padding.horizontal()), cellSize.x, spacing.x);
    return HeightFor((n + columns - 1) / columns);
}

void GridLayoutGroup::Dump(std::ostream& out) const {
    out << " cell=" << cellSize << " spacing=" << spacing << " constraint=" << constraintCount_;
}

}  // namespace engine

// engine::GridLayoutGroup: places the active children of its rectangle in a grid of equal cells, with
// padding, spacing, a start corner, a start axis, a constraint on columns or rows and an alignment of the
// whole block inside the padded rectangle. The children are placed in the frame's late update and by
// SetLayout. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class RectTransform;

// Insets of a rectangle, in its units.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

class GridLayoutGroup : public Cloneable<GridLayoutGroup> {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup&) = default;

    RectOffset padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;

    // Columns (or rows) of a fixed constraint; never below 1.
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int count);

    // The columns and rows the active children take in the present rectangle.
    void GridShape(int& columns, int& rows) const;
    // Places the active children now.
    void SetLayout();

    void LateUpdate() override { SetLayout(); }
    void Dump(std::ostream& out) const override;

private:
    int constraintCount_ = 2;
};

}  // namespace engine

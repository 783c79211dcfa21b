// engine::GridLayoutGroup: places the active children of its rectangle in a grid of equal cells, with
// padding, spacing, a start corner, a start axis, a constraint on columns or rows and an alignment of the
// whole block inside the padded rectangle. A layout group of the layout core: the children are placed in
// the frame's layout phase, by Canvas::ForceUpdateCanvases and by SetLayout; as a layout element it asks
// for the room its cells take. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Layout.h"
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

class GridLayoutGroup : public Cloneable<GridLayoutGroup>, public ILayoutGroup, public ILayoutElement {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    GridLayoutGroup() { SetReceivesUpdates(false); }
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

    void SetLayoutHorizontal() override { SetLayout(); }
    void SetLayoutVertical() override { SetLayout(); }

    // The padding and the cells of the active children: a fixed constraint gives its columns (or rows)
    // both as min and preferred; a flexible grid needs one column and prefers a square, and its rows
    // follow from the columns that fit the present width.
    float minWidth() const override;
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return preferredHeight(); }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

    void OnEnable() override { LayoutRebuilder::Track(this); }
    void OnDisable() override { LayoutRebuilder::Untrack(this); }
    void Dump(std::ostream& out) const override;

private:
    float WidthFor(int columns) const;
    float HeightFor(int rows) const;

    int constraintCount_ = 2;
};

}  // namespace engine

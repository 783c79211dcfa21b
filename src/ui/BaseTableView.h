// BaseTableView: the virtualised list of BaseItemData that the scripts drive: hand it items, set the click
// callback, select an item (the cells' colours follow), jump or scroll to an item at an alignment.
#pragma once

#include "engine/tween/Ease.h"
#include "ui/BaseCell.h"

#include <cstdint>
#include <vector>

namespace bingo {

enum class TableViewAlignment { Upper = 0, Middle = 1, Lower = 2 };

class BaseTableView : public engine::Cloneable<BaseTableView, engine::RectList<BaseItemData, BaseContext>> {
public:
    BaseTableView() = default;
    BaseTableView(const BaseTableView&) = default;

    // Rebuilds the cells; the scroll sensitivity is capped at 3 and a "Scrollbar Vertical" child is hidden.
    void UpdateData(std::vector<BaseItemData> items);
    void OnCellClicked(std::function<void(std::int32_t, const StringMap&)> callback);
    void UpdateSelection(std::int32_t index);
    void JumpTo(std::int32_t index, TableViewAlignment alignment);
    void ScrollTo(std::int32_t index, float duration, engine::Ease ease, TableViewAlignment alignment);

    static float AlignmentPosition(TableViewAlignment alignment);
};

}  // namespace bingo

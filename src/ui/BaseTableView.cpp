// The scripts' virtualised list: items, selection, click callback, jumps and eased scrolls.
#include "ui/BaseTableView.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace bingo {

namespace {

// Drives the list for scripts on top of RectList, with the selection and the click callback kept
// in the Context that the cells read. Jumps and scrolls select their target first and then move to
// it, turning the alignment into a fraction from 0 (upper) to 1 (lower).
[[maybe_unused]] const bool kBaseTableViewType =
    engine::ComponentTypes::Define<BaseTableView>("BaseTableView", [](auto& t) {
        t.template Field<float>("cellSize", [](BaseTableView& c, float v) { c.cellSize = v; });
        t.template Reference<engine::GameObject>("cellPrefab", [](BaseTableView& c, engine::GameObject* go) { c.cellPrefab = go; });
        t.template Reference<engine::ListScroller>("scroller", [](BaseTableView& c, engine::ListScroller* s) { c.scroller = s; });
    });

}  // namespace

float BaseTableView::AlignmentPosition(TableViewAlignment alignment) {
    switch (alignment) {
        case TableViewAlignment::Upper: return 0.0f;
        case TableViewAlignment::Middle: return 0.5f;
        case TableViewAlignment::Lower: return 1.0f;
    }
    return 0.0f;
}

void BaseTableView::UpdateData(std::vector<BaseItemData> items) {
    UpdateContents(std::move(items));
    // The cap can lower the value but not raise it: 5 becomes 3, while 1 stays 1.
    if (engine::ListScroller* s = Scroller()) s->scrollSensitivity = std::min(s->scrollSensitivity, 3.0f);
    if (engine::Transform* bar = transform()->Find("Scrollbar Vertical")) bar->gameObject()->SetActive(false);
}

// Replaces the previous callback. Set it before cells are initialized, because
// BaseCell::Initialize enables a disabled click image just when a callback is present.
void BaseTableView::OnCellClicked(std::function<void(std::int32_t, const StringMap&)> callback) {
    Context->OnCellClicked = std::move(callback);
}

void BaseTableView::UpdateSelection(std::int32_t index) {
    // Selecting the same index again skips the refresh; JumpTo and ScrollTo still move the list in
    // that case.
    if (index == Context->SelectedIndex) return;
    Context->SelectedIndex = index;
    // The cells choose their tint in the content pass, so a new index shows after a refresh.
    Refresh();
}

void BaseTableView::JumpTo(std::int32_t index, TableViewAlignment alignment) {
    UpdateSelection(index);
    RectList::JumpTo(index, AlignmentPosition(alignment));
}

void BaseTableView::ScrollTo(std::int32_t index, float duration, engine::Ease ease, TableViewAlignment alignment) {
    UpdateSelection(index);
    RectList::ScrollTo(index, duration, ease, AlignmentPosition(alignment));
}

}  // namespace bingo

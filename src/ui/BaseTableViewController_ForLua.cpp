// The script adapters of the table view: row records, the script cell and the controller.
#include "ui/BaseTableViewController_ForLua.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <cmath>
#include <stdexcept>

namespace bingo {

using UIKit::UITableView;
using UIKit::UITableViewCell;

// ---- TableDataList -------------------------------------------------------------------------------------

namespace {
// Connects script-owned rows to the table view. Init registers the controller as data source,
// margin source and delegate; the view then asks it for counts, sizes and cells, which it answers
// from _dataArr. A cell is picked from the templates first and gets its row record later, when it
// is about to appear. Expand changes a record's height frame by frame and makes the view lay
// itself out again, so the records are the shared state between scripts, view and animation.
void CheckRange(int i, int count, bool insert) {
    if (i < 0 || i > count || (!insert && i == count))
        throw std::out_of_range("Index was out of range. Must be non-negative and less than the size of the collection.");
}
}  // namespace

// The reference points into the vector, so copy the pointer if the list may change while it is in
// use.
const TableDataPtr& TableDataList::at(int i) const {
    CheckRange(i, Count(), false);
    return rows_[static_cast<std::size_t>(i)];
}

void TableDataList::Set(int i, TableDataPtr row) {
    CheckRange(i, Count(), false);
    rows_[static_cast<std::size_t>(i)] = std::move(row);
}

void TableDataList::Insert(int i, TableDataPtr row) {
    // The position just past the end is allowed here: with 3 rows, Insert accepts 3 and appends,
    // while at, Set and RemoveAt throw for 3.
    CheckRange(i, Count(), true);
    rows_.insert(rows_.begin() + i, std::move(row));
}

void TableDataList::RemoveAt(int i) {
    CheckRange(i, Count(), false);
    rows_.erase(rows_.begin() + i);
}

// ---- BaseCell_ForLua -----------------------------------------------------------------------------------

void BaseCell_ForLua::SetData(int cellIndex, const std::any& sampleData) {
    UITableViewCell::SetData(cellIndex, sampleData);
    // The cast needs exactly a TableDataPtr in the any. If it throws, _sampleData keeps its former
    // value and the script is not called, but the base class has already taken the new data.
    const auto& record = std::any_cast<const TableDataPtr&>(sampleData);
    // Keeps a share of the record, so the raw pointer handed to the script stays valid while the
    // cell holds this data.
    _sampleData = sampleData;
    if (SetData_Lua) SetData_Lua(cellIndex, record.get());
}

// ---- BaseTableViewController_ForLua --------------------------------------------------------------------

BaseTableViewController_ForLua::BaseTableViewController_ForLua(const BaseTableViewController_ForLua& other)
    : engine::Cloneable<BaseTableViewController_ForLua>(other),
      _tableView(other._tableView),
      _cellPrefabArr(other._cellPrefabArr),
      _textSizeCalculator(other._textSizeCalculator) {}

// A copy starts with the template's references, so the view, the cell templates and the calculator
// text all go through the map.
void BaseTableViewController_ForLua::RemapReferences(const engine::CloneMap& map) {
    _tableView = map.Map(_tableView);
    for (auto& cell : _cellPrefabArr) cell = map.Map(cell);
    _textSizeCalculator = map.Map(_textSizeCalculator);
}

void BaseTableViewController_ForLua::Awake() { Init(); }

void BaseTableViewController_ForLua::Init() {
    if (IsInit) return;
    UITableView* view = _tableView.get();
    // IsInit stays false without a view, so Init can be called again once _tableView is set.
    if (!view) return;
    view->SetDataSource(this);
    view->SetMarginDataSource(this);
    view->SetDelegate(this);
    IsInit = true;
}

UITableViewCell* BaseTableViewController_ForLua::CellAtIndexInTableView(UITableView* tableView, int index) {
    const BaseCell_ForLua* chosen = nullptr;
    // A single template serves every row, and cell_Identifier is not looked at. With several, the
    // first one whose object name equals the row's cell_Identifier wins, so template names should
    // be distinct.
    if (_cellPrefabArr.size() == 1) {
        chosen = _cellPrefabArr.front().get();
    } else {
        const std::string& id = _dataArr->at(index)->cell_Identifier;
        for (const auto& cell : _cellPrefabArr) {
            if (cell && cell->gameObject()->name() == id) {
                chosen = cell.get();
                break;
            }
        }
    }
    // Reached when the template list is empty, the single reference is null or no name matches the
    // row's identifier.
    if (!chosen) throw engine::NullReference("No cell template for row " + std::to_string(index));
    return tableView->ReuseOrCreateCell(chosen, chosen->gameObject()->name(),
                                        UIKit::UITableViewCellLifeCycle::RecycleWhenDisappeared, true);
}

int BaseTableViewController_ForLua::NumberOfCellsInTableView(UITableView*) { return _dataArr->Count(); }

// The height is read from the record at each call, so a value written by ExpandRoutine is what the
// view gets the next time it asks.
float BaseTableViewController_ForLua::ScalarForCellInTableView(UITableView*, int index) {
    return _dataArr->at(index)->cellHeight;
}

float BaseTableViewController_ForLua::ScalarForUpperMarginInTableView(UITableView*, int index) {
    return _dataArr->at(index)->cellHeadHeight;
}

float BaseTableViewController_ForLua::ScalarForLowerMarginInTableView(UITableView*, int index) {
    return _dataArr->at(index)->cellFootHeight;
}

void BaseTableViewController_ForLua::CellAtIndexInTableViewWillAppear(UITableView* tableView, int index) {
    // Scripts change the rows in place, so the index may no longer exist; in that case the script
    // callback is skipped too.
    if (index < 0 || index >= _dataArr->Count()) return;
    if (auto* cell = tableView->GetLoadedCell<BaseCell_ForLua>(index, "BaseCell_ForLua")) {
        // The any holds a shared pointer to the record, the exact type that
        // BaseCell_ForLua::SetData casts to.
        cell->SetData(index, std::any(_dataArr->at(index)));
    }
    // Called after SetData, so the script finds the cell already filled; it is also called when no
    // loaded cell was found.
    if (CellAtIndexInTableViewWillAppear_ForLua) CellAtIndexInTableViewWillAppear_ForLua(tableView, index);
}

void BaseTableViewController_ForLua::CellAtIndexInTableViewDidDisappear(UITableView* tableView, int index) {
    if (CellAtIndexInTableViewDidDisappear_ForLua) CellAtIndexInTableViewDidDisappear_ForLua(tableView, index);
}

void BaseTableViewController_ForLua::DidSelectRowAtIndexPath(UITableView* tableView, int index) {
    if (DidSelectRowAtIndexPath_ForLua) DidSelectRowAtIndexPath_ForLua(tableView, index);
}

void BaseTableViewController_ForLua::CellControlClickAtIndexPath(UITableView* tableView, UITableViewCell* cell, int tag,
                                                                 int index) {
    if (CellControlClickAtIndexPath_ForLua) CellControlClickAtIndexPath_ForLua(tableView, cell, tag, index);
}

// Measures by really laying out the calculator text, which keeps the font, size, width and text
// afterwards. A call without a font therefore measures with the one set by an earlier call.
float BaseTableViewController_ForLua::CalculateTextHeight(const std::string& text, float width, int fontSize,
                                                          std::shared_ptr<engine::Font> font) {
    engine::Text* calc = _textSizeCalculator.get();
    if (!calc) throw engine::NullReference("_textSizeCalculator is not set");
    if (font) calc->SetFont(std::move(font));
    calc->SetFontSize(fontSize);
    if (auto* rt = calc->rectTransform()) {
        // An infinite or NaN width is replaced by 0 before it reaches the layout.
        rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, std::isfinite(width) ? width : 0);
    }
    calc->SetText(text);
    // Read last, since the height depends on the font, size, width and text set above.
    return calc->preferredHeight();
}

// The caller sets isExpanded and both scalar heights beforehand; this animates toward the current
// state and does not toggle it.
void BaseTableViewController_ForLua::Expand(int index) { StartRoutine(ExpandRoutine(index)); }

engine::Routine BaseTableViewController_ForLua::ExpandRoutine(int index) {
    const std::shared_ptr<TableDataList> rows = _dataArr;
    // Copying the pointer keeps the record alive even if its row is removed during the animation.
    const TableDataPtr record = rows->at(index);
    const double start = engine::Time::time();
    co_await engine::NextFrame;
    for (;;) {
        // Progress follows elapsed game time rather than a frame count: 0.05 s after the start
        // gives 0.5, and anything past 0.1 s is held at 1.
        const float a = std::min(static_cast<float>((engine::Time::time() - start) / 0.1), 1.0f);
        // The direction is read again on every frame. With heights 40 and 120 at a = 0.25, an
        // expanding row is at 60; if isExpanded is cleared at that moment, the same a gives 100.
        const float from = record->isExpanded ? record->scalarBeforeExpand : record->scalarAfterExpand;
        const float to = record->isExpanded ? record->scalarAfterExpand : record->scalarBeforeExpand;
        // Saved before the write so that the catch block can put it back.
        const float previous = record->cellHeight;
        record->cellHeight = from + (to - from) * a;
        // Looked up again after each wait, because the view may be gone by then.
        UITableView* view = _tableView.get();
        if (!view) co_return;
        try {
            view->RearrangeData();
        } catch (const UIKit::InvalidOperationError& e) {
            // The rows changed in number meanwhile: the row keeps the height it had, and the animation ends.
            record->cellHeight = previous;
            engine::Log::Error("BaseTableViewController_ForLua.Expand row " + std::to_string(index) + ": " + e.what());
            co_return;
        }
        view->ScrollToCellAt(index, UIKit::UITableViewCellAlignment::RightOrTop, false, 0);
        // Tested after the layout, so the pass with a at 1 still applies the final height before
        // the routine ends.
        if (std::fabs(a - 1.0f) < 1e-6f) co_return;
        co_await engine::NextFrame;
    }
}

}  // namespace bingo

// ---- View-template types -------------------------------------------------------------------------------

#include "engine/assets/ComponentTypes.h"

namespace bingo {
namespace {

const bool kAdapterTemplateTypes = [] {
    engine::ComponentTypes::Define<BaseCell_ForLua>("BaseCell_ForLua", [](auto& t) {
        t.Custom("DidSelectEvent", [](BaseCell_ForLua& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
            return c.DidSelectEvent.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
        });
        t.Custom("ControlClickEvent", [](BaseCell_ForLua& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
            return c.ControlClickEvent.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
        });
        t.Operation("ControlClick", [](BaseCell_ForLua& c, const nlohmann::json& arg) {
            // An argument that is not an integer becomes tag 0.
            c.ControlClick(arg.is_number_integer() ? arg.get<int>() : 0);
        });
    });
    engine::ComponentTypes::Define<BaseTableViewController_ForLua>("BaseTableViewController_ForLua", [](auto& t) {
        using C = BaseTableViewController_ForLua;
        t.template Reference<UIKit::UITableView>("_tableView", &C::_tableView);
        // Paths of the cell templates, in order.
        t.Custom("_cellPrefabArr", [](C& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
            if (!v.is_array()) return false;
            std::vector<engine::Ref<BaseCell_ForLua>> cells;
            for (const auto& path : v) {
                if (!path.is_string()) return false;
                engine::GameObject* go = engine::FindTemplateObject(c.gameObject(), ctx.root, path.get<std::string>());
                BaseCell_ForLua* cell = go ? go->GetComponent<BaseCell_ForLua>() : nullptr;
                // One path that finds no object, or an object without a BaseCell_ForLua, fails the
                // whole field.
                if (!cell) return false;
                cells.emplace_back(cell);
            }
            // Assigned once all paths are resolved, so a failure leaves the previous array as it
            // was.
            c._cellPrefabArr = std::move(cells);
            return true;
        });
        t.template Reference<engine::Text>("_textSizeCalculator", &C::_textSizeCalculator);
    });
    return true;
}();

}  // namespace
}  // namespace bingo

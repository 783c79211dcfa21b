// The table view's adapters for scripts: BaseTableData_ForLua (one row record), BaseCell_ForLua (a cell
// that hands its row record to a script callback) and BaseTableViewController_ForLua (a component that
// is the data source, margin source and delegate of its table view, answering from _dataArr and
// forwarding the notifications to script callbacks). Main thread only.
#pragma once

#include "ui/UITableView.h"

#include "engine/ui/Text.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bingo {

class BaseTableData_ForLua {
public:
    BaseTableData_ForLua() = default;
    explicit BaseTableData_ForLua(std::map<std::string, std::string> data) : dataDic(std::move(data)) {}
    // The scripts' one constructor for both forms: with a map, or without (nil).
    explicit BaseTableData_ForLua(std::optional<std::map<std::string, std::string>> data) : dataDic(std::move(data)) {}

    std::optional<std::map<std::string, std::string>> dataDic;
    float cellHeight = 0;
    std::string cell_Identifier;
    float cellHeadHeight = 0;
    float cellFootHeight = 0;
    float scalarBeforeExpand = 0;
    float scalarAfterExpand = 0;
    bool isExpanded = false;
    std::function<void(int)> onExpand;
};

using TableDataPtr = std::shared_ptr<BaseTableData_ForLua>;

// The rows as a list the scripts change in place. Out-of-range positions throw std::out_of_range.
class TableDataList {
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    const TableDataPtr& at(int i) const;
    void Set(int i, TableDataPtr row);
    void Add(TableDataPtr row) { rows_.push_back(std::move(row)); }
    void Insert(int i, TableDataPtr row);
    void RemoveAt(int i);
    void Clear() { rows_.clear(); }

private:
    std::vector<TableDataPtr> rows_;
};

class BaseCell_ForLua : public engine::Cloneable<BaseCell_ForLua, UIKit::UITableViewCell> {
public:
    BaseCell_ForLua() = default;
    BaseCell_ForLua(const BaseCell_ForLua&) = default;

    std::function<void()> Init_Lua;
    std::function<void(int, BaseTableData_ForLua*)> SetData_Lua;
    std::any _sampleData;

    // The record must be a TableDataPtr (std::bad_any_cast otherwise).
    void SetData(int cellIndex, const std::any& sampleData) override;
};

class BaseTableViewController_ForLua : public engine::Cloneable<BaseTableViewController_ForLua>,
                                       public UIKit::IUITableViewDataSource,
                                       public UIKit::IUITableViewMargin,
                                       public UIKit::IUITableViewDelegate {
public:
    BaseTableViewController_ForLua() { SetReceivesUpdates(false); }
    // A copy gets its own empty rows and no callbacks; the scene fields are kept.
    BaseTableViewController_ForLua(const BaseTableViewController_ForLua& other);

    engine::Ref<UIKit::UITableView> _tableView;
    std::vector<engine::Ref<BaseCell_ForLua>> _cellPrefabArr;
    engine::Ref<engine::Text> _textSizeCalculator;
    std::shared_ptr<TableDataList> _dataArr = std::make_shared<TableDataList>();
    std::function<void(UIKit::UITableView*, int)> CellAtIndexInTableViewWillAppear_ForLua;
    std::function<void(UIKit::UITableView*, int)> CellAtIndexInTableViewDidDisappear_ForLua;
    std::function<void(UIKit::UITableView*, int)> DidSelectRowAtIndexPath_ForLua;
    std::function<void(UIKit::UITableView*, UIKit::UITableViewCell*, int, int)> CellControlClickAtIndexPath_ForLua;
    bool IsInit = false;

    void Init();

    UIKit::UITableViewCell* CellAtIndexInTableView(UIKit::UITableView* tableView, int index) override;
    int NumberOfCellsInTableView(UIKit::UITableView* tableView) override;
    float ScalarForCellInTableView(UIKit::UITableView* tableView, int index) override;
    float ScalarForUpperMarginInTableView(UIKit::UITableView* tableView, int index) override;
    float ScalarForLowerMarginInTableView(UIKit::UITableView* tableView, int index) override;
    void CellAtIndexInTableViewWillAppear(UIKit::UITableView* tableView, int index) override;
    void CellAtIndexInTableViewDidDisappear(UIKit::UITableView* tableView, int index) override;
    void DidSelectRowAtIndexPath(UIKit::UITableView* tableView, int index) override;
    void CellControlClickAtIndexPath(UIKit::UITableView* tableView, UIKit::UITableViewCell* cell, int tag,
                                     int index) override;

    // The preferred height of text at width in the calculator text (font kept when none is given).
    float CalculateTextHeight(const std::string& text, float width, int fontSize, std::shared_ptr<engine::Font> font);
    // Animates the row's height toward its isExpanded state over 0.1 s, holding the row at the top.
    void Expand(int index);

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    engine::Routine ExpandRoutine(int index);
};

}  // namespace bingo

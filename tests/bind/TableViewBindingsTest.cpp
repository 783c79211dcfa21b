// A script list on the recycling table view, with the screen built from a view template file: 1,000
// rows of two cell templates filled by the script, drags and clicks injected through the event system,
// prepends while rows show, the expand animation, text measuring, and the misuse errors as Lua errors.
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/lua/LuaTestFixture.h"
#include "ui/BaseTableViewController_ForLua.h"
#include "ui/UITableView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bingo::BaseCell_ForLua;
using bingo::BaseTableViewController_ForLua;
using bingo::UIKit::UITableView;
using bingo::UIKit::UITableViewCell;
using engine::Input;
using engine::Vector2;

class TableViewBindingsTest : public bingotest::LuaTest {
protected:
    TableViewBindingsTest() {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/bind/TableListScreen.json");
        std::stringstream text;
        text << in.rdbuf();
        engine::ViewTemplate t(nlohmann::json::parse(text.str()), nullptr);
        t.SetName("ListScreen");
        screen = t.Instantiate(canvas->transform());
        controller = screen->GetComponent<BaseTableViewController_ForLua>();
        view = screen->GetComponent<UITableView>();
        Step();
    }

    // Rows alternate between the two templates: even rows "RowA" of 40, odd rows "RowB" of 60.
    void FillRows(int count) {
        Run(R"lua(
            ctrl = GameObject.Find("Canvas/ListScreen(Clone)"):GetComponent("BaseTableViewController_ForLua")
            view = ctrl._tableView
            heard = {}
            local function hear(s) heard[#heard + 1] = s end
            function makeRow(i)
                local d = BaseTableData_ForLua({name = "row" .. i})
                if i % 2 == 0 then d.cell_Identifier = "RowA"; d.cellHeight = 40
                else d.cell_Identifier = "RowB"; d.cellHeight = 60 end
                return d
            end
            for i = 0, )lua" + std::to_string(count - 1) + R"lua( do ctrl._dataArr:Add(makeRow(i)) end
            ctrl.CellAtIndexInTableViewWillAppear_ForLua = function(tv, row) hear("appear " .. row) end
            ctrl.CellAtIndexInTableViewDidDisappear_ForLua = function(tv, row) hear("disappear " .. row) end
            ctrl.DidSelectRowAtIndexPath_ForLua = function(tv, row) hear("select " .. row) end
            ctrl.CellControlClickAtIndexPath_ForLua = function(tv, cell, tag, row)
                hear("control " .. tag .. " " .. row .. " " .. cell._sampleData.dataDic.name)
            end
            view:ReloadData()
        )lua");
    }
    std::vector<std::string> Heard() {
        auto all = Eval<std::vector<std::string>>("heard");
        Run("heard = {}");
        return all;
    }
    // Moves the content by dy: the drag begins past the event system's threshold, then moves dy more.
    void Drag(Vector2 from, float dy) {
        const float start = dy > 0 ? 12.0f : -12.0f;
        Input::SetMousePosition(from);
        Input::MouseDown();
        Step();
        Input::SetMousePosition({from.x, from.y + start});
        Step();
        Input::SetMousePosition({from.x, from.y + start + dy / 2});
        Step();
        Input::SetMousePosition({from.x, from.y + start + dy});
        Step();
        Input::MouseUp();
        Step();
    }
    void Click(Vector2 p) {
        Input::SetMousePosition(p);
        Input::MouseDown();
        Input::MouseUp();
        Step(2);
    }
    Vector2 CentreOf(int row) {
        UITableViewCell* cell = view->GetLoadedCellAt(row);
        const auto p = cell->transform()->position();
        return {p.x, p.y};
    }

    engine::GameObject* screen = nullptr;
    BaseTableViewController_ForLua* controller = nullptr;
    UITableView* view = nullptr;
};

TEST_F(TableViewBindingsTest, DragsLoadAndRecycleExactlyTheRowsEnteringAndLeaving) {
    FillRows(1000);
    ASSERT_TRUE(controller->IsInit);
    EXPECT_EQ(view->holders().size(), 1000u);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"appear 0", "appear 1", "appear 2", "appear 3", "appear 4", "appear 5"}));
    UITableViewCell* row0 = view->GetLoadedCellAt(0);
    UITableViewCell* row1 = view->GetLoadedCellAt(1);
    EXPECT_EQ(row0->reuseIdentifier(), "RowA");
    EXPECT_EQ(row1->reuseIdentifier(), "RowB");
    EXPECT_EQ(row1->rectTransform()->rect().size(), (Vector2{400, 60}));  // auto-resized to the row

    // Dragging the list up by 110 brings rows 6 and 7 in and sends 0 and 1 out; each entering row
    // reuses the cell of its own template.
    Drag({300, 250}, 110);
    EXPECT_EQ(view->CurrentViewRange.from, 2);
    EXPECT_EQ(view->CurrentViewRange.to, 7);
    // The drag crosses two frames: row 0 leaves and 6 enters on the first, 1 and 7 on the second.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"disappear 0", "appear 6", "disappear 1", "appear 7"}));
    EXPECT_EQ(view->GetLoadedCellAt(6), row0);
    EXPECT_EQ(view->GetLoadedCellAt(7), row1);
    EXPECT_EQ(Eval<std::string>("view:GetLoadedCell(7, BaseCell_ForLua)._sampleData.dataDic.name"), "row7");
    EXPECT_EQ(view->reusableCellCount("RowA"), 0);
    EXPECT_EQ(view->reusableCellCount("RowB"), 0);
    // Dragging back returns them; only cells of the first screen were ever made.
    Drag({300, 350}, -110);
    EXPECT_EQ(view->CurrentViewRange.from, 0);
    EXPECT_EQ(view->GetAllLoadedCells().size(), 6u);
    EXPECT_EQ(Eval<int>("view.CurrentViewRange.to"), 5);
    EXPECT_EQ(Eval<int>("view.tag"), 3);
}

TEST_F(TableViewBindingsTest, ClicksOnCellsAndTheirControlsReachTheScriptAlsoAfterAPrepend) {
    FillRows(1000);
    Run("view:ScrollToCellAt(10, UITableViewCellAlignment.RightOrTop, false, 10)");  // rows 10..15
    Step();
    ASSERT_EQ(view->CurrentViewRange.from, 10);
    ASSERT_EQ(view->CurrentViewRange.to, 15);
    Heard();
    const Vector2 at10 = CentreOf(10);
    Click(at10);
    Click({at10.x + 150, at10.y});  // the gift control of the "RowA" cell
    EXPECT_EQ(Heard(), (std::vector<std::string>{"select 10", "control 7 10 row10"}));

    // Three rows in front: the same cells show 13..18 in the same places and report their new rows.
    UITableViewCell* cell = view->GetLoadedCellAt(10);
    Run(R"lua(
        for i = 1, 3 do ctrl._dataArr:Insert(0, makeRow(-i)) end
        view:PrependData()
    )lua");
    Step();
    EXPECT_EQ(view->GetLoadedCellAt(13), cell);
    EXPECT_EQ(cell->index(), 13);
    EXPECT_EQ(view->CurrentViewRange.from, 13);
    EXPECT_EQ(view->CurrentViewRange.to, 18);
    EXPECT_NEAR(CentreOf(13).y, at10.y, 1e-3);
    EXPECT_TRUE(Heard().empty());
    Click(at10);
    Click({at10.x + 150, at10.y});
    EXPECT_EQ(Heard(), (std::vector<std::string>{"select 13", "control 7 13 row10"}));
    EXPECT_EQ(Eval<int>("ctrl._dataArr.Count"), 1003);
    EXPECT_EQ(Eval<std::string>("ctrl._dataArr[0].dataDic.name"), "row-3");
}

TEST_F(TableViewBindingsTest, ExpandGrowsAndShrinksTheRowHeldAtTheTop) {
    FillRows(40);
    Run(R"lua(
        local d = ctrl._dataArr[5]
        d.scalarBeforeExpand = 100
        d.scalarAfterExpand = 300
        d.cellHeight = 100
        d.isExpanded = true
        view:RearrangeData()
        ctrl:Expand(5)
    )lua");
    std::vector<float> heights;
    for (int i = 0; i < 6; ++i) {
        Step();
        heights.push_back(Eval<float>("ctrl._dataArr[5].cellHeight"));
        // The row's top edge stays at the viewport's top edge.
        UITableViewCell* cell = view->GetLoadedCellAt(5);
        ASSERT_NE(cell, nullptr);
        const auto corners = cell->rectTransform()->GetWorldCorners();
        const auto viewTop = static_cast<engine::RectTransform*>(screen->transform())->GetWorldCorners()[1].y;
        EXPECT_NEAR(corners[1].y, viewTop, 1e-3);
        EXPECT_NEAR(cell->rectTransform()->rect().height, heights.back(), 1e-3);
    }
    EXPECT_NEAR(heights[0], 100 + 200 * (1.0f / 3), 1e-2);  // 1/30 s of 0.1 s
    EXPECT_NEAR(heights[1], 100 + 200 * (2.0f / 3), 1e-2);
    EXPECT_FLOAT_EQ(heights[2], 300);
    EXPECT_FLOAT_EQ(heights[5], 300);
    Run("ctrl._dataArr[5].isExpanded = false; ctrl:Expand(5)");
    Step(4);
    EXPECT_FLOAT_EQ(Eval<float>("ctrl._dataArr[5].cellHeight"), 100);

    // Rows removed while it runs: the error is logged once with the row, and the row keeps its height.
    Run("ctrl._dataArr[5].isExpanded = true; ctrl:Expand(5)");
    Step();
    const float reached = Eval<float>("ctrl._dataArr[5].cellHeight");
    Run("ctrl._dataArr:RemoveAt(39)");
    Step(5);
    EXPECT_FLOAT_EQ(Eval<float>("ctrl._dataArr[5].cellHeight"), reached);
    const std::string all = log.All();
    const std::string line = "BaseTableViewController_ForLua.Expand row 5: Rearrange can not be called if count is changed";
    const auto first = all.find(line);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(all.find(line, first + 1), std::string::npos);
}

TEST_F(TableViewBindingsTest, TextHeightKeepsTheCalculatorsFont) {
    FillRows(2);
    auto wide = std::make_shared<engine::Font>("Wide");
    engine::Text* measure = screen->FindChild("Measure")->GetComponent<engine::Text>();
    const float h1 = controller->CalculateTextHeight("a few words to wrap", 100, 20, wide);
    EXPECT_EQ(measure->font(), wide);
    EXPECT_FLOAT_EQ(measure->rectTransform()->rect().width, 100);
    const float h2 = Eval<float>("ctrl:CalculateTextHeight('a few words to wrap over more lines here', 60, 20, nil)");
    EXPECT_EQ(measure->font(), wide);
    EXPECT_EQ(measure->fontSize(), 20);
    EXPECT_FLOAT_EQ(h2, measure->preferredHeight());
    EXPECT_GT(h2, h1);
}

TEST_F(TableViewBindingsTest, ScriptsReachTheListenerSlotsTemplatesEventsAndCellFactory) {
    FillRows(10);
    Heard();
    // The controller fills the three slots it serves; the reach slot stays empty.
    EXPECT_TRUE(Eval<bool>("view.dataSource.IsInit and view.marginDataSource.IsInit and view.delegate.IsInit"));
    EXPECT_TRUE(Eval<bool>("view.reachable == nil"));
    EXPECT_NE(Eval<std::string>("select(2, pcall(function() view.delegate = view end))").find("does not implement"),
              std::string::npos);
    EXPECT_EQ(view->delegate(), controller);
    EXPECT_EQ(Eval<std::string>("ctrl._cellPrefabArr[1].gameObject.name .. ' ' .. ctrl._cellPrefabArr[2].gameObject.name"),
              "RowA RowB");
    EXPECT_EQ(Eval<std::string>("view._content.gameObject.name"), "Content");

    // A run-time listener on a live cell's event runs after the view's own.
    Run("view:GetLoadedCell(0).DidSelectEvent:AddListener(function(row) heard[#heard + 1] = 'extra ' .. row end)");
    Click(CentreOf(0));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"select 0", "extra 0"}));
    Run("view:GetLoadedCell(2).ControlClickEvent:Invoke(5, 2)");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"control 5 2 row2"}));

    // The cell factory: a copy with the asked identifier, life cycle and resize flag, and SetData from a script.
    Run(R"lua(
        extra = view:ReuseOrCreateCell(ctrl._cellPrefabArr[2], "Extra", UITableViewCellLifeCycle.DestroyWhenDisappeared, true)
        extra.SetData_Lua = function(row, d) heard[#heard + 1] = 'filled ' .. row .. ' ' .. d.dataDic.name end
        extra:SetData(4, ctrl._dataArr[4])
    )lua");
    EXPECT_EQ(Eval<std::string>("extra.reuseIdentifier"), "Extra");
    EXPECT_EQ(Eval<int>("extra.lifeCycle"), 2);
    EXPECT_TRUE(Eval<bool>("extra.isAutoResize"));
    EXPECT_EQ(Eval<std::string>("extra._sampleData.dataDic.name"), "row4");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"filled 4 row4"}));
    EXPECT_EQ(Eval<std::string>("view:ReuseOrCreateCell(ctrl._cellPrefabArr[1]).reuseIdentifier"), "bingo::BaseCell_ForLua");

    // A row record without a map has no data; one with a map keeps it.
    EXPECT_TRUE(Eval<bool>("BaseTableData_ForLua().dataDic == nil and BaseTableData_ForLua(nil).cellHeight == 0"));
    EXPECT_EQ(Eval<std::string>("BaseTableData_ForLua({k = 'v'}).dataDic.k"), "v");
}

TEST_F(TableViewBindingsTest, MisuseIsALuaErrorWithTheMessage) {
    FillRows(10);
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"view:GetLoadedCell(10)", "Index is less than 0 or more than count of cells."},
        {"view:GetLoadedCell(0, 'Text')", "Cell at index:0 is not type of Text"},
        {"view:ScrollToCellAt(10, UITableViewCellAlignment.Center, false, 0)",
         "Index must be less than cells' number and more than zero."},
        {"view:ScrollToCellAt(UITableViewCellLocation(1, 0, false, 0), -1, nil)", "Time must be equal to or more than zero."},
        {"view:ReloadData(UITableViewCellLocation(-1, 0, false, 0))", "Start index must be more than zero."},
        {"view:ReloadData(20, 0, false, 0)", "Start index must be less than quantity of cell."},
        {"ctrl._dataArr:Add(makeRow(99)); view:RearrangeData()", "Rearrange can not be called if count is changed"},
        {"ctrl._dataArr:Clear(); view:AppendData()", "AppendData() can not be called if number of cells is decreased"},
        {"view.direction = 4", "direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string message = Eval<std::string>("select(2, pcall(function() " + std::string(c.code) + " end))");
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Good calls pass: a jump with a location value and a timed scroll by index with its callback.
    Run(R"lua(
        ctrl._dataArr:Clear()
        for i = 0, 9 do ctrl._dataArr:Add(makeRow(i)) end
        view:ReloadData(UITableViewCellLocation(3, UITableViewCellAlignment.RightOrTop, false, 0))
        arrived = 0
        view:ScrollToCellAt(0, 0.1, UITableViewCellAlignment.RightOrTop, false, 0, function() arrived = arrived + 1 end)
    )lua");
    Step(5);
    EXPECT_EQ(Eval<int>("arrived"), 1);
    EXPECT_EQ(view->CurrentViewRange.from, 0);
}

}  // namespace

// The script-driven virtualised list with its real cells and the Lua interpreter, on a view template read
// from a file: a script fills 20 items as the test component does and scrolls by dragging, jumping and an
// eased scroll; the order of the cell calls, the tint that follows the selection, the invisible click
// target with the click callback, and a throwing content callback that is logged while the pass goes on.
#include "support/lua/LuaTestFixture.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace bingotest {
namespace {

using engine::Input;

class TableViewScript : public LuaTest {
protected:
    TableViewScript() {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/TableView.view.json");
        std::stringstream text;
        text << in.rdbuf();
        view.emplace(nlohmann::json::parse(text.str()), nullptr);
        Load();
        Run(R"(
            -- The pooled cells (every cell but the template), in pool order.
            function cells()
                local out = {}
                for i = 0, listObject.childCount - 1 do
                    local c = listObject:GetChild(i).gameObject:GetComponent("BaseCell")
                    if c ~= nil and c.gameObject.name ~= "Cell" then out[#out + 1] = c end
                end
                return out
            end
            function showing(index)
                for _, c in ipairs(cells()) do
                    if c.gameObject.activeSelf and c.Index == index then return c end
                end
                return nil
            end
            -- The indices of the shown cells, in order.
            function shown()
                local out = {}
                for _, c in ipairs(cells()) do
                    if c.gameObject.activeSelf then out[#out + 1] = c.Index end
                end
                table.sort(out)
                return table.concat(out, ",")
            end
            function count(prefix)
                local n = 0
                for _, s in ipairs(calls) do
                    if s:sub(1, #prefix) == prefix then n = n + 1 end
                end
                return n
            end
            -- Whether a was called and b after it.
            function after(a, b)
                local ia, ib
                for i, s in ipairs(calls) do
                    if s == a and not ia then ia = i end
                    if s == b and ia and not ib then ib = i end
                end
                return ia ~= nil and ib ~= nil
            end
            function alpha255(g) return math.floor(g.color.a * 255 + 0.5) end
        )");
    }

    // A fresh copy of the view; the list lies at x 250..550, y 100..500 on the screen, and its viewport of
    // 400 shows four cells of 100.
    void Load() {
        if (panel) engine::DestroyImmediate(panel);
        panel = engine::Instantiate(&*view);
        bingo::lua::Push(L(), panel);
        lua_setglobal(L(), "panel");
        Run(R"(
            listObject = panel.transform:Find("List")
            list = listObject.gameObject:GetComponent("BaseTableView")
            function fill(n)
                local items = {}
                for i = 0, n - 1 do items[#items + 1] = BaseItemData("Cell " .. i) end
                list:UpdateData(items)
            end
        )");
    }

    float Position() { return Eval<float>("list.scroller.position"); }

    std::optional<engine::ViewTemplate> view;
    engine::GameObject* panel = nullptr;
};

TEST_F(TableViewScript, TwentyItemsFillThePoolAndTheTintFollowsTheSelection) {
    Run("fill(20)");
    EXPECT_EQ(Eval<int>("list.ItemCount"), 20);
    EXPECT_EQ(Eval<int>("#cells()"), 5);  // four in view and one more
    EXPECT_EQ(Eval<std::string>("shown()"), "0,1,2,3,4");
    EXPECT_EQ(Eval<std::string>("showing(0).message.text .. '|' .. showing(4).message.text"), "Cell 0|Cell 4");
    EXPECT_EQ(Eval<int>("showing(4).TheCellIndex"), 4);
    // The sensitivity the list derives (4 cells a viewport) is capped; the vertical bar is hidden.
    EXPECT_FLOAT_EQ(Eval<float>("list.scroller.scrollSensitivity"), 3.0f);
    EXPECT_FALSE(Eval<bool>("listObject:Find('Scrollbar Vertical').gameObject.activeSelf"));
    EXPECT_EQ(Eval<int>("list.Context.SelectedIndex"), -1);
    EXPECT_EQ(Eval<int>("alpha255(showing(2).image)"), 77);

    Run("list:UpdateSelection(2)");
    EXPECT_EQ(Eval<int>("list.Context.SelectedIndex"), 2);
    const struct {
        int index;
        int r, g, b, a;
    } tints[] = {{1, 255, 255, 255, 77}, {2, 0, 255, 255, 100}, {3, 255, 255, 255, 77}};
    for (const auto& t : tints) {
        SCOPED_TRACE(t.index);
        const std::string c = "showing(" + std::to_string(t.index) + ").image";
        const std::string col = c + ".color";
        EXPECT_EQ(Eval<int>("math.floor(" + col + ".r * 255 + 0.5)"), t.r);
        EXPECT_EQ(Eval<int>("math.floor(" + col + ".g * 255 + 0.5)"), t.g);
        EXPECT_EQ(Eval<int>("math.floor(" + col + ".b * 255 + 0.5)"), t.b);
        EXPECT_EQ(Eval<int>("alpha255(" + c + ")"), t.a);
    }
    // Selecting the same index again refreshes nothing.
    Run("showing(2).image.color = Color(1, 0, 0, 1) list:UpdateSelection(2)");
    EXPECT_EQ(Eval<int>("alpha255(showing(2).image)"), 255);
}

TEST_F(TableViewScript, ScrollingCallsTheCellsInOrder) {
    Run(R"(
        fill(20)
        calls = {}
        for _, c in ipairs(cells()) do
            c.UpdateContent_lua = function(map, index, total) calls[#calls + 1] = "content " .. index .. "/" .. total end
            c.UpdateCellContent_InTableView_lua = function(obj, map, index, total)
                calls[#calls + 1] = "table " .. index .. (obj == c.gameObject and " self" or " other")
            end
            c.CellHideFun_lua = function(index, total, position) calls[#calls + 1] = "hide " .. index .. "/" .. total end
            c.CellHideFun_InTableView_lua = function(obj, index, total, position)
                calls[#calls + 1] = "tablehide " .. index .. string.format(" %.0f", position)
            end
            c.UpdatePosition_lua = function(normalized, localPosition)
                calls[#calls + 1] = string.format("position %.2f %.0f", normalized, localPosition)
            end
        end
    )");

    // A drag upwards by 100 pixels moves 100 / 400 of a viewport at the capped sensitivity of 3.
    Input::SetMousePosition({400, 200});
    Input::MouseDown();
    Step();
    Input::SetMousePosition({400, 220});
    Step();
    const float before = Position();
    Input::SetMousePosition({400, 320});
    Step();
    EXPECT_NEAR(Position() - before, 0.75f, 1e-4f);
    Input::MouseUp();
    Step();

    // Jumping to 3 at the top: the cells that held 0..2 take 5..7, each with its content calls before
    // its position, and the selection follows.
    Run("calls = {} list:JumpTo(3, TableViewAlignment.Upper)");
    EXPECT_FLOAT_EQ(Position(), 3.0f);
    EXPECT_EQ(Eval<int>("list.Context.SelectedIndex"), 3);
    EXPECT_EQ(Eval<std::string>("shown()"), "3,4,5,6,7");
    EXPECT_TRUE(Eval<bool>("after('content 5/20', 'table 5 self')"));
    EXPECT_TRUE(Eval<bool>("after('table 5 self', 'position 0.50 200')"));
    EXPECT_TRUE(Eval<bool>("after('content 7/20', 'position 1.00 400')"));
    // The refresh of the selection is a forced pass: every shown cell gets its content.
    EXPECT_TRUE(Eval<bool>("after('content 3/20', 'table 3 self')"));
    EXPECT_EQ(Eval<int>("count('hide') + count('tablehide')"), 0);

    // At the end the fifth cell has no item: it is told with its last index and the list position,
    // then hidden.
    Run("calls = {} list:JumpTo(19, TableViewAlignment.Lower)");
    EXPECT_FLOAT_EQ(Position(), 16.0f);
    EXPECT_EQ(Eval<std::string>("shown()"), "16,17,18,19");
    EXPECT_TRUE(Eval<bool>("after('hide 5/20', 'tablehide 5 16')"));
    EXPECT_EQ(Eval<int>("count('hide')"), 1);
    EXPECT_EQ(Eval<int>("#cells()"), 5);

    // An eased scroll over a second: part of the way at half time, there after the second.
    Run("calls = {} list:ScrollTo(10, 1.0, 1, TableViewAlignment.Middle)");
    EXPECT_EQ(Eval<int>("list.Context.SelectedIndex"), 10);
    StepSeconds(0.5f);
    EXPECT_GT(Position(), 8.5f);
    EXPECT_LT(Position(), 16.0f);
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(Position(), 10.0f - 0.5f * 3);  // the middle of four cells in view
    EXPECT_EQ(Eval<std::string>("shown()"), "8,9,10,11,12");
}

TEST_F(TableViewScript, AClickCallbackMakesAnInvisibleClickTarget) {
    struct Case {
        const char* what;
        bool callback;
        bool targetEnabled;
    } cases[] = {{"with a click callback", true, true}, {"without", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        Run("listObject:Find('Cell/Button').gameObject:GetComponent('Image').enabled = false clicked = nil");
        if (c.callback) Run("list:OnCellClicked(function(index, map) clicked = index .. ':' .. map['id'] end)");
        Run(R"(
            local items = {}
            for i = 0, 19 do items[#items + 1] = BaseItemData({id = 'item' .. i}) end
            list:UpdateData(items)
            target = showing(1).button.gameObject:GetComponent("Image")
        )");
        EXPECT_EQ(Eval<bool>("target.enabled"), c.targetEnabled);
        if (c.targetEnabled) {
            EXPECT_TRUE(Eval<bool>("target.raycastTarget"));
            EXPECT_EQ(Eval<int>("alpha255(target)"), 1);
            EXPECT_FLOAT_EQ(Eval<float>("target.color.r + target.color.g + target.color.b"), 3.0f);
        }
        // A click on the second cell (y 300..400 on the screen).
        Input::SetMousePosition({400, 350});
        Input::MouseDown();
        Step();
        Input::MouseUp();
        Step();
        EXPECT_EQ(Eval<std::string>("tostring(clicked)"), c.callback ? "1:item1" : "nil");
    }
}

TEST_F(TableViewScript, AThrowingContentCallbackIsLoggedAndThePassGoesOn) {
    Run(R"(
        fill(20)
        for _, c in ipairs(cells()) do
            c.UpdateContent_lua = function(map, index, total)
                if index == 2 then error("no row " .. index) end
                c.message.text = "lua " .. index
            end
            c.UpdateCellContent_InTableView_lua = function(obj, map, index, total) obj.name = "row " .. index end
        end
        list:UpdateSelection(0)
    )");
    EXPECT_TRUE(log.Contains("89行 UpdateContentWithTotalCount   e.ToString():", engine::LogType::Error)) << log.All();
    EXPECT_TRUE(log.Contains("no row 2")) << log.All();
    // The failing cell took its index and kept its object's name; the others were filled by the script.
    EXPECT_EQ(Eval<int>("showing(2).TheCellIndex"), 2);
    EXPECT_EQ(Eval<std::string>("showing(2).gameObject.name"), "Cell(Clone)");
    EXPECT_EQ(Eval<std::string>("showing(3).message.text"), "lua 3");
    EXPECT_EQ(Eval<std::string>("showing(3).gameObject.name"), "row 3");
}

}  // namespace
}  // namespace bingotest

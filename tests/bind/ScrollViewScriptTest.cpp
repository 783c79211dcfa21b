// Grid scroll views driven by a script on a view template read from a file: the content size from the
// grid and the active items, item reuse by index, the negative-index errors, the cell size guard, drag
// scrolling inside and outside the scroll area with pointer and touch, the wheel on the Windows identities
// only, the drag flags, and the rank number roll.
#include "support/lua/LuaTestFixture.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "ui/ScrollView.h"

#include <fstream>
#include <sstream>

namespace bingotest {
namespace {

using engine::Input;
using engine::RuntimePlatform;
using engine::Vector2;

class ScrollViewScript : public LuaTest {
protected:
    ScrollViewScript() {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/ScrollView.view.json");
        std::stringstream text;
        text << in.rdbuf();
        engine::ViewTemplate view(nlohmann::json::parse(text.str()), nullptr);
        panel = engine::Instantiate(&view);
        bingo::lua::Push(L(), panel);
        lua_setglobal(L(), "panel");
        Run(R"(
            view = panel.transform:Find("ScrollView").gameObject:GetComponent("ScrollView")
            item = panel.transform:Find("Item").gameObject
            function newItem()
                local o = Object.Instantiate(item)
                o:SetActive(true)
                return o
            end
            function fill(n) for i = 1, n do view:AddItem(newItem()) end end
            function contentSize() local r = view.content.rect return {r.width, r.height} end
        )");
        Step();
    }

    float BarValue() { return Eval<float>("view.scrollbar.value"); }

    engine::GameObject* panel = nullptr;
};

TEST_F(ScrollViewScript, ContentSizeFollowsTheActiveItemsAndTheGrid) {
    EXPECT_TRUE(Eval<bool>("view.objList == nil and view.scrollRect == nil"));  // inert until Init
    Run("view:Init() fill(4) four = contentSize()[2]");
    EXPECT_FLOAT_EQ(Eval<float>("four"), (5 + 50) * 3 + 8.0f);  // 4 / 2 + 1 rows and the top padding

    // A removed item stays for reuse: it no longer counts, and UpdateItem with its index brings it back.
    Run(R"(
        removed = view:GetChild(1)
        view:RemoveItem(removed)
        three, count3 = contentSize()[2], view:GetCount()
        fresh = newItem()
        returned = view:UpdateItem(fresh, 1)
    )");
    EXPECT_FLOAT_EQ(Eval<float>("three"), (5 + 50) * 2 + 8.0f);
    EXPECT_EQ(Eval<int>("count3"), 3);
    EXPECT_TRUE(Eval<bool>("returned == fresh and removed.activeSelf and #view.objList == 4"));
    EXPECT_TRUE(Eval<bool>("fresh.transform.parent == nil"));  // not added
    Run("view:UpdateContentRect() back = contentSize()[2]");
    EXPECT_FLOAT_EQ(Eval<float>("back"), (5 + 50) * 3 + 8.0f);
    // Past the end the given object is added; the stored item is returned when none is given.
    Run("added = view:UpdateItem(fresh, 4) stored = view:UpdateItem(nil, 0)");
    EXPECT_TRUE(Eval<bool>("added == fresh and #view.objList == 5 and stored == view:GetChild(0)"));
    EXPECT_TRUE(Eval<bool>("view:Contains(-1) and view:Contains(4) and not view:Contains(5) and view:GetChild(5) == nil"));

    // Negative indices are the list's range error, as Lua errors.
    for (const char* call : {"view:GetChild(-1)", "view:UpdateItem(fresh, -1)"}) {
        Run(std::string("ok, err = pcall(function() return ") + call + " end)");
        EXPECT_FALSE(Eval<bool>("ok")) << call;
        EXPECT_NE(Eval<std::string>("err").find("index -1 is out of range"), std::string::npos) << call;
    }

    // The grid's settings; a zero cell size is ignored.
    Run(R"(
        view:SetCellSize(0, 0)
        kept = {view.layoutGroup.cellSize.x, view.layoutGroup.cellSize.y}
        view:SetCellSize(120, 60) view:SetSpacing(2, 3) view:SetRectOffset(6, 0, 10, 0)
        view:UpdateContentRect()
        grown = contentSize()[2]
        view.scrollRect.vertical = false view.scrollRect.horizontal = true
        view:UpdateContentRect()
        wide = contentSize()
    )");
    EXPECT_EQ(Eval<std::vector<float>>("kept"), (std::vector<float>{100, 50}));
    EXPECT_FLOAT_EQ(Eval<float>("grown"), (3 + 60) * (5 / 2 + 1) + 10.0f);
    EXPECT_FLOAT_EQ(Eval<float>("wide[1]"), (2 + 120) * 5 + 6.0f);
    EXPECT_FLOAT_EQ(Eval<float>("wide[2]"), Eval<float>("grown"));  // the other axis stays

    // Clear destroys the content's children at the end of the frame.
    Run("view:Clear()");
    Step();
    EXPECT_EQ(Eval<int>("#view.objList + view.content.childCount"), 0);
}

TEST_F(ScrollViewScript, DraggingScrollsOnlyInsideTheScrollArea) {
    // The scroll area is the view's rectangle moved right by a quarter of the screen, with its y at the
    // upper offset: x 0..400, y 150..450 in screen pixels for this view.
    Run("view:Init() fill(10) view.isPressed = true");
    Step();
    ASSERT_FLOAT_EQ(BarValue(), 1.0f);  // at the top
    struct Case {
        const char* what;
        RuntimePlatform platform;
        bool touch;
        Vector2 from, to;
        float change;
    };
    const Case cases[] = {
        {"pointer inside", RuntimePlatform::OSXEditor, false, {100, 300}, {100, 320}, -0.1f},
        {"pointer right of the area", RuntimePlatform::OSXEditor, false, {500, 300}, {500, 320}, 0.0f},
        {"pointer below the area", RuntimePlatform::OSXEditor, false, {100, 100}, {100, 120}, 0.0f},
        {"finger inside", RuntimePlatform::Android, true, {100, 300}, {100, 302}, -0.1f},
        {"finger outside", RuntimePlatform::IPhonePlayer, true, {100, 40}, {100, 42}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Application::SetPlatform(c.platform);
        if (c.touch) {
            Input::TouchDown(0, c.from);
        } else {
            Input::SetMousePosition(c.from);
        }
        Step();
        Run("view.scrollbar.value = 0.5");
        Step();
        if (c.touch) {
            Input::TouchMove(0, c.to);
        } else {
            Input::SetMousePosition(c.to);
        }
        Step();
        EXPECT_NEAR(BarValue(), 0.5f + c.change, 1e-4f);
        if (c.touch) Input::TouchUp(0, c.to);
        Step(2);
    }
    // Not pressed: no drag scrolling.
    engine::Application::SetPlatform(RuntimePlatform::OSXEditor);
    Input::SetMousePosition({100, 300});
    Step();
    Run("view.isPressed = false view.scrollbar.value = 0.5");
    Step();
    Input::SetMousePosition({100, 330});
    Step();
    EXPECT_NEAR(BarValue(), 0.5f, 1e-4f);
}

TEST_F(ScrollViewScript, TheWheelScrollsOnTheWindowsIdentitiesOnly) {
    Run("view:Init() fill(10)");
    Input::SetMousePosition({750, 550});  // over nothing: the scroll rect itself gets no scroll event
    Step();
    const struct {
        RuntimePlatform platform;
        bool wheel;
    } cases[] = {{RuntimePlatform::WindowsPlayer, true},
                 {RuntimePlatform::WindowsEditor, true},
                 {RuntimePlatform::OSXEditor, false},
                 {RuntimePlatform::Android, false},
                 {RuntimePlatform::IPhonePlayer, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::RuntimePlatformName(c.platform));
        engine::Application::SetPlatform(c.platform);
        Run("view.scrollbar.value = 1");
        Step();
        Input::Scroll({0, -0.25f});
        Step();
        EXPECT_NEAR(BarValue(), c.wheel ? 0.75f : 1.0f, 1e-4f);
        // The scroll bar and the content agree.
        EXPECT_NEAR(Eval<float>("view.scrollRect.verticalNormalizedPosition"), BarValue(), 1e-4f);
    }
}

TEST_F(ScrollViewScript, TheHelperRecordsADrag) {
    Run("view:Init() helper = view.gameObject:GetComponent('ScrollViewHelper')");
    EXPECT_TRUE(Eval<bool>("not helper.HasChange and helper.isMoveOver"));
    Input::SetMousePosition({400, 300});
    Input::MouseDown();
    Step();
    EXPECT_TRUE(Eval<bool>("not helper.HasChange and helper.isMoveOver"));  // a press alone
    for (float y : {320.0f, 340.0f}) {
        Input::SetMousePosition({400, y});
        Step();
    }
    EXPECT_TRUE(Eval<bool>("helper.HasChange and not helper.isMoveOver"));
    Input::MouseUp();
    Step();
    EXPECT_TRUE(Eval<bool>("helper.HasChange and helper.isMoveOver"));  // the scripts clear HasChange
}

TEST_F(ScrollViewScript, TheRankNumberRollsFromTheFirstToTheSecondNumber) {
    Run(R"(
        text = panel.transform:Find("RankText").gameObject:GetComponent("Text")
        seq = view:rank_num_roll(10, 50, text)
        atCall = text.text
    )");
    EXPECT_EQ(Eval<std::string>("atCall"), "60");
    StepSeconds(0.5f);
    const int half = std::stoi(Eval<std::string>("text.text"));
    EXPECT_GT(half, 10);
    EXPECT_LT(half, 50);
    StepSeconds(0.6f);
    EXPECT_EQ(Eval<std::string>("text.text"), "50");
    EXPECT_TRUE(Eval<bool>("seq:IsActive()"));  // kept for its owner
    Run("seq:Kill()");
}

}  // namespace
}  // namespace bingotest

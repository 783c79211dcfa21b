// The recycling table view served by its script adapter: 10,000 rows of varied heights filled by a Lua
// script, scrolled one viewport per frame for 600 frames (the reload pass timed without the script
// callbacks, and the cells made after the first screen counted), and a full reload of the 10,000 rows.
// Each figure is printed beside its target.
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "lua/LuaEnv.h"
#include "ui/BaseTableViewController_ForLua.h"
#include "ui/UITableView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using bingo::BaseCell_ForLua;
using bingo::BaseTableViewController_ForLua;
using bingo::UIKit::UITableView;
using Clock = std::chrono::steady_clock;

// The heights the script gives these rows average 64.5, about 645,000 units in all. A scroll of
// 600 frames at 300 units covers 180,000, so it ends well before the last row.
constexpr int kRows = 10000;
constexpr int kFrames = 600;

struct Screen {
    engine::GameObject* root = nullptr;
    engine::ScrollRect* scroll = nullptr;
    UITableView* view = nullptr;
    BaseTableViewController_ForLua* controller = nullptr;
    double scriptSeconds = 0;  // spent inside the script callbacks

    // Builds the scene in an order that matters: canvas, list and content first, then the view and
    // the cell template, then the controller, and last the script data and callbacks, which need
    // the controller to exist.
    Screen() {
        engine::MainThread::BindToCurrentThread();
        engine::Device::SetScreenSize(800, 600);
        auto* canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        root = engine::GameObject::CreateWith<engine::RectTransform>("List", canvas->transform());
        // The height of 300 is the viewport that the scroll benchmark steps by; its step formula
        // repeats the number, so change both together.
        static_cast<engine::RectTransform*>(root->transform())->SetSizeDelta({400, 300});
        auto* content = static_cast<engine::RectTransform*>(
            engine::GameObject::CreateWith<engine::RectTransform>("Content", root->transform())->transform());
        // Anchored across the top edge with its pivot there too, the content grows downwards, and
        // a normalized position of 1 in y is the top of the list.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        scroll = root->AddComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        // Free movement without inertia leaves the position to the benchmark alone: no clamping
        // back and no drift between frames.
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        view = root->AddComponent<UITableView>();
        auto* cellObject = engine::GameObject::CreateWith<engine::RectTransform>("Row", canvas->transform());
        auto* cell = cellObject->AddComponent<BaseCell_ForLua>();
        cellObject->SetActive(false);
        // The list is switched off while the controller is added, so that its view and cell
        // template are in place before it becomes active.
        root->SetActive(false);
        controller = root->AddComponent<BaseTableViewController_ForLua>();
        controller->_tableView = view;
        controller->_cellPrefabArr = {cell};
        root->SetActive(true);

        bingo::LuaEnv& env = bingo::LuaEnv::Shared();
        env.SetGlobal("ctrl", controller);
        // The Lua loop includes its upper bound, hence kRows - 1. Row 1 gets height 30 + 37 = 67
        // and foot 1; row 2 gets 30 + 74 % 70 = 34 and foot 2.
        env.DoString(R"lua(
            shown = 0
            for i = 0, )lua" + std::to_string(kRows - 1) + R"lua( do
                local d = BaseTableData_ForLua({name = "row" .. i})
                d.cellHeight = 30 + (i * 37) % 70
                d.cellFootHeight = i % 3
                ctrl._dataArr:Add(d)
            end
            function appear(tv, row) shown = shown + 1 end
            function disappear(tv, row) end
        )lua", "bench");
        lua_State* L = env.state();
        // Reads a global function off the top of the Lua stack, then pops it, so the stack is left
        // as it was found.
        auto luaCallback = [L](const char* name) {
            lua_getglobal(L, name);
            auto fn = bingo::lua::Read<std::function<void(UITableView*, int)>>(L, -1);
            lua_pop(L, 1);
            return fn;
        };
        // The script callbacks, timed so that the pass can be measured without them.
        auto timed = [this](std::function<void(UITableView*, int)> fn) {
            // The wrapper keeps the address of this Screen and its own copy of fn, so the Screen
            // must stay in place for as long as the controller can call it. Time is only added
            // here; whoever measures a pass sets scriptSeconds to zero first.
            return [this, fn](UITableView* tv, int row) {
                const auto start = Clock::now();
                fn(tv, row);
                scriptSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            };
        };
        controller->CellAtIndexInTableViewWillAppear_ForLua = timed(luaCallback("appear"));
        controller->CellAtIndexInTableViewDidDisappear_ForLua = timed(luaCallback("disappear"));
    }

    int CellCount() const {
        // Inactive cells count as well, so a recycled cell that is merely hidden is not missed.
        // The template sits under the canvas and is found too, hence the one taken off.
        int n = 0;
        for (auto* c : engine::GameObject::RootObjects()) n += static_cast<int>(c->GetComponentsInChildren<BaseCell_ForLua>(true).size());
        return n - 1;  // the template
    }
};

Screen& TheScreen() {
    // Built on first use and shared by both benchmarks, which fetch it before their timed loops,
    // so the 10,000 rows are made once and their setup is never measured.
    static Screen screen;
    return screen;
}

void BM_TableView_ScrollOneViewportPerFrame(benchmark::State& state) {
    Screen& s = TheScreen();
    s.view->ReloadData(engine::Vector2{0, 1});
    const int firstScreen = s.CellCount();
    double passSeconds = 0;
    long frames = 0;
    int madeAfter = 0;
    for (auto _ : state) {
        // Back to the top before each pass; cells are counted after this reload, so only those
        // made by the scrolling itself add to madeAfter.
        s.view->ReloadData(engine::Vector2{0, 1});
        const int before = s.CellCount();
        const float content = s.view->scrollRect()->content->rect().height;
        // The normalized position spans the content height less the viewport. For a content of
        // 655,000 one step is 300 / 654,700, about 0.00046, and 600 steps end near 0.725.
        const float step = 300.0f / (content - 300.0f);
        double seconds = 0;
        for (int f = 1; f <= kFrames; ++f) {
            s.scroll->SetNormalizedPosition({0, 1 - step * static_cast<float>(f)});
            // Zeroed right before the clock starts, so that what is subtracted belongs to this
            // frame alone.
            s.scriptSeconds = 0;
            const auto start = Clock::now();
            s.scroll->LateUpdate();  // the position-changed event: one reload pass
            seconds += std::chrono::duration<double>(Clock::now() - start).count() - s.scriptSeconds;
        }
        madeAfter += s.CellCount() - before;
        passSeconds += seconds;
        frames += kFrames;
        state.SetIterationTime(seconds);
    }
    state.counters["pass_ms_per_frame"] = passSeconds * 1000 / static_cast<double>(frames);
    state.counters["target_pass_ms"] = 0.1;
    state.counters["cells_first_screen"] = firstScreen;
    // A sum over all iterations, not an average: a single cell made in any pass shows up here.
    state.counters["cells_made_while_scrolling"] = madeAfter;
    state.counters["target_cells_made"] = 0;
}
BENCHMARK(BM_TableView_ScrollOneViewportPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Unlike the scroll figure, this time includes the script callbacks that the reload makes.
void BM_TableView_FullReload(benchmark::State& state) {
    Screen& s = TheScreen();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        s.view->ReloadData();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["reload_ms"] = total * 1000 / static_cast<double>(state.iterations());
    state.counters["target_reload_ms"] = 5;
}
BENCHMARK(BM_TableView_FullReload)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

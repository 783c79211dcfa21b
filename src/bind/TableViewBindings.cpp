// Script entry points of the recycling table view and its adapters: the view's operations (the reload and
// scroll overloads chosen by the arguments' count and kinds), the cells, the row records and their list,
// the controller's callbacks and the enumerations as tables of numbers.
#include "lua/LuaClass.h"

#include "engine/ui/Font.h"
#include "engine/ui/UIEvent.h"
#include "ui/BaseTableViewController_ForLua.h"
#include "ui/UITableView.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeindex>

namespace bingo {

namespace {

using UIKit::UITableView;
using UIKit::UITableViewCell;
using UIKit::UITableViewCellAlignment;
using UIKit::UITableViewCellLocation;
using engine::Vector2;

// Empty tag types: each gives lua::Class a distinct C++ type under which to register an
// enumeration's table of numbers. They hold no data, and nothing here constructs them.
struct DirectionNames {};
struct LifeCycleNames {};
struct AlignmentNames {};

// Reads an alignment as a plain number and checks it before the cast, so the view is not handed a
// value outside the enumeration. The accepted numbers are those of the UITableViewCellAlignment
// table below: 0, 1 and 2 pass, while -1 and 3 throw. An alignment added to that table needs the
// upper bound raised here too.
UITableViewCellAlignment AlignmentArg(lua_State* L, int idx) {
    const int v = lua::Read<int>(L, idx);
    if (v < 0 || v > 2) throw UIKit::ArgumentOutOfRangeError("alignment");
    return static_cast<UITableViewCellAlignment>(v);
}

// Tells the overloads that take a location record from those that take a plain index as their
// first argument.
bool IsLocation(lua_State* L, int idx) { return lua::Is<UITableViewCellLocation>(L, idx); }

int ReloadData(lua_State* L) {
    UITableView& view = lua::detail::ReadSelf<UITableView>(L, "ReloadData");
    // The view itself sits at stack index 1, so the script's own arguments start at 2 and their
    // count is one less than the stack top.
    const int args = lua_gettop(L) - 1;
    if (args == 0) {
        view.ReloadData();
    } else if (args == 1 && IsLocation(L, 2)) {
        // Location and Vector2 are both single-argument forms, so the count cannot separate them
        // and the kind of the value at index 2 decides.
        view.ReloadData(lua::Read<UITableViewCellLocation>(L, 2));
    } else if (args == 1 && lua::Is<Vector2>(L, 2)) {
        view.ReloadData(lua::Read<Vector2>(L, 2));
    } else if (args == 4) {
        // The spelled-out form: index, alignment, margin flag and displacement, the same kinds in
        // the same order as the constructor of UITableViewCellLocation.
        view.ReloadData(lua::Read<int>(L, 2), AlignmentArg(L, 3), lua::Read<bool>(L, 4), lua::Read<float>(L, 5));
    } else {
        throw lua::LuaArgError("ReloadData: no overload takes these arguments");
    }
    // Nothing was pushed, so the script gets no result; the C++ overloads' outcome shows only in
    // the view.
    return 0;
}

// Chooses the overload by argument count first and by the kind at index 2 where the count is not
// enough. The forms are (location), (index, alignment, margin, displacement), (location, number [,
// callback]) and (index, number, alignment, margin, number [, callback]). A new overload must not
// share both its count and its first kind with one of these, because the first branch that matches
// wins.
int ScrollToCellAt(lua_State* L) {
    UITableView& view = lua::detail::ReadSelf<UITableView>(L, "ScrollToCellAt");
    const int args = lua_gettop(L) - 1;
    if (args == 1 && IsLocation(L, 2)) {
        view.ScrollToCellAt(lua::Read<UITableViewCellLocation>(L, 2));
    } else if (args == 4 && lua_type(L, 2) == LUA_TNUMBER) {
        // Four arguments must start with a number. A location followed by three more values
        // matches no branch and ends in the error below.
        view.ScrollToCellAt(lua::Read<int>(L, 2), AlignmentArg(L, 3), lua::Read<bool>(L, 4), lua::Read<float>(L, 5));
    } else if ((args == 2 || args == 3) && IsLocation(L, 2)) {
        // With two arguments the callback slot, index 4, lies above the stack top; with three it
        // holds the function. One branch therefore serves both forms.
        view.ScrollToCellAt(lua::Read<UITableViewCellLocation>(L, 2), lua::Read<float>(L, 3),
                            lua::Read<std::function<void()>>(L, 4));
    } else if (args == 5 || args == 6) {
        // Here the number at index 3 comes before the alignment, so the alignment is read from
        // index 4 and not from 3 as in the four-argument form. The callback at index 7 is present
        // only when six arguments are passed.
        view.ScrollToCellAt(lua::Read<int>(L, 2), lua::Read<float>(L, 3), AlignmentArg(L, 4), lua::Read<bool>(L, 5),
                            lua::Read<float>(L, 6), lua::Read<std::function<void()>>(L, 7));
    } else {
        throw lua::LuaArgError("ScrollToCellAt: no overload takes these arguments");
    }
    return 0;
}

// GetLoadedCell(index [, class]): the live cell, checked against the class when one is named.
int GetLoadedCell(lua_State* L) {
    UITableView& view = lua::detail::ReadSelf<UITableView>(L, "GetLoadedCell");
    const int index = lua::Read<int>(L, 2);
    std::optional<std::string> named;
    // The class may be left out or be nil; both leave the name unset and skip the check below.
    if (lua_gettop(L) >= 3 && !lua_isnil(L, 3)) named = lua::detail::ClassNameAt(L, 3);
    UITableViewCell* cell = view.GetLoadedCellAt(index);
    // An index that yields no cell skips the check, as does an empty class name, so asking for a
    // cell that is not loaded gives null and not a type error.
    if (cell && named && !named->empty()) {
        const lua::detail::TypeInfo* wanted = lua::detail::FindNamedType(*named);
        // typeid on the dereferenced pointer gives the cell's run-time class, so a cell held as
        // UITableViewCell* is judged by what it really is. A name that is not registered, or a
        // cell whose class is not registered, takes the same error path as a mismatch.
        const lua::detail::TypeInfo* dyn = lua::detail::FindDynamicType(std::type_index(typeid(*cell)));
        if (!wanted || !dyn || !dyn->IsA(wanted)) UITableView::ThrowNotOfType(index, *named);
    }
    lua::Push(L, cell);
    // One value is on the stack in each case that reaches this point, null included.
    return 1;
}

// The view's listener slots take any component that implements the interface; anything else is an error.
template <class I>
I* ListenerArg(engine::Component* c, const char* what) {
    // Null passes through as null, so a script can assign nil to empty a slot; only a component
    // that lacks the interface is an error.
    if (!c) return nullptr;
    // A cross-cast: the component and the interface need not be related by type, only be bases of
    // the same object. It is resolved at run time, so the error can name the component's own type.
    auto* i = dynamic_cast<I*>(c);
    if (!i) throw lua::LuaArgError(std::string(what) + ": " + c->TypeName() + " does not implement it");
    return i;
}

// The way back from a listener slot to the component a script can hold. An empty slot reads as
// null, because dynamic_cast of a null pointer is null. So does a listener that is not a
// component, which only compiled code can have set.
template <class I>
engine::Component* ComponentOf(I* i) {
    return dynamic_cast<engine::Component*>(i);
}

// ReuseOrCreateCell(template [, identifier [, lifeCycle [, isAutoResize]]]).
int ReuseOrCreateCell(lua_State* L) {
    UITableView& view = lua::detail::ReadSelf<UITableView>(L, "ReuseOrCreateCell");
    // The template is the one required argument. Each later one is tested for presence and for
    // nil, so a script may pass nil to skip the identifier and still give a life cycle.
    auto* cellTemplate = lua::Read<UITableViewCell*>(L, 2);
    std::optional<std::string> id;
    if (lua_gettop(L) >= 3 && !lua_isnil(L, 3)) id = lua::Read<std::string>(L, 3);
    // The default when the argument is absent or nil; it is the entry numbered 0 in the
    // UITableViewCellLifeCycle table.
    auto lifeCycle = UIKit::UITableViewCellLifeCycle::RecycleWhenDisappeared;
    if (lua_gettop(L) >= 4 && !lua_isnil(L, 4)) {
        const int v = lua::Read<int>(L, 4);
        // Checked before the cast against the three numbers of the table below, so 3 throws here
        // and does not reach the view.
        if (v < 0 || v > 2) throw UIKit::ArgumentOutOfRangeError("lifeCycle");
        lifeCycle = static_cast<UIKit::UITableViewCellLifeCycle>(v);
    }
    // Lua truth applies: only false and nil count as false, so passing 0 turns auto resize on.
    const bool autoResize = lua_gettop(L) >= 5 && lua_toboolean(L, 5);
    lua::Push(L, view.ReuseOrCreateCellOf(cellTemplate, std::move(id), lifeCycle, autoResize));
    return 1;
}

}  // namespace

BINGO_LUA_BINDING(TableView) {
    // Adding and invoking go through lambdas that spell out the argument types, so a script
    // function arrives as std::function<void(int)>. AddListener hands its result back to the
    // script.
    lua::Class<engine::UIEvent<int>>("TableViewCellDidSelectEvent")
        .Method("AddListener", [](engine::UIEvent<int>& e, std::function<void(int)> fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &engine::UIEvent<int>::RemoveListener)
        .Method("RemoveAllListeners", &engine::UIEvent<int>::RemoveAllListeners)
        .Method("GetListenerCount", &engine::UIEvent<int>::GetListenerCount)
        .Method("Invoke", [](const engine::UIEvent<int>& e, int row) { e.Invoke(row); });
    // The same operations for the two-number event. The order is tag first, then row, for the
    // listeners as well as for Invoke.
    lua::Class<engine::UIEvent<int, int>>("TableViewCellControlClickEvent")
        .Method("AddListener",
                [](engine::UIEvent<int, int>& e, std::function<void(int, int)> fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &engine::UIEvent<int, int>::RemoveListener)
        .Method("RemoveAllListeners", &engine::UIEvent<int, int>::RemoveAllListeners)
        .Method("GetListenerCount", &engine::UIEvent<int, int>::GetListenerCount)
        .Method("Invoke", [](const engine::UIEvent<int, int>& e, int tag, int row) { e.Invoke(tag, row); });

    // The numbers are written out here and not taken from the C++ enumeration, so the two must be
    // kept in step by hand. The direction property of the view reads and accepts the same 0 and 1.
    lua::Class<DirectionNames>("UITableViewDirection")
        .StaticProperty("TopToBottom", [] { return 0; })
        .StaticProperty("RightToLeft", [] { return 1; });
    // These are the numbers ReuseOrCreateCell accepts and a cell's lifeCycle property reports.
    lua::Class<LifeCycleNames>("UITableViewCellLifeCycle")
        .StaticProperty("RecycleWhenDisappeared", [] { return 0; })
        .StaticProperty("RecycleWhenReloaded", [] { return 1; })
        .StaticProperty("DestroyWhenDisappeared", [] { return 2; });
    // These are the numbers AlignmentArg accepts; its bounds follow from the first and last entry.
    lua::Class<AlignmentNames>("UITableViewCellAlignment")
        .StaticProperty("RightOrTop", [] { return 0; })
        .StaticProperty("Center", [] { return 1; })
        .StaticProperty("LeftOrBottom", [] { return 2; });

    // A record that packs index, alignment, margin flag and displacement into one value. Passing
    // it selects the location overloads of ReloadData and ScrollToCellAt through IsLocation.
    lua::Class<UITableViewCellLocation>("UITableViewCellLocation")
        .Constructor<int, UITableViewCellAlignment, bool, float>()
        .Field("index", &UITableViewCellLocation::index)
        .Field("alignment", &UITableViewCellLocation::alignment)
        .Field("withMargin", &UITableViewCellLocation::withMargin)
        .Field("displacement", &UITableViewCellLocation::displacement);
    // Registered without a constructor, so scripts meet it as the value of CurrentViewRange. That
    // getter returns by value, so changing from or to on the result does not move the view.
    lua::Class<UITableView::Range>("UITableView.Range")
        .Field("from", &UITableView::Range::from)
        .Field("to", &UITableView::Range::to);

    // Operations with overloads or optional arguments are bound as raw functions, since they must
    // look at the Lua stack to choose; the others go through the typed wrapper. The listener slots
    // appear to scripts as components in both directions, converted by ListenerArg on writing and
    // ComponentOf on reading.
    lua::Class<UITableView>("UITableView")
        .Base<engine::Component>()
        .StaticProperty("DEFAULT_REACHABLE_EDGE_TOLERANCE", [] { return UITableView::DEFAULT_REACHABLE_EDGE_TOLERANCE; })
        .Field("tag", &UITableView::tag)
        .Property("CurrentViewRange", [](const UITableView& v) { return v.CurrentViewRange; })
        .Property("direction", [](const UITableView& v) { return static_cast<int>(v.direction()); },
                  [](UITableView& v, int d) {
                      // Checked before the cast, so 2 or -1 throws and the view keeps the
                      // direction it had.
                      if (d < 0 || d > 1) throw UIKit::ArgumentOutOfRangeError("direction");
                      v.SetDirection(static_cast<UIKit::UITableViewDirection>(d));
                  })
        .Property("ignoreCellLifeCycle", [](const UITableView& v) { return v.ignoreCellLifeCycle(); },
                  [](UITableView& v, bool b) { v.SetIgnoreCellLifeCycle(b); })
        .Property("scrollRect", [](const UITableView& v) { return v.scrollRect(); })
        .Field("_scrollRect", &UITableView::_scrollRect)
        .Field("_viewport", &UITableView::_viewport)
        .Field("_content", &UITableView::_content)
        .Property("dataSource", [](const UITableView& v) { return ComponentOf(v.dataSource()); },
                  [](UITableView& v, engine::Component* c) {
                      // ListenerArg runs before the setter, so a component of the wrong kind
                      // throws and the current source stays in place.
                      v.SetDataSource(ListenerArg<UIKit::IUITableViewDataSource>(c, "dataSource"));
                  })
        .Property("marginDataSource", [](const UITableView& v) { return ComponentOf(v.marginDataSource()); },
                  [](UITableView& v, engine::Component* c) {
                      v.SetMarginDataSource(ListenerArg<UIKit::IUITableViewMargin>(c, "marginDataSource"));
                  })
        .Property("delegate", [](const UITableView& v) { return ComponentOf(v.delegate()); },
                  [](UITableView& v, engine::Component* c) {
                      v.SetDelegate(ListenerArg<UIKit::IUITableViewDelegate>(c, "delegate"));
                  })
        .Property("reachable", [](const UITableView& v) { return ComponentOf(v.reachable()); },
                  [](UITableView& v, engine::Component* c) {
                      v.SetReachable(ListenerArg<UIKit::IUITableViewReachable>(c, "reachable"));
                  })
        .RawMethod("ReuseOrCreateCell", &ReuseOrCreateCell)
        .RawMethod("ReloadData", &ReloadData)
        .RawMethod("ScrollToCellAt", &ScrollToCellAt)
        .RawMethod("GetLoadedCell", &GetLoadedCell)
        .Method("RearrangeData", &UITableView::RearrangeData)
        .Method("ReloadDataAt", &UITableView::ReloadDataAt)
        .Method("UnloadData", &UITableView::UnloadData)
        .Method("AppendData", &UITableView::AppendData)
        .Method("PrependData", &UITableView::PrependData)
        .Method("GetNormalizedPositionOfCellAt", &UITableView::GetNormalizedPositionOfCellAt)
        .Method("GetAllLoadedCells", &UITableView::GetAllLoadedCells)
        .Method("RefreshAllLoadedCells", &UITableView::RefreshAllLoadedCells)
        .Method("DestroyCachedReusableCells", &UITableView::DestroyCachedReusableCells);

    // The state of a cell is exposed through getters alone: a script can read its index,
    // identifier and life cycle but not assign them. The life cycle comes out as a number of the
    // UITableViewCellLifeCycle table.
    lua::Class<UITableViewCell>("UITableViewCell")
        .Base<engine::Component>()
        .Property("rectTransform", [](const UITableViewCell& c) { return c.rectTransform(); })
        .Property("reuseIdentifier", [](const UITableViewCell& c) { return c.reuseIdentifier(); })
        .Property("isAutoResize", [](const UITableViewCell& c) { return c.isAutoResize(); })
        .Property("lifeCycle", [](const UITableViewCell& c) { return static_cast<int>(c.lifeCycle()); })
        .Property("index", [](const UITableViewCell& c) { return c.index(); })
        .Field("DidSelectEvent", &UITableViewCell::DidSelectEvent)
        .Field("ControlClickEvent", &UITableViewCell::ControlClickEvent)
        .Method("ControlClick", &UITableViewCell::ControlClick);

    // The callbacks are write-only for scripts: the getter returns null whatever was assigned, so
    // reading one does not tell whether it is set.
    lua::Class<BaseCell_ForLua>("BaseCell_ForLua")
        .Base<UITableViewCell>()
        .Property("Init_Lua", [](const BaseCell_ForLua&) { return nullptr; },
                  [](BaseCell_ForLua& c, std::function<void()> fn) { c.Init_Lua = std::move(fn); })
        .Property("SetData_Lua", [](const BaseCell_ForLua&) { return nullptr; },
                  [](BaseCell_ForLua& c, std::function<void(int, BaseTableData_ForLua*)> fn) {
                      // Assigning replaces the earlier callback; one function is held at a time,
                      // not a list of listeners.
                      c.SetData_Lua = std::move(fn);
                  })
        .Property("_sampleData", [](const BaseCell_ForLua& c) -> TableDataPtr {
            // The pointer form of any_cast yields null when the value is empty or of another type,
            // where the reference form would throw. The type must match exactly, which is why
            // SetData below wraps the record as a TableDataPtr and nothing else.
            const auto* p = std::any_cast<TableDataPtr>(&c._sampleData);
            return p ? *p : nullptr;
        })
        .Method("SetData", [](BaseCell_ForLua& c, int row, TableDataPtr record) { c.SetData(row, std::any(std::move(record))); });

    // The dictionary of the constructor is optional, so a script can create the record with no
    // argument and fill its fields afterwards. As with the cells, onExpand can be assigned but
    // reads as null.
    lua::Class<BaseTableData_ForLua>("BaseTableData_ForLua")
        .Constructor<std::optional<std::map<std::string, std::string>>>()
        .Field("dataDic", &BaseTableData_ForLua::dataDic)
        .Field("cellHeight", &BaseTableData_ForLua::cellHeight)
        .Field("cell_Identifier", &BaseTableData_ForLua::cell_Identifier)
        .Field("cellHeadHeight", &BaseTableData_ForLua::cellHeadHeight)
        .Field("cellFootHeight", &BaseTableData_ForLua::cellFootHeight)
        .Field("scalarBeforeExpand", &BaseTableData_ForLua::scalarBeforeExpand)
        .Field("scalarAfterExpand", &BaseTableData_ForLua::scalarAfterExpand)
        .Field("isExpanded", &BaseTableData_ForLua::isExpanded)
        .Property("onExpand", [](const BaseTableData_ForLua&) { return nullptr; },
                  [](BaseTableData_ForLua& d, std::function<void(int)> fn) { d.onExpand = std::move(fn); });

    // The name with its angle brackets is the literal name the list is registered under. Rows
    // travel as TableDataPtr, so the list stores pointers to records.
    lua::Class<TableDataList>("List<BaseTableData_ForLua>")
        .Property("Count", [](const TableDataList& l) { return l.Count(); })
        .Method("Add", [](TableDataList& l, TableDataPtr row) { l.Add(std::move(row)); })
        .Method("Insert", [](TableDataList& l, int i, TableDataPtr row) { l.Insert(i, std::move(row)); })
        .Method("RemoveAt", &TableDataList::RemoveAt)
        .Method("Clear", &TableDataList::Clear)
        .Indexer([](TableDataList& l, int i) { return l.at(i); },
                 [](TableDataList& l, int i, TableDataPtr row) { l.Set(i, std::move(row)); });

    using C = BaseTableViewController_ForLua;
    // The row callbacks receive the view and a number, while the control click also receives the
    // cell and a second number. They are write-only, as on the cell. _dataArr has a getter and no
    // setter: a script works with the list the controller has and cannot assign another.
    lua::Class<C>("BaseTableViewController_ForLua")
        .Base<engine::Component>()
        .Field("_tableView", &C::_tableView)
        .Field("_cellPrefabArr", &C::_cellPrefabArr)
        .Field("_textSizeCalculator", &C::_textSizeCalculator)
        .Property("_dataArr", [](const C& c) { return c._dataArr; })
        .Field("IsInit", &C::IsInit)
        .Property("CellAtIndexInTableViewWillAppear_ForLua", [](const C&) { return nullptr; },
                  [](C& c, std::function<void(UITableView*, int)> fn) { c.CellAtIndexInTableViewWillAppear_ForLua = std::move(fn); })
        .Property("CellAtIndexInTableViewDidDisappear_ForLua", [](const C&) { return nullptr; },
                  [](C& c, std::function<void(UITableView*, int)> fn) { c.CellAtIndexInTableViewDidDisappear_ForLua = std::move(fn); })
        .Property("DidSelectRowAtIndexPath_ForLua", [](const C&) { return nullptr; },
                  [](C& c, std::function<void(UITableView*, int)> fn) { c.DidSelectRowAtIndexPath_ForLua = std::move(fn); })
        .Property("CellControlClickAtIndexPath_ForLua", [](const C&) { return nullptr; },
                  [](C& c, std::function<void(UITableView*, UITableViewCell*, int, int)> fn) {
                      c.CellControlClickAtIndexPath_ForLua = std::move(fn);
                  })
        .Method("Init", &C::Init)
        .Method("CalculateTextHeight",
                [](C& c, const std::string& text, float width, int fontSize, std::shared_ptr<engine::Font> font) {
                    // The font arrives as a shared pointer and is moved on, so the wrapper keeps
                    // no reference of its own after the call.
                    return c.CalculateTextHeight(text, width, fontSize, std::move(font));
                })
        .Method("Expand", &C::Expand);
}

}  // namespace bingo

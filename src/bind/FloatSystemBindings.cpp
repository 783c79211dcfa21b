// Script bindings of the float-system manifest (hall lists, records, saves, a system's asset list), its two
// plain records, and the table download.
#include "lua/LuaClass.h"

#include "config/AllFloatSystemModel.h"
#include "content/FloatSystemControl.h"
#include "base/FloatSystemModel.h"
#include "content/ReadTableHandle.h"
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace bingo {

namespace {

// A manifest entry as the scripts see it: a table of its fields.
struct EntryJson {
    // Wrapping the JSON gives manifest entries a type of their own, so the Stack specialization
    // below is chosen for them, also inside lists and maps, without defining a conversion for
    // FloatJson itself.
    FloatJson value;
};

// The outermost value has depth 0 and the test is "greater than", so depths 0 to 32 pass, which is
// 33 levels, and a value one level deeper raises the error.
constexpr int kMaxDepth = 32;

// Recursively turns one JSON value into one Lua value. Each case that returns leaves exactly one
// new value on the stack, and the array and object cases rely on that for their relative indexes.
void PushEntry(lua_State* L, const FloatJson& j, int depth) {
    // Every open level keeps its table, and for objects also the key, on the stack while its
    // children are pushed. Lua guarantees only a limited number of free slots, so room is asked
    // for at each level.
    if (depth > kMaxDepth || !lua_checkstack(L, 4)) throw lua::LuaArgError("manifest entry nested too deep");
    switch (j.type()) {
        case FloatJson::value_t::boolean: lua_pushboolean(L, j.get<bool>() ? 1 : 0); return;
        case FloatJson::value_t::number_integer: lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::int64_t>())); return;
        // An unsigned 64-bit value can exceed the signed lua_Integer, so it goes over as a float:
        // 7 arrives as 7.0, which still equals 7 in Lua. Whole numbers are exact up to 2^53.
        case FloatJson::value_t::number_unsigned: lua_pushnumber(L, static_cast<lua_Number>(j.get<std::uint64_t>())); return;
        case FloatJson::value_t::number_float: lua_pushnumber(L, j.get<double>()); return;
        case FloatJson::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            // Passing the length keeps texts that contain zero bytes whole.
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case FloatJson::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            // Lua sequences start at 1, so JSON element 0 lands at index 1. A null element pushes
            // nil and leaves a gap: [5,null,7] fills indexes 1 and 3 only.
            lua_Integer i = 1;
            for (const auto& e : j) {
                PushEntry(L, e, depth + 1);
                lua_rawseti(L, -2, i++);
            }
            return;
        }
        case FloatJson::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            for (const auto& [key, value] : j.items()) {
                lua_pushlstring(L, key.data(), key.size());
                PushEntry(L, value, depth + 1);
                // Takes the key and value off the stack, with the table below them at -3. A null
                // member assigns nil, so its key is simply absent from the script's table.
                lua_rawset(L, -3);
            }
            return;
        }
        // JSON null ends up here, as does any kind without a case above.
        default: lua_pushnil(L); return;
    }
}

// A table of text keys (an object) or a sequence (an array); texts, numbers, booleans and such tables.
FloatJson ReadEntry(lua_State* L, int idx, int depth) {
    // The depth limit also ends the walk through a table that contains itself, which would
    // otherwise recurse without end.
    if (depth > kMaxDepth || !lua_checkstack(L, 4)) throw lua::LuaArgError("manifest entry nested too deep");
    switch (lua_type(L, idx)) {
        case LUA_TNIL: return FloatJson();
        case LUA_TBOOLEAN: return FloatJson(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            // The integer test comes first so that 3 is stored as an integer and 3.0 as a
            // floating-point number.
            if (lua_isinteger(L, idx)) return FloatJson(static_cast<std::int64_t>(lua_tointeger(L, idx)));
            return FloatJson(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return FloatJson(std::string(s, len));
        }
        case LUA_TTABLE: break;
        default: throw lua::LuaArgError(std::string("a ") + luaL_typename(L, idx) + " cannot be a manifest value");
    }
    // A relative index such as -1 would point at something else once elements or keys are pushed,
    // so it is made absolute first.
    const int t = lua_absindex(L, idx);
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, t));
    // A non-zero raw length selects the array form, and then only indexes 1 to n are read: {10,
    // 20, name="x"} becomes [10,20]. An empty table has length 0 and becomes an empty object, so
    // an empty JSON array sent to a script comes back as an object.
    if (n > 0) {
        FloatJson out = FloatJson::array();
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, t, i);
            try {
                out.push_back(ReadEntry(L, -1, depth + 1));
            } catch (...) {
                // Each level removes its own element before passing the error on, so the stack is
                // back at its starting height when the error leaves the outermost call.
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
    FloatJson out = FloatJson::object();
    // A nil key starts the traversal; from then on lua_next replaces the key with the next key and
    // its value.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        // The type is tested before lua_tolstring because that call would convert a number key in
        // place and upset lua_next. Both key and value are popped before the throw.
        if (lua_type(L, -2) != LUA_TSTRING) {
            lua_pop(L, 2);
            throw lua::LuaArgError("a manifest entry's keys are texts");
        }
        std::size_t len = 0;
        const char* k = lua_tolstring(L, -2, &len);
        try {
            out[std::string(k, len)] = ReadEntry(L, -1, depth + 1);
        } catch (...) {
            lua_pop(L, 2);
            throw;
        }
        // Only the value is dropped; the key must stay for the next lua_next call.
        lua_pop(L, 1);
    }
    return out;
}

// Copies each entry into its wrapper in the same order; an empty list stays empty.
std::vector<EntryJson> ForScripts(const std::vector<FloatJson>& list) {
    std::vector<EntryJson> out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back({e});
    return out;
}

// Builds a fresh map at each call, so changes a script makes to the result do not reach the
// manifest's own lists.
lua::OrderedMap<std::string, std::vector<EntryJson>> HallLists() {
    lua::OrderedMap<std::string, std::vector<EntryJson>> out;
    for (const auto& [system, list] : FloatSystemControl::needDownloadAtHallScene_SystemKey_AssetsPath_Dic)
        out[system] = ForScripts(list);
    return out;
}

lua::OrderedMap<std::string, std::string> SystemNames() {
    lua::OrderedMap<std::string, std::string> out;
    for (const auto& [file, system] : FloatSystemControl::FileName_SystemName_Dic) out[file] = system;
    return out;
}

// FileName -> the local entry at its place, for the maps that hold places.
lua::OrderedMap<std::string, EntryJson> LocalEntries(const OrderedMap<std::string, FloatEntryPlace>& places) {
    lua::OrderedMap<std::string, EntryJson> out;
    for (const auto& [file, place] : places) {
        // A place for which LocalEntry gives null is skipped, so its file name is missing from the
        // result instead of mapping to an empty entry.
        if (const FloatJson* entry = FloatSystemControl::LocalEntry(place)) out[file] = EntryJson{*entry};
    }
    return out;
}

// The last table as a list of rows, each a map from column name to cell text in header order.
std::vector<lua::OrderedMap<std::string, std::string>> TableRows(const ReadTableHandle& handle) {
    std::vector<lua::OrderedMap<std::string, std::string>> rows;
    // Without a table scripts get an empty list rather than an error.
    if (!handle.table) return rows;
    rows.reserve(handle.table->size());
    for (const CsvRow& row : *handle.table) {
        auto& out = rows.emplace_back();
        // Cells pair with header names by position: a header of Id and Name with the row 3, Cat
        // gives Id="3" and Name="Cat". Numbers stay text.
        for (std::size_t j = 0; j < row.size(); ++j) out[row.header().names()[j]] = std::string(row.Cell(j));
    }
    return rows;
}

// Turns a missing component into a script error that names the called function, and otherwise
// returns the pointer so that the routine can be started in the same expression.
engine::Component* Owner(engine::Component* owner, const char* fn) {
    if (!owner) throw lua::LuaArgError(std::string(fn) + " needs a live component to run on");
    return owner;
}

}  // namespace

}  // namespace bingo

namespace bingo::lua {

// Connects EntryJson to the two converters, starting them at depth 0. It has to precede the
// bindings below, whose argument and result conversions use it.
template <>
struct Stack<bingo::EntryJson> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const bingo::EntryJson& v) { bingo::PushEntry(L, v.value, 0); }
    // Looks only at the outer type; unsuitable contents, such as a function inside the table, are
    // found by Read.
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    static bingo::EntryJson Read(lua_State* L, int idx) {
        // ReadEntry would accept a bare number or text, so the rule that a whole entry is a table
        // is enforced here.
        if (lua_type(L, idx) != LUA_TTABLE) throw LuaArgError(std::string("table expected, got ") + luaL_typename(L, idx));
        return {bingo::ReadEntry(L, idx, 0)};
    }
};

}  // namespace bingo::lua

namespace bingo {

// Lambdas wrap the results in EntryJson or the maps built above. Each property read converts the
// current state anew, so a script that loops over a list should read it once and keep it.
BINGO_LUA_BINDING(FloatSystemControl) {
    lua::Class<FloatSystemControl>("FloatSystemControl")
        .StaticFunction("CheckFloatSystemJson",
                        [](const std::string& text) { return ForScripts(FloatSystemControl::CheckFloatSystemJson(text)); })
        .StaticFunction("SaveJsonWithJobj", [](EntryJson entry) { FloatSystemControl::SaveJsonWithJobj(entry.value); })
        .StaticFunction("SaveServerJson", [](bool save) { FloatSystemControl::SaveServerJson(save); })
        .StaticFunction("SaveJsonStr", [](const std::string& text) { FloatSystemControl::SaveJsonStr(text); })
        .StaticFunction("MoveFloatSystemJson", [] { FloatSystemControl::MoveFloatSystemJson(); })
        .StaticFunction("GetAssetsArrWithSystemName",
                        [](const std::string& path, const std::string& systemName) {
                            return FloatSystemControl::GetAssetsArrWithSystemName(path, systemName);
                        })
        .StaticProperty("needDownloadArr", [] { return ForScripts(FloatSystemControl::needDownloadArr); })
        .StaticProperty("needDownloadAtHallScene_SystemKey_AssetsPath_Dic", [] { return HallLists(); })
        .StaticProperty("FileName_SystemName_Dic", [] { return SystemNames(); })
        .StaticProperty("local_JsonArr", [] { return EntryJson{FloatSystemControl::local_JsonArr}; })
        .StaticProperty("server_JsonArr", [] { return EntryJson{FloatSystemControl::server_JsonArr}; })
        .StaticProperty("localDic", [] { return LocalEntries(FloatSystemControl::localDic); })
        .StaticProperty("server_Local_Dic", [] { return LocalEntries(FloatSystemControl::server_Local_Dic); });

    // Scripts may create this record, without arguments, unlike FloatSystemControl, which has only
    // static members bound.
    lua::Class<FloatSystemModel>("FloatSystemModel")
        .Constructor<>()
        .Field("name", &FloatSystemModel::name)
        .Field("version", &FloatSystemModel::version)
        .Field("assetsArr", &FloatSystemModel::assetsArr);

    lua::Class<AllFloatSystemModel>("AllFloatSystemModel")
        .Constructor<>()
        .Field("modelArr", &AllFloatSystemModel::modelArr);

    // The routines run on the component the script gives (its own host component).
    lua::Class<ReadTableHandle>("ReadTableHandle")
        .StaticProperty("Instance", []() -> ReadTableHandle* { return &ReadTableHandle::Instance; })
        .Property("table", [](const ReadTableHandle& h) { return TableRows(h); })
        .Method("DownLoadTableAndRead",
                [](ReadTableHandle& h, const std::string& url, engine::Component* owner) {
                    // Owner is evaluated before the routine is created, so a null component raises
                    // the error before any download routine exists. The rows are then read through
                    // the table property.
                    Owner(owner, "DownLoadTableAndRead")->StartRoutine(h.DownLoadTableAndRead(url));
                })
        .Method("ReadLocalTable", [](ReadTableHandle& h, const std::string& url, engine::Component* owner) {
            // Follows the same ownership rule as the download: the routine is started on the given
            // component, not on the handle.
            Owner(owner, "ReadLocalTable")->StartRoutine(h.ReadLocalTable(url));
        });
}

}  // namespace bingo

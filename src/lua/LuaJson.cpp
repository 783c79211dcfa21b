// Lua value <-> JSON conversion: limits on depth and size, reference loops refused, member order kept.
#include "lua/LuaJson.h"

#include "config/JsonHelper.h"
#include "lua/LuaClass.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bingo::lua {

namespace {

using Json = ScriptJsonValue;

// Limits of one conversion, so that a value that refers back to itself, or a web of host objects, is an
// error instead of a hang or a stack overflow.
constexpr int kMaxDepth = 100;
constexpr std::size_t kMaxValues = 1'000'000;

struct ToJsonContext {
    HostObjects hosts = HostObjects::Refuse;
    std::vector<const void*> path;  // tables and host objects being converted, outermost first
    // Goes up with each value visited and never down, so a table reached by two routes counts
    // twice, with all that it holds.
    std::size_t values = 0;
};

Json ToJson(lua_State* L, int idx, int depth, ToJsonContext& cx);

// Marks a table or host object as being converted; a second visit on the same path is a reference loop.
class OnPath {
public:
    // When this throws, nothing has been pushed and the destructor does not run, so the path stays
    // balanced. Only a repeat on the current path is refused: { a = t, b = t } writes t twice,
    // because the first mark is gone before the second visit.
    OnPath(ToJsonContext& cx, const void* identity) : cx_(cx) {
        for (const void* p : cx.path) {
            if (p == identity) throw LuaArgError("a value that refers to itself cannot be written as JSON");
        }
        cx.path.push_back(identity);
    }
    ~OnPath() { cx_.path.pop_back(); }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;

private:
    ToJsonContext& cx_;
};

std::string KeyText(lua_State* L, int idx) {
    // The type is tested first because lua_tolstring turns a number into a string in place, and
    // changing a key that way would confuse the lua_next loop that is using it.
    if (lua_type(L, idx) == LUA_TSTRING) {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    if (lua_type(L, idx) == LUA_TNUMBER) {
        if (lua_isinteger(L, idx)) return std::to_string(lua_tointeger(L, idx));
        char buf[64];
        // Seventeen significant digits are enough to tell any two doubles apart, so different
        // float keys get different texts.
        std::snprintf(buf, sizeof buf, "%.17g", lua_tonumber(L, idx));
        return buf;
    }
    throw LuaArgError(std::string("a ") + luaL_typename(L, idx) + " key cannot be written as JSON");
}

// Tables pushed by the host carry their key order; members named there come first, in that order.
Json InRecordedOrder(lua_State* L, int idx, Json out) {
    // Without a metatable nothing is pushed, so this early return needs no pop. Otherwise two
    // values, the metatable and whatever the raw get found, stay until the end.
    if (!lua_getmetatable(L, idx)) return out;
    lua_pushliteral(L, "__bingo_order");
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TTABLE) {
        Json ordered = Json::object();
        const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            const int t = lua_type(L, -1);
            if (t == LUA_TSTRING || t == LUA_TNUMBER) {
                const std::string key = KeyText(L, -1);
                // A recorded name that has since left the table is skipped, and a repeated one
                // counts once. With the order b, a, b and the members a, b, c the result is b, a,
                // c: the loop after this one appends what the list does not name.
                if (auto it = out.find(key); it != out.end() && !ordered.contains(key)) ordered[key] = std::move(*it);
            }
            lua_pop(L, 1);
        }
        for (auto it = out.begin(); it != out.end(); ++it)
            if (!ordered.contains(it.key())) ordered[it.key()] = std::move(it.value());
        out = std::move(ordered);
    }
    lua_pop(L, 2);
    return out;
}

Json TableToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    const OnPath mark(cx, lua_topointer(L, idx));
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, idx));
    // A sequence 1..n with no other key is an array; anything else, the empty table included, an object.
    bool isArray = n > 0;
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        ++count;
        // Keys are distinct, so n integer keys within 1..n fill the range without a gap. For {1,
        // 2, nil, 4} the length may come out as 4 or 2: with 4 the count of 3 does not match, with
        // 2 the key 4 is out of range, and both give an object.
        if (!lua_isinteger(L, -2) || lua_tointeger(L, -2) < 1 || lua_tointeger(L, -2) > n) isArray = false;
        lua_pop(L, 1);
    }
    if (isArray && count == n) {
        Json out = Json::array();
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            // Each level takes off what it pushed before passing the exception on, so a refused
            // value leaves the Lua stack at the height it had before the conversion.
            try {
                out.push_back(ToJson(L, lua_gettop(L), depth + 1, cx));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
    Json out = Json::object();
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        try {
            const std::string key = KeyText(L, -2);
            out[key] = ToJson(L, lua_gettop(L), depth + 1, cx);
        } catch (...) {
            // Both the value and the key that lua_next works from are on the stack here; in the
            // normal case the key must stay for the next round.
            lua_pop(L, 2);
            throw;
        }
        lua_pop(L, 1);
    }
    return InRecordedOrder(L, idx, std::move(out));
}

// A host object: its readable fields by name (the record of a player summary in its declared order).
Json HostToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    if (HostValueStack<UserInfoModel>::Is(L, idx)) return Json(HostValueStack<UserInfoModel>::ReadRef(L, idx));
    const detail::Box* box = detail::ToBox(L, idx);
    if (box->Get() == nullptr) return Json(nullptr);
    const OnPath mark(cx, box->Identity());
    Json out = Json::object();
    // The walk goes from the object's own type to its bases, so a field declared again in a
    // derived type hides the base's field of the same name.
    for (const detail::TypeInfo* type = box->type; type != nullptr; type = type->base) {
        for (const auto& [name, getter] : type->getters) {
            if (out.contains(name)) continue;
            detail::PushInvoker(L, getter);
            lua_pushvalue(L, idx);
            // The protected call keeps a Lua error in a getter from jumping past the C++ objects
            // of this frame. Success and failure both leave one value, the result or the message,
            // and the message is copied before it is popped.
            if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
                std::string why = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
                lua_pop(L, 1);
                throw LuaArgError("field '" + name + "' cannot be read: " + why);
            }
            try {
                out[name] = ToJson(L, lua_gettop(L), depth + 1, cx);
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
    }
    return out;
}

Json ToJson(lua_State* L, int idx, int depth, ToJsonContext& cx) {
    // The outermost value has depth 0, so depth 100 is still accepted and 101 is refused. This
    // also ends a chain of getters that return a new object each time, which the path check cannot
    // recognise.
    if (depth > kMaxDepth) throw LuaArgError("value nested too deep to be written as JSON");
    if (++cx.values > kMaxValues) throw LuaArgError("value too large to be written as JSON");
    // Nested levels keep their keys and values on the stack, two slots for each object table, so
    // deep input would outgrow the 20 free slots that Lua guarantees a C function.
    if (!lua_checkstack(L, 6)) throw LuaArgError("value nested too deep to be written as JSON");
    // The callees push values while they still use idx, and a relative index would then point at
    // something else.
    idx = lua_absindex(L, idx);
    switch (lua_type(L, idx)) {
        case LUA_TNIL:
        case LUA_TNONE:
            return Json(nullptr);
        case LUA_TBOOLEAN:
            return Json(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER: {
            if (lua_isinteger(L, idx)) return Json(static_cast<std::int64_t>(lua_tointeger(L, idx)));
            const double d = lua_tonumber(L, idx);
            if (!std::isfinite(d)) throw LuaArgError("a number that is not finite cannot be written as JSON");
            return Json(d);
        }
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return Json(std::string(s, len));
        }
        case LUA_TTABLE:
            return TableToJson(L, idx, depth, cx);
        case LUA_TUSERDATA:
            if (cx.hosts == HostObjects::Fields && detail::ToBox(L, idx) != nullptr) return HostToJson(L, idx, depth, cx);
            [[fallthrough]];
        default:
            throw LuaArgError(std::string("a ") + luaL_typename(L, idx) + " cannot be written as JSON");
    }
}

void PushJson(lua_State* L, const Json& j, int depth) {
    if (depth > kMaxDepth || !lua_checkstack(L, 6)) throw LuaArgError("JSON nested too deep for the script stack");
    switch (j.type()) {
        case Json::value_t::boolean:
            lua_pushboolean(L, j.get<bool>() ? 1 : 0);
            return;
        case Json::value_t::number_integer:
            lua_pushinteger(L, static_cast<lua_Integer>(j.get<std::int64_t>()));
            return;
        case Json::value_t::number_unsigned: {
            const auto u = j.get<std::uint64_t>();
            // Lua integers are signed: 9223372036854775807 still fits, while anything larger
            // becomes a float and may lose its low digits.
            if (u <= static_cast<std::uint64_t>(LUA_MAXINTEGER)) lua_pushinteger(L, static_cast<lua_Integer>(u));
            else lua_pushnumber(L, static_cast<lua_Number>(u));
            return;
        }
        case Json::value_t::number_float:
            lua_pushnumber(L, j.get<double>());
            return;
        case Json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            lua_pushlstring(L, s.data(), s.size());
            return;
        }
        case Json::value_t::array: {
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const auto& e : j) {
                PushJson(L, e, depth + 1);
                // A null element stores nil, which leaves a gap without moving the later ones: [1,
                // null, 3] fills only the indices 1 and 3.
                lua_rawseti(L, -2, i++);
            }
            return;
        }
        case Json::value_t::object: {
            lua_createtable(L, 0, static_cast<int>(j.size()));
            const int t = lua_gettop(L);
            lua_createtable(L, static_cast<int>(j.size()), 0);
            lua_Integer i = 1;
            for (const auto& [key, value] : j.items()) {
                lua_pushlstring(L, key.data(), key.size());
                // The key is pushed twice: the copy goes into the order list at t + 1, the first
                // stays below the value for the raw set into t. A null member is thus listed by
                // name though the table has no entry for it.
                lua_pushvalue(L, -1);
                lua_rawseti(L, t + 1, i++);
                PushJson(L, value, depth + 1);
                lua_rawset(L, t);
            }
            detail::SetOrderedPairs(L, t, t + 1);
            // Takes off the order list, so that the table at t is the one value left for the
            // caller.
            lua_pop(L, 1);
            return;
        }
        default:  // null, discarded, binary
            lua_pushnil(L);
            return;
    }
}

}  // namespace

ScriptJsonValue LuaToJson(lua_State* L, int idx, HostObjects hosts) {
    ToJsonContext cx;
    cx.hosts = hosts;
    return ToJson(L, idx, 0, cx);
}

void PushJsonToLua(lua_State* L, const ScriptJsonValue& j) { PushJson(L, j, 0); }

}  // namespace bingo::lua

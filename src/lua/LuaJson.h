// The conversion between Lua values and JSON shared by the script bindings that take or give any value.
#pragma once

#include "lua/LuaStack.h"

#include <nlohmann/json.hpp>

namespace bingo::lua {

using ScriptJsonValue = nlohmann::ordered_json;

// Whether host objects (bound userdata) convert as the object of their readable fields or are an error.
enum class HostObjects { Refuse, Fields };

// The value at idx as JSON: a table with keys 1..n only is an array, any other table (the empty one
// included) an object whose members follow the recorded order of tables pushed by the host. Nesting deeper
// than 100, more than a million values, a table or host object that refers to itself, a non-finite number,
// a function or thread: LuaArgError. Main thread only; the stack is left as found.
ScriptJsonValue LuaToJson(lua_State* L, int idx, HostObjects hosts);

// Pushes j: objects as tables that keep their member order in pairs(), null (and binary) as nil.
// Nesting deeper than 100: LuaArgError.
void PushJsonToLua(lua_State* L, const ScriptJsonValue& j);

}  // namespace bingo::lua

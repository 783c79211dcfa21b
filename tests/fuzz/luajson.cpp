// JSON into Lua values and back, as the script bindings convert them.
#include "engine/core/JsonLimits.h"
#include "lua/LuaJson.h"

#include "FuzzSupport.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

// Parses the input, pushes it onto a Lua stack and converts the value on top back to JSON.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    static lua_State* L = luaL_newstate();
    auto doc = engine::ParseJson<bingo::lua::ScriptJsonValue>(fuzz::Text(data, size));
    if (!doc) return 0;
    const int top = lua_gettop(L);
    try {
        bingo::lua::PushJsonToLua(L, *doc);
        bingo::lua::LuaToJson(L, -1, bingo::lua::HostObjects::Refuse);
    } catch (const bingo::lua::LuaArgError&) {
    }
    // The Lua state outlives the run, so the stack height is restored here, also after a throw
    // halfway through a push.
    lua_settop(L, top);
    return 0;
}

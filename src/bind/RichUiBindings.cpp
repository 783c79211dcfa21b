// Script entry points of the effect pool, the effect widgets, the rich text element and the text, colour,
// click and progress widgets.
#include "lua/LuaClass.h"
#include "lua/LuaRef.h"

#include "engine/core/GameObject.h"
#include "ui/EffectPool.h"

#include <string>

namespace bingo {

namespace {

using engine::GameObject;

// PushPool(obj) or PushPool(name, obj).
void PushPoolFromScript(const lua::LuaRef& first, GameObject* second) {
    if (first.type() == LUA_TSTRING) {
        lua_State* L = first.state();
        first.Push(L);
        const std::string name = lua_tostring(L, -1);
        lua_pop(L, 1);
        EffectPool::PushPool(name, second);
        return;
    }
    lua_State* L = first.state();
    if (!L) return;
    first.Push(L);
    GameObject* obj = nullptr;
    try {
        obj = lua::Read<GameObject*>(L, -1);
    } catch (...) {
        lua_pop(L, 1);
        throw;
    }
    lua_pop(L, 1);
    EffectPool::PushPool(obj);
}

}  // namespace

BINGO_LUA_BINDING(RichUi) {
    lua::Class<EffectPool>("EffectPool")
        .StaticFunction("PopPool", [](const std::string& name, engine::Transform* parent) {
            return EffectPool::PopPool(name, parent);
        })
        .StaticFunction("PushPool", &PushPoolFromScript)
        .StaticFunction("GetLastOne_idleList", [](const std::string& name) -> GameObject* {
            const auto it = EffectPool::objDict.find(name);
            return it == EffectPool::objDict.end() ? nullptr : EffectPool::GetLastOne_idleList(*it->second);
        });
}

}  // namespace bingo

// Script bindings of the Lua host components and of LuaAction.
#include "lua/LuaClass.h"

#include "lua/LuaAction.h"
#include "lua/LuaBehaviour.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "lua/LuaBehaviourEx.h"
#include "lua/LuaBehaviourWWW.h"

namespace bingo {

BINGO_LUA_BINDING(LuaHostComponents) {
    // Holds what the four host components below share, and they get it through Base. The package
    // arrives as a shared_ptr held by the lambda, so it stays alive for the whole call. scriptEnv
    // has a getter only, so scripts cannot replace the environment.
    lua::Class<LuaHostBehaviour>("LuaHostBehaviour")
        .Base<engine::Component>()
        .Method("SendMessageToLua", [](LuaHostBehaviour& c, std::shared_ptr<Package> pack) { c.SendMessageToLua(pack); })
        .Method("NetMessage", [](LuaHostBehaviour& c, std::shared_ptr<Package> pack) { c.NetMessage(pack); })
        .Property("scriptEnv", [](const LuaHostBehaviour& c) { return c.scriptEnv; });

    lua::Class<LuaBehaviour>("LuaBehaviour")
        .Base<LuaHostBehaviour>()
        .Field("luaScriptPath", &LuaBehaviour::luaScriptPath)
        .Field("bDebug", &LuaBehaviour::bDebug);

    // The flag is read-only here, while CustomStart is open for scripts to call.
    lua::Class<LuaBehaviourCustomStart>("LuaBehaviourCustomStart")
        .Base<LuaHostBehaviour>()
        .Field("luaScriptPath", &LuaBehaviourCustomStart::luaScriptPath)
        .Field("bDebug", &LuaBehaviourCustomStart::bDebug)
        .ReadOnlyField("IsInitWithCustomStart", &LuaBehaviourCustomStart::IsInitWithCustomStart)
        .Method("CustomStart", &LuaBehaviourCustomStart::CustomStart);

    lua::Class<LuaBehaviourEx>("LuaBehaviourEx")
        .Base<LuaHostBehaviour>()
        .Field("bDebug", &LuaBehaviourEx::bDebug)
        .Property("luaScript", [](const LuaBehaviourEx& c) {
            // Scripts get the text of the script asset, not the asset itself. The pointer is
            // tested first because text() needs an object; without one the property is none.
            return c.luaScript ? std::optional<std::string>(c.luaScript->text()) : std::nullopt;
        });

    lua::Class<LuaBehaviourWWW>("LuaBehaviourWWW")
        .Base<LuaHostBehaviour>()
        .Field("wwwluaUrl", &LuaBehaviourWWW::wwwluaUrl)
        .Field("wwwluaFile", &LuaBehaviourWWW::wwwluaFile);

    // Derives from Component directly, so it has neither the message methods nor scriptEnv of the
    // host components.
    lua::Class<LuaAction>("LuaAction").Base<engine::Component>().Method("LuaActions", &LuaAction::LuaActions);
}

}  // namespace bingo

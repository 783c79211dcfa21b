// Script bindings of the in-process dispatcher (message types, messages, listeners made of a Lua function and
// an optional self), of the notice fetch and of the avatar upload.
#include "lua/LuaClass.h"

#include "net/BaseMessage.h"
#include "net/GameMessageType.h"
#include "net/HttpClientSend.h"
#include "net/LoadJsonManager.h"
#include "net/MessageDispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace bingo {
namespace {

using lua::LuaFunction;
using lua::LuaRef;

// A script listener is its function with its self: equal when both are the same Lua values.
struct ScriptListenerIdentity final : CMessageListenerDelegate::Identity {
    explicit ScriptListenerIdentity(LuaFunction f) : fn(std::move(f)) {}
    LuaFunction fn;
    bool Equals(const Identity& other) const override {
        auto* o = dynamic_cast<const ScriptListenerIdentity*>(&other);
        return o && o->fn == fn;
    }
};

// The message handler of a script listener's call: the error's text and the traceback, as {text, trace}.
int ListenerErrorHandler(lua_State* L) {
    std::string text;
    if (const char* s = lua_tostring(L, 1)) {
        text = s;
    } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
        text = lua_tostring(L, -1);
    } else {
        text = std::string("(error object is a ") + luaL_typename(L, 1) + " value)";
    }
    lua_createtable(L, 2, 0);
    lua_pushlstring(L, text.data(), text.size());
    lua_rawseti(L, -2, 1);
    luaL_traceback(L, L, nullptr, 1);
    lua_rawseti(L, -2, 2);
    return 1;
}

// Calls the script listener with the message. A script error becomes a TracedError, so that the dispatcher
// stops the chain and reports it to the sender.
void CallScriptListener(const LuaFunction& fn, BaseMessage& msg) {
    lua_State* L = fn.function().state();
    if (!L || !lua::CheckMainThread("a script message listener")) return;
    // The script may keep the message: it gets the sender's shared copy, or its own copy of a message that
    // lives on the sender's stack.
    std::shared_ptr<BaseMessage> shared = msg.weak_from_this().lock();
    if (!shared) shared = msg.CopyShared();
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, 5)) throw std::runtime_error("Lua stack exhausted");
    lua_pushcfunction(L, ListenerErrorHandler);
    fn.function().Push(L);
    int nargs = 1;
    if (fn.self()) {
        fn.self().Push(L);
        ++nargs;
    }
    lua::Push(L, shared);
    if (lua_pcall(L, nargs, 0, top + 1) == LUA_OK) {
        lua_settop(L, top);
        return;
    }
    std::string text, trace;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_rawgeti(L, -1, 1);
        if (const char* s = lua_tostring(L, -1)) text = s;
        lua_rawgeti(L, -2, 2);
        if (const char* s = lua_tostring(L, -1)) trace = s;
    } else if (const char* s = lua_tostring(L, -1)) {
        text = s;  // an error in the handler itself (out of memory)
    }
    lua_settop(L, top);
    throw TracedError(text, trace);
}

CMessageListenerDelegate ScriptListener(const LuaFunction& fn, const LuaRef& self) {
    if (!fn) return {};
    LuaFunction bound = self ? fn.Bind(self) : fn;
    return CMessageListenerDelegate(std::make_shared<ScriptListenerIdentity>(bound),
                                    [bound](BaseMessage& msg) { CallScriptListener(bound, msg); });
}

// The class table of the enumeration: its values by name.
struct GameMessageTypeValues {};

template <class M>
void BindMessage(const char* name) {
    lua::Class<M>(name).template Base<BaseMessage>().template Constructor<GameMessageType>();
}

}  // namespace

BINGO_LUA_BINDING(DispatchHttp) {
    lua::Class<GameMessageTypeValues>("GameMessageType")
        .StaticProperty("Build_MoneyEffect", [] { return GameMessageType::Build_MoneyEffect; })
        .StaticProperty("Welcom_AddItem", [] { return GameMessageType::Welcom_AddItem; })
        .StaticFunction("ToString", [](GameMessageType t) { return GameMessageTypeName(t); });

    lua::Class<BaseMessage>("BaseMessage")
        .Constructor<GameMessageType>()
        .Property("Type", [](const BaseMessage& m) { return m.Type(); },
                  [](BaseMessage& m, GameMessageType t) { m.Type(t); })
        .Method("Clone", [](const BaseMessage& m) { return m.Clone(); });

    lua::Class<GetStarMsg>("GetStarMsg")
        .Base<BaseMessage>()
        .Constructor<GameMessageType>()
        .Field("mapid", &GetStarMsg::mapid)
        .Field("star", &GetStarMsg::star);
    BindMessage<SkillTipsMsg>("SkillTipsMsg");
    BindMessage<RefreshMainStarMsg>("RefreshMainStarMsg");
    BindMessage<Guid3Msg>("Guid3Msg");
    BindMessage<Guid4Msg>("Guid4Msg");

    // Listeners from scripts: AddEventListener(type, function [, self]); removal with the same function and
    // self. Dispatching from a script raises the wrapped error of a failing listener as a script error.
    lua::Class<MessageDispatcher>("MessageDispatcher")
        .StaticFunction("GetInstance", [] { return MessageDispatcher::GetInstance(); })
        .StaticProperty("instance", [] { return MessageDispatcher::GetInstance(); })
        .Method("AddEventListener",
                [](MessageDispatcher& d, GameMessageType t, LuaFunction fn, LuaRef self) {
                    d.AddEventListener(t, ScriptListener(fn, self));
                })
        .Method("RemoveEventListener",
                [](MessageDispatcher& d, GameMessageType t, LuaFunction fn, LuaRef self) {
                    d.RemoveEventListener(t, ScriptListener(fn, self));
                })
        .Method("DispatchEvent", [](MessageDispatcher& d, BaseMessage& evt) { d.DispatchEvent(evt); })
        .Method("RemoveAll", &MessageDispatcher::RemoveAll);

    lua::Class<NoticeModel>("NoticeModel")
        .Constructor<>()
        .Field("isOpen", &NoticeModel::isOpen)
        .Field("msg", &NoticeModel::msg);

    lua::Class<LoadJsonManager>("LoadJsonManager")
        .Base<engine::Component>()
        .Method("GetJsonWithUrl", &LoadJsonManager::GetJsonWithUrl)
        .Method("GetModel", &LoadJsonManager::GetModel)
        .StaticProperty("dic", [] { return LoadJsonManager::dic; });

    // The path form of Send: from a script a byte array is a string as well, so the name takes a path.
    lua::Class<HttpClientSend>("HttpClientSend")
        .StaticField("Url", &HttpClientSend::Url)
        .StaticFunction("Send",
                        [](const std::string& file_path, const std::string& file_name, std::function<void()> succCall) {
                            HttpClientSend::Send(file_path, file_name, std::move(succCall));
                        })
        .StaticFunction("UploadSucc", &HttpClientSend::UploadSucc);
}

}  // namespace bingo

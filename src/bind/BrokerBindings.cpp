// Script bindings of the broker clients and their connection settings. The settings' password is write-only
// (it reads as "***"); a subscription request is a script table, and the queue name the broker chose is
// written back into it under "myQueueName". The login reply's broker password reaches the scripts only as
// an opaque Secret (GameManager.chatLoginPwd) that a password field accepts and that prints as "***"; the
// address table's row 1 is readable as csvIpModel.GetFirstModel().
#include "lua/LuaClass.h"

#include "config/csvIpModel.h"
#include "engine/core/Component.h"
#include "engine/platform/Secret.h"
#include "net/AmqpClient.h"
#include "net/RabbitMQClient.h"
#include "net/RabbitMQClient_ForClub.h"
#include "net/RabbitMQClient_ForTableView.h"

#include <optional>
#include <string>
#include <vector>

namespace bingo {
namespace {

using lua::LuaArgError;
using lua::LuaRef;

// Empty tag type without state: it gives lua::Class a C++ type under which the "ChatType"
// constants can be registered, since ChatType itself is an enum.
struct ChatTypeValues {};

// A script scalar as request text: strings as they are, booleans "true"/"false", numbers in their Lua form.
std::optional<std::string> ScalarText(lua_State* L, int idx) {
    // Goes by the exact Lua type: the integer 5 becomes "5", the float 5.0 becomes "5.0" and true
    // becomes "true". The stack is left as it was found, which lets RequestOf call this in the
    // middle of a lua_next walk.
    switch (lua_type(L, idx)) {
        case LUA_TSTRING:
        case LUA_TNUMBER: {
            std::size_t n = 0;
            // luaL_tolstring pushes a converted copy and leaves the value at idx alone, whereas
            // lua_tolstring would turn a number into a string in place. Taking the length as well
            // keeps a string with zero bytes inside whole.
            const char* s = luaL_tolstring(L, idx, &n);
            // Copied before the pop, because the pointer is good only while the pushed string
            // stays on the stack.
            std::string out(s, n);
            lua_pop(L, 1);
            return out;
        }
        case LUA_TBOOLEAN:
            return std::string(lua_toboolean(L, idx) ? "true" : "false");
        default:
            // Tables, functions and userdata have no text form here; RequestOf leaves such entries
            // out of the request.
            return std::nullopt;
    }
}

// Turns a Lua table into declare arguments and keeps the kind of each value: true stays a bool, 10
// becomes a 64-bit integer, 10.5 a double. Entries whose key is not a string are skipped, while a
// string key with, say, a nested table as its value throws a LuaArgError that names the key.
amqp::FieldTable ReadArguments(lua_State* L, int idx) {
    amqp::FieldTable out;
    // The walk pushes keys and values, so a relative index such as -1 would soon point at
    // something else; it is made absolute first.
    idx = lua_absindex(L, idx);
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        // The type test must come before lua_tostring, which rewrites a numeric key in place and
        // would make lua_next lose its position.
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            // lua_isinteger has to be asked before the LUA_TNUMBER test, which integers pass as
            // well; in the other order 60000 would be stored as a double.
            if (lua_type(L, -1) == LUA_TBOOLEAN) out[key] = static_cast<bool>(lua_toboolean(L, -1));
            else if (lua_isinteger(L, -1)) out[key] = static_cast<std::int64_t>(lua_tointeger(L, -1));
            else if (lua_type(L, -1) == LUA_TNUMBER) out[key] = static_cast<double>(lua_tonumber(L, -1));
            else if (lua_type(L, -1) == LUA_TSTRING) out[key] = std::string(lua_tostring(L, -1));
            else throw LuaArgError("argumentsDic." + key + ": a boolean, number or string expected");
        }
        // Drops the value but keeps the key, from which lua_next finds the following entry.
        lua_pop(L, 1);
    }
    return out;
}

// Nil or a value that is not a table gives nullopt, while an empty table gives an engaged but
// empty FieldTable, so the two stay distinguishable for the client.
std::optional<amqp::FieldTable> ArgumentsOf(const LuaRef& ref) {
    lua_State* L = ref.state();
    if (!L || ref.type() != LUA_TTABLE) return std::nullopt;
    ref.Push(L);
    // The destructor runs after the return value has been built, so ReadArguments still finds the
    // table at -1.
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    return ReadArguments(L, -1);
}

// A request from a script table: every scalar entry as text, "argumentsDic" as the declare arguments.
ConsumerRequestPtr RequestOf(const LuaRef& table) {
    lua_State* L = table.state();
    // A reference without a Lua state is refused here, before anything is pushed.
    if (!L || table.type() != LUA_TTABLE) throw LuaArgError("SetConsumer: a table expected");
    // Held by shared pointer because SetConsumer takes a ConsumerRequestPtr; the bindings keep
    // their own copy of the pointer and read the queue name from the same object afterwards.
    auto request = std::make_shared<ConsumerRequest>();
    table.Push(L);
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    const int idx = lua_absindex(L, -1);
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            // This key does not go through ScalarText: a table is converted by ReadArguments, and
            // a value of another kind is dropped instead of being stored as text.
            if (key == "argumentsDic") {
                if (lua_type(L, -1) == LUA_TTABLE) request->argumentsDic = ReadArguments(L, -1);
            } else if (auto text = ScalarText(L, -1)) {
                request->Set(key, *text);
            }
        }
        lua_pop(L, 1);
    }
    return request;
}

// Must be called after SetConsumer and with the same request object, as the name is taken from
// there. A request without a queue name leaves the script's table untouched.
void WriteBackQueueName(const LuaRef& table, const ConsumerRequest& request) {
    auto name = request.Get("myQueueName");
    if (!name) return;
    lua::LuaTable(table).Set(std::string("myQueueName"), *name);
}

// A password from a script: a string, or the opaque Secret of GameManager.chatLoginPwd.
engine::Secret PasswordOf(const LuaRef& value) {
    // Accepts by exact type: a string is wrapped in a new Secret and a Secret object is copied out
    // of its shared pointer. Everything else throws, including a number such as 1234, which Lua's
    // own conversion would have turned into text.
    lua_State* L = value.state();
    if (!L) throw LuaArgError("a password (string or Secret) expected");
    value.Push(L);
    struct Pop {
        lua_State* L;
        ~Pop() { lua_pop(L, 1); }
    } pop{L};
    if (lua_type(L, -1) == LUA_TSTRING) return engine::Secret(lua_tostring(L, -1));
    // Two tests are needed: TryRead gives nothing for a value that is not a Secret, and the shared
    // pointer it does give may still be null. Both cases fall through to the throw below.
    if (auto secret = lua::TryRead<std::shared_ptr<engine::Secret>>(L, -1); secret && *secret) return **secret;
    throw LuaArgError("a password (string or Secret) expected");
}

// The way back from the whole numbers that the ChatType class hands to the scripts; PullMessage
// and ClearMsg take them as int32.
ChatType ChatTypeOf(std::int32_t v) { return static_cast<ChatType>(v); }

// Points into the caller's optional, so the result lives no longer than that object; the bindings
// use it within a single call. A nil list becomes nullptr, an empty one a pointer to an empty
// vector.
const std::vector<std::string>* ListOrNull(const std::optional<std::vector<std::string>>& list) {
    return list ? &*list : nullptr;
}

}  // namespace

// Members whose C++ signature suits Lua are bound directly. Lambdas stand in where something must
// be converted: enums to whole numbers, request tables, passwords, optional lists.
BINGO_LUA_BINDING(Broker) {
    using engine::Component;
    using amqp::ConnectionFactory;

    lua::Class<ChatTypeValues>("ChatType")
        .StaticProperty("Global", [] { return static_cast<std::int32_t>(ChatType::Global); })
        .StaticProperty("Family", [] { return static_cast<std::int32_t>(ChatType::Family); })
        .StaticProperty("NpcClub", [] { return static_cast<std::int32_t>(ChatType::NpcClub); });

    // No constructor is registered, so a script can pass a Secret on but not build one here; a
    // plain string given as a password is wrapped by PasswordOf instead.
    lua::Class<engine::Secret>("Secret")
        .Method("ToString", &engine::Secret::ToString)
        .Property("empty", [](const engine::Secret& s) { return s.empty(); });

    // Read-only for the scripts. ConfigBindings registers the same type under the same name to add
    // further fields, so the two names must stay equal.
    lua::Class<IpModel>("IpModel")
        .ReadOnlyField("Id", &IpModel::Id)
        .ReadOnlyField("GameManagerHostUrl", &IpModel::GameManagerHostUrl)
        .ReadOnlyField("HallIp", &IpModel::HallIp)
        .ReadOnlyField("HallPort", &IpModel::HallPort)
        .ReadOnlyField("ChatIp", &IpModel::ChatIp)
        .ReadOnlyField("ChatPort", &IpModel::ChatPort)
        .ReadOnlyField("ChatChannel", &IpModel::ChatChannel)
        .ReadOnlyField("ClubCallBallIp", &IpModel::ClubCallBallIp)
        .ReadOnlyField("ClubCallBallPort", &IpModel::ClubCallBallPort)
        .ReadOnlyField("ClubCallBallChannel", &IpModel::ClubCallBallChannel)
        .ReadOnlyField("HeadIconUrl", &IpModel::HeadIconUrl);
    lua::Class<csvIpModel>("csvIpModel")
        .StaticFunction("GetFirstModel", [] { return csvIpModel::GetFirstModel(); })
        .StaticFunction("GetIpModelData", [](std::int32_t id) { return csvIpModel::GetIpModelData(id); });

    // Scripts construct one, fill in the fields and hand it to RabbitMQClient_ForClub's init. The
    // Password getter ignores its object and returns the fixed mask.
    lua::Class<ConnectionFactory>("ConnectionFactory")
        .Constructor<>()
        .Field("HostName", &ConnectionFactory::HostName)
        .Field("Port", &ConnectionFactory::Port)
        .Field("VirtualHost", &ConnectionFactory::VirtualHost)
        .Field("UserName", &ConnectionFactory::UserName)
        .Property("Password", [](const ConnectionFactory&) { return std::string("***"); },
                  [](ConnectionFactory& f, const LuaRef& v) { f.Password = PasswordOf(v); })
        .Field("AutomaticRecoveryEnabled", &ConnectionFactory::AutomaticRecoveryEnabled)
        .Field("TopologyRecoveryEnabled", &ConnectionFactory::TopologyRecoveryEnabled)
        .Field("RequestedHeartbeat", &ConnectionFactory::RequestedHeartbeat)
        .Field("ClientProvidedName", &ConnectionFactory::ClientProvidedName)
        .Property("NetworkRecoveryInterval", [](const ConnectionFactory& f) { return static_cast<double>(f.NetworkRecoveryInterval.count()) / 1000.0; },
                  [](ConnectionFactory& f, double seconds) {
                      // Seconds to whole milliseconds, with the fraction cut off: 2.5 is stored as
                      // 2500 ms and reads back as 2.5, while 0.0025 is stored as 2 ms.
                      f.NetworkRecoveryInterval = std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
                  })
        .Property("SslEnabled", [](const ConnectionFactory& f) { return f.Ssl.Enabled; },
                  [](ConnectionFactory& f, bool v) { f.Ssl.Enabled = v; })
        .Property("SslServerName", [](const ConnectionFactory& f) { return f.Ssl.ServerName; },
                  [](ConnectionFactory& f, const std::string& v) { f.Ssl.ServerName = v; })
        .Method("ToString", &ConnectionFactory::ToString);

    lua::Class<RabbitMQClient>("RabbitMQClient")
        .Base<Component>()
        .Field("maxMsgNum", &RabbitMQClient::maxMsgNum)
        .Field("myQuenu", &RabbitMQClient::myQuenu)
        .Field("IsInitSuccess", &RabbitMQClient::IsInitSuccess)
        .Field("NoticeTimer", &RabbitMQClient::NoticeTimer)
        .Field("ConnectTime", &RabbitMQClient::ConnectTime)
        .Method("init", &RabbitMQClient::init)
        .Method("SendMsg", &RabbitMQClient::SendMsg)
        .Method("SetConsumer", [](RabbitMQClient& c, const LuaRef& dic) -> std::optional<std::string> {
            // The request is converted first, so a bad table throws before the client is touched.
            // The write-back comes after the subscription, which may put the queue name into the
            // request.
            auto request = RequestOf(dic);
            auto name = c.SetConsumer(request);
            WriteBackQueueName(dic, *request);
            return name;
        })
        .Method("UnConsumer", &RabbitMQClient::UnConsumer)
        .Method("PullMessage", [](RabbitMQClient& c, std::int32_t type) { return c.PullMessage(ChatTypeOf(type)); })
        // A copy: script tables are values.
        .Method("GetGlobalMsgList", [](RabbitMQClient& c) { return c.PullMessage(ChatType::Global); })
        .Method("GetClubMsgList", [](RabbitMQClient& c) { return c.PullMessage(ChatType::Family); })
        .Method("ClearMsg", [](RabbitMQClient& c, std::int32_t type) { c.ClearMsg(ChatTypeOf(type)); })
        .Method("Save", [](RabbitMQClient& c, const std::optional<std::vector<std::string>>& list, const std::string& name) {
            c.Save(ListOrNull(list), name);
        })
        .Method("LoadLocalMsg", [](RabbitMQClient& c, const std::string& name) { return c.LoadLocalMsg(name); })
        .Method("SaveMsg_Json", [](RabbitMQClient& c, const std::optional<std::vector<std::string>>& list, const std::string& name) {
            c.SaveMsg_Json(ListOrNull(list), name);
        })
        .Method("LoadLocalMsg_Json", &RabbitMQClient::LoadLocalMsg_Json);

    // Adds no members of its own; scripts reach the inherited ones through Base.
    lua::Class<RabbitMQClient_ForTableView>("RabbitMQClient_ForTableView").Base<RabbitMQClient>();

    // Based on Component and not on RabbitMQClient, so shared names such as SendMsg or Save are
    // bound again here. PullMessage and GetGlobalMsgList are two names for one function in this
    // class.
    lua::Class<RabbitMQClient_ForClub>("RabbitMQClient_ForClub")
        .Base<Component>()
        .StaticProperty("instance", [] { return RabbitMQClient_ForClub::instance.get(); })
        .Field("hostName", &RabbitMQClient_ForClub::hostName)
        .Field("hostPort", &RabbitMQClient_ForClub::hostPort)
        .Field("userName", &RabbitMQClient_ForClub::userName)
        .Property("userPassword", [](const RabbitMQClient_ForClub&) { return std::string("***"); },
                  [](RabbitMQClient_ForClub& c, const LuaRef& v) { c.userPassword = PasswordOf(v); })
        .Field("virtualHost", &RabbitMQClient_ForClub::virtualHost)
        .Field("exchangeName", &RabbitMQClient_ForClub::exchangeName)
        .Field("maxMsgNum", &RabbitMQClient_ForClub::maxMsgNum)
        .Field("myQuenu", &RabbitMQClient_ForClub::myQuenu)
        .Field("IsInitSuccess", &RabbitMQClient_ForClub::IsInitSuccess)
        .Property("onInitSuccessCallBack", [](const RabbitMQClient_ForClub& c) { return static_cast<bool>(c.onInitSuccessCallBack); },
                  [](RabbitMQClient_ForClub& c, std::function<void()> fn) { c.onInitSuccessCallBack = std::move(fn); })
        // init() from the address table, or init(factory, exchange, ssl, hosts).
        .Method("init", [](RabbitMQClient_ForClub& c, const std::optional<std::shared_ptr<ConnectionFactory>>& factory,
                           const std::optional<std::string>& exchange, const std::optional<bool>& ssl,
                           const std::optional<std::vector<std::string>>& hosts) {
            // Without a factory, or with a null one, the remaining arguments are ignored.
            if (!factory || !*factory) return c.init();
            // Omitted arguments get defaults: init(factory) equals init(factory, "", false, {}).
            c.init(**factory, exchange.value_or(""), ssl.value_or(false), hosts.value_or(std::vector<std::string>{}));
        })
        .Method("SendMsg", &RabbitMQClient_ForClub::SendMsg)
        // SetConsumer(request) or SetConsumer(routingKey, myQueueName, argumentsDic).
        .Method("SetConsumer", [](RabbitMQClient_ForClub& c, const LuaRef& first, const std::optional<std::string>& queue,
                                  const LuaRef& arguments) {
            // The kind of the first argument picks the form. With a table, queue and arguments are
            // not looked at.
            if (first.type() == LUA_TTABLE) {
                auto request = RequestOf(first);
                c.SetConsumer(request);
                WriteBackQueueName(first, *request);
                return;
            }
            lua_State* L = first.state();
            // The exact type is required, so a number is refused as a routing key instead of being
            // converted.
            if (!L || first.type() != LUA_TSTRING) throw LuaArgError("SetConsumer: a routing key or a request expected");
            first.Push(L);
            // The key is copied before the pop, after which Lua may free the string.
            const std::string key = lua_tostring(L, -1);
            lua_pop(L, 1);
            // A missing queue name or argument table reaches the client as nullopt.
            c.SetConsumer(key, queue, ArgumentsOf(arguments));
        })
        .Method("AddToWaitToRoutingKeyArr", [](RabbitMQClient_ForClub& c, const std::string& key,
                                               const std::optional<std::string>& queue, const LuaRef& arguments) {
            // The table is converted before the client is called, so an unusable argument value
            // throws without the key having been added.
            c.AddToWaitToRoutingKeyArr(key, queue, ArgumentsOf(arguments));
        })
        .Method("UnConsumer", &RabbitMQClient_ForClub::UnConsumer)
        .Method("PullMessage", &RabbitMQClient_ForClub::PullMessage)
        .Method("GetGlobalMsgList", &RabbitMQClient_ForClub::PullMessage)
        .Method("ClearMsg", [](RabbitMQClient_ForClub& c, std::int32_t type) { c.ClearMsg(ChatTypeOf(type)); })
        .Method("Save", [](RabbitMQClient_ForClub& c, const std::optional<std::vector<std::string>>& list, const std::string& name) {
            c.Save(ListOrNull(list), name);
        })
        .Method("LoadLocalMsg", &RabbitMQClient_ForClub::LoadLocalMsg);
}

}  // namespace bingo

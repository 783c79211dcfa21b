// Lua functions held by the host: called later with a Package, compared, released, and kept to the main
// thread.
#include "support/lua/LuaTestFixture.h"

#include "engine/core/MainThread.h"
#include "net/NetEventHandler.h"
#include "net/Package.h"

#include <thread>

namespace bingotest {
namespace {

using bingo::lua::LuaFunction;

// Tests define Lua globals with Run, fetch functions through Fn and read the effects back with
// Eval, so state crosses between host and script by way of globals in one interpreter. Worker
// threads are joined before the next check, so the main thread looks at settled results.
class LuaCallbacks : public LuaTest {
protected:
    // Evaluates expr behind a return, pushes the first result and reads it off the top of the
    // stack, then pops it so the stack stays balanced. A failed chunk only marks the test, so
    // values.at(0) throws if there is no result. Errors raised inside such a function carry the
    // chunk name "callback source".
    LuaFunction Fn(const std::string& expr) {
        auto r = env().DoString("return " + expr, "callback source");
        EXPECT_TRUE(r.ok);
        r.values.at(0).Push(L());
        LuaFunction f = bingo::lua::Read<LuaFunction>(L(), -1);
        lua_pop(L(), 1);
        return f;
    }
};

TEST_F(LuaCallbacks, AFunctionHeldByTheHostIsCalledLaterWithAPackage) {
    Run("got = {}; function onmessage(p) p:Reset(); got[#got + 1] = p:ReadInt() .. ':' .. p:ReadString() end");
    LuaFunction onmessage = Fn("onmessage");
    Run("onmessage = nil; collectgarbage()");  // the host's reference alone keeps it alive

    // The Lua handler reads an int and then a string, so they must be written in that order. The
    // callback gets a second Package rebuilt from the frame bytes, and the id 129 has to match the
    // one given to AddNetEvent.
    bingo::Package built(129);
    built.Write(std::int32_t{42});
    built.Write(std::string("hello"));
    auto frame = built.GetBuffer();
    auto wire = std::make_shared<bingo::Package>(frame, static_cast<int>(frame.size()));
    bingo::NetEventHandler::AddNetEvent(129, bingo::PackageEventHandler::Keyed(
                                                 this, 1, [onmessage](const bingo::PackagePtr& p) {
                                                     onmessage.Call(p);
                                                 }));
    // The same Package object goes out twice. The handler's p:Reset() is what lets the second pass
    // read 42 and hello from the start again.
    bingo::NetEventHandler::DispatchEvent(wire);
    bingo::NetEventHandler::DispatchEvent(wire);
    EXPECT_EQ(Eval<std::vector<std::string>>("got"), (std::vector<std::string>{"42:hello", "42:hello"}));
    // The registered handler holds a copy of onmessage and is keyed to this test object, so it
    // must not outlive the test.
    bingo::NetEventHandler::ResetStatics();
}

TEST_F(LuaCallbacks, ResultsConvertAndErrorsAreLoggedWithTheSource) {
    LuaFunction add = Fn("function(a, b) return a + b end");
    EXPECT_EQ(add.Call<int>(2, 3), 5);
    EXPECT_EQ(add.Call<std::string>(2, 3), "5");
    LuaFunction fails = Fn("function() error('bad thing') end");
    // Without a result type, Call returns whether the call succeeded, so a Lua error shows up as
    // false.
    EXPECT_FALSE(fails.Call());
    EXPECT_TRUE(log.Contains("bad thing", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("callback source", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("stack traceback", engine::LogType::Error));
    EXPECT_EQ(add.Call<int>(1, 1), 2);  // still usable
}

TEST_F(LuaCallbacks, TheSameFunctionWithTheSameSelfIsTheSameCallback) {
    Run("obj = {}; other = {}; function obj.f(self) end; function g() end");
    LuaFunction f1 = Fn("obj.f"), f2 = Fn("obj.f"), g = Fn("g");
    // Each Fn call makes its own handle, so equality has to follow the Lua function and not the
    // handle.
    EXPECT_TRUE(f1 == f2);
    EXPECT_FALSE(f1 == g);
    auto self1 = bingo::lua::LuaRef();
    lua_getglobal(L(), "obj");
    // FromStack leaves its value on the stack, which is why two values are popped at the end.
    self1 = bingo::lua::LuaRef::FromStack(L(), -1);
    lua_getglobal(L(), "other");
    auto self2 = bingo::lua::LuaRef::FromStack(L(), -1);
    lua_pop(L(), 2);
    // Equality of bound functions covers function and self together: another self, or no self,
    // makes a different callback.
    EXPECT_TRUE(f1.Bind(self1) == f2.Bind(self1));
    EXPECT_FALSE(f1.Bind(self1) == f1.Bind(self2));
    EXPECT_FALSE(f1.Bind(self1) == f1);
}

TEST_F(LuaCallbacks, ABoundSelfIsPassedFirst) {
    Run("obj = {n = 1}; function obj:inc(k) self.n = self.n + k end");
    lua_getglobal(L(), "obj");
    auto self = bingo::lua::LuaRef::FromStack(L(), -1);
    lua_pop(L(), 1);
    // obj:inc(k) is short for inc(self, k). With self bound, Call(4) arrives as inc(obj, 4), so n
    // goes from 1 to 5.
    Fn("obj.inc").Bind(self).Call(4);
    EXPECT_EQ(Eval<int>("obj.n"), 5);
}

TEST_F(LuaCallbacks, DroppingTheLastCopyReleasesTheFunction) {
    // A table with weak values does not keep the function alive, so weak[1] turns nil once the
    // host's references are gone and a collection has run.
    Run("weak = setmetatable({}, {__mode = 'v'}); weak[1] = function() end");
    {
        LuaFunction held = Fn("weak[1]");
        LuaFunction copy = held;
        Run("collectgarbage(); collectgarbage()");
        EXPECT_TRUE(Eval<bool>("weak[1] ~= nil"));
    }
    Run("collectgarbage(); collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] == nil"));
}

TEST_F(LuaCallbacks, ACallbackDroppedOnAnotherThreadIsReleasedByTheHousekeeping) {
    Run("weak = setmetatable({}, {__mode = 'v'}); weak[1] = function() end");
    // The unique_ptr lets the worker decide the moment at which the last handle is destroyed.
    auto held = std::make_unique<LuaFunction>(Fn("weak[1]"));
    std::thread([&] { held.reset(); }).join();
    // The reference waits for the main thread.
    EXPECT_EQ(bingo::lua::detail::CoreOf(L())->pendingUnrefs.size(), 1u);
    // Tick on the main thread empties the queue of pending releases. Until then the reference
    // still holds the function, so the collection has to come after it.
    env().Tick();
    EXPECT_TRUE(bingo::lua::detail::CoreOf(L())->pendingUnrefs.empty());
    Run("collectgarbage(); collectgarbage()");
    EXPECT_TRUE(Eval<bool>("weak[1] == nil"));
}

TEST_F(LuaCallbacks, ACallFromAnotherThreadIsRefusedAndAPostRunsOnTheMainThread) {
    Run("count = 0; function bump() count = count + 1 end");
    LuaFunction bump = Fn("bump");
    // Starts as true so that the false below can only come from the refused call.
    bool called = true;
    std::thread([&] { called = bump.Call(); }).join();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("other than the main thread", engine::LogType::Error));
    EXPECT_EQ(Eval<int>("count"), 0);
    // Post only queues the call: the worker has finished, yet count stays 0 until Step runs it.
    std::thread([&] { bump.Post(); }).join();
    EXPECT_EQ(Eval<int>("count"), 0);
    Step();
    EXPECT_EQ(Eval<int>("count"), 1);
}

TEST_F(LuaCallbacks, AStdFunctionFromLuaPostsWhenCalledOffTheMainThread) {
    Run("seen = {}; function record(a, b) seen[#seen + 1] = a .. b end");
    lua_getglobal(L(), "record");
    auto fn = bingo::lua::Read<std::function<void(int, std::string)>>(L(), -1);
    lua_pop(L(), 1);
    // On the main thread the wrapper calls straight through, so "1x" is there before any Step,
    // while the worker's "2y" waits for one.
    fn(1, "x");
    std::thread([&] { fn(2, "y"); }).join();
    EXPECT_EQ(Eval<std::vector<std::string>>("seen"), (std::vector<std::string>{"1x"}));
    Step();
    EXPECT_EQ(Eval<std::vector<std::string>>("seen"), (std::vector<std::string>{"1x", "2y"}));
}

}  // namespace
}  // namespace bingotest

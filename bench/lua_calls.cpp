// Cost of the binding layer against the same calls written directly on the C API: a host call into a Lua
// function with two arguments, a script call of a bound host method, and a script read of a bound field.
#include "engine/core/MainThread.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both halves of the comparison call this same type, so the difference between them lies in the
// binding and not in the work done.
struct BenchObject {
    int value = 3;
    int Add(int a, int b) { return a + b + value; }
};

// The script loops use these two names, and the raw functions below answer to the same ones;
// rename them together.
BINGO_LUA_BINDING(BenchObject) {
    bingo::lua::Class<BenchObject>("BenchObject").Method("Add", &BenchObject::Add).Field("value", &BenchObject::value);
}

// The loops run inside Lua, so one entry from the host is spread over n calls or reads. With n =
// 1000 and value = 3, callMethod sums i + 1 + 3 to 504500 and readField gives 3000.
constexpr const char* kLoops = R"(
    function add(a, b) return a + b end
    function callMethod(o, n) local s = 0 for i = 1, n do s = s + o:Add(i, 1) end return s end
    function readField(o, n) local s = 0 for i = 1, n do s = s + o.value end return s end
)";
constexpr int kInner = 1000;

// ---- Through the layer.

void BM_Layer_CallLuaFunction(benchmark::State& state) {
    engine::MainThread::BindToCurrentThread();
    bingo::LuaEnv env;
    env.DoString(kLoops, "bench");
    // The function is looked up once, outside the timing. The handle is used after the pop, and
    // being declared after env it is destroyed first.
    lua_getglobal(env.state(), "add");
    auto fn = bingo::lua::LuaFunction::FromStack(env.state(), -1);
    lua_pop(env.state(), 1);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(fn.Call<int>(i++, 2));
}
BENCHMARK(BM_Layer_CallLuaFunction);

// Shared by both halves. The state must already hold the named loop and "obj" as globals. lua_call
// is unprotected, so a script error here would end the process.
void RunLoop(benchmark::State& state, lua_State* L, const char* loop) {
    for (auto _ : state) {
        lua_getglobal(L, loop);
        lua_getglobal(L, "obj");
        lua_pushinteger(L, kInner);
        lua_call(L, 2, 1);
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        // Takes the result off again; otherwise the stack would grow by one value a pass.
        lua_pop(L, 1);
    }
    // Counts the inner calls, so the item rate is per method call or field read.
    state.SetItemsProcessed(state.iterations() * kInner);
}

void BM_Layer_LuaCallsHostMethod(benchmark::State& state) {
    engine::MainThread::BindToCurrentThread();
    bingo::LuaEnv env;
    env.DoString(kLoops, "bench");
    env.SetGlobal("obj", std::make_shared<BenchObject>());
    RunLoop(state, env.state(), "callMethod");
}
BENCHMARK(BM_Layer_LuaCallsHostMethod);

void BM_Layer_LuaReadsHostField(benchmark::State& state) {
    engine::MainThread::BindToCurrentThread();
    bingo::LuaEnv env;
    env.DoString(kLoops, "bench");
    env.SetGlobal("obj", std::make_shared<BenchObject>());
    RunLoop(state, env.state(), "readField");
}
BENCHMARK(BM_Layer_LuaReadsHostField);

// ---- Written directly against the C API, the usual hand-made way.

int RawAdd(lua_State* L) {
    // The userdata holds a pointer to the object, hence the double indirection. The check raises a
    // Lua error for a value with another metatable.
    auto* o = *static_cast<BenchObject**>(luaL_checkudata(L, 1, "RawBench"));
    lua_pushinteger(L, o->Add(static_cast<int>(luaL_checkinteger(L, 2)), static_cast<int>(luaL_checkinteger(L, 3))));
    return 1;
}

int RawIndex(lua_State* L) {
    auto* o = *static_cast<BenchObject**>(luaL_checkudata(L, 1, "RawBench"));
    const char* key = luaL_checkstring(L, 2);
    if (key[0] == 'v' && std::string_view(key) == "value") {
        lua_pushinteger(L, o->value);
        return 1;
    }
    // Other keys are looked up in the metatable's "methods" table. Two tables stay beneath the
    // result, but returning 1 hands Lua just the top value.
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, "methods");
    lua_getfield(L, -1, key);
    return 1;
}

// The caller must close the state, and the object must outlive it because the userdata stores only
// its address.
lua_State* RawState(BenchObject* obj) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kLoops);
    luaL_newmetatable(L, "RawBench");
    lua_newtable(L);
    lua_pushcfunction(L, RawAdd);
    lua_setfield(L, -2, "Add");
    // Moves the finished table from the stack into the metatable, where RawIndex looks for it.
    lua_setfield(L, -2, "methods");
    lua_pushcfunction(L, RawIndex);
    lua_setfield(L, -2, "__index");
    // The registry still holds the metatable under its name, which is how luaL_setmetatable finds
    // it below.
    lua_pop(L, 1);
    *static_cast<BenchObject**>(lua_newuserdatauv(L, sizeof(BenchObject*), 0)) = obj;
    luaL_setmetatable(L, "RawBench");
    lua_setglobal(L, "obj");
    return L;
}

void BM_Raw_CallLuaFunction(benchmark::State& state) {
    BenchObject obj;
    lua_State* L = RawState(&obj);
    lua_getglobal(L, "add");
    // Pops the function and keeps it in the registry, so the timed loop fetches it by integer key
    // instead of by global name.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int i = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, i++);
        lua_pushinteger(L, 2);
        if (lua_pcall(L, 2, 1, 0) == LUA_OK) benchmark::DoNotOptimize(lua_tointeger(L, -1));
        // lua_pcall leaves one value either way, the result or the error message, so a single pop
        // balances both.
        lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_Raw_CallLuaFunction);

void BM_Raw_LuaCallsHostMethod(benchmark::State& state) {
    BenchObject obj;
    lua_State* L = RawState(&obj);
    RunLoop(state, L, "callMethod");
    lua_close(L);
}
BENCHMARK(BM_Raw_LuaCallsHostMethod);

void BM_Raw_LuaReadsHostField(benchmark::State& state) {
    BenchObject obj;
    lua_State* L = RawState(&obj);
    RunLoop(state, L, "readField");
    lua_close(L);
}
BENCHMARK(BM_Raw_LuaReadsHostField);

}  // namespace

BENCHMARK_MAIN();

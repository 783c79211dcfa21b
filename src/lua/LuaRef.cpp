// Host handles to Lua values: registry references released on the main thread, tables and callbacks.
#include "lua/LuaStack.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace bingo::lua {

namespace detail {

namespace {
// Holds Lua values for the host as integer references in the Lua registry. The copies of a LuaRef
// share one slot, whose destructor hands the reference to ReleaseRef. That frees it at once where
// Lua may be entered and queues it otherwise; DrainPending frees the queue later, for instance
// when LuaFunction::Call starts. LuaTable and LuaFunction wrap such references and reach the value
// by pushing it, looking at it and popping it again.
thread_local int finalizerDepth = 0;
}

bool InFinalizer() { return finalizerDepth > 0; }
// A count, not a flag: when finaliser scopes nest, closing the inner one must leave InFinalizer()
// true for the outer one.
FinalizerScope::FinalizerScope() { ++finalizerDepth; }
FinalizerScope::~FinalizerScope() { --finalizerDepth; }

void StateCore::ReleaseRef(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (L && !InFinalizer() && engine::MainThread::IsMainThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingUnrefs.push_back(ref);
    hasPending.store(true, std::memory_order_release);
}

void StateCore::DrainPending() {
    if (!hasPending.load(std::memory_order_acquire) || !L || InFinalizer()) return;
    std::vector<int> refs;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        // The swap empties the shared list under the lock and luaL_unref runs after it is
        // released, so a thread dropping a handle does not wait for Lua.
        refs.swap(pendingUnrefs);
        // Cleared under the same lock as the swap: a reference queued afterwards sets the flag
        // again and is picked up by the next drain.
        hasPending.store(false, std::memory_order_release);
    }
    for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

StateCore* CoreOf(lua_State* L) {
    // Lua copies the main thread's extra space into each new coroutine, so a coroutine's lua_State
    // finds the same core.
    auto* holder = *static_cast<std::shared_ptr<StateCore>**>(lua_getextraspace(L));
    return holder ? holder->get() : nullptr;
}

std::shared_ptr<StateCore> SharedCoreOf(lua_State* L) {
    auto* holder = *static_cast<std::shared_ptr<StateCore>**>(lua_getextraspace(L));
    return holder ? *holder : nullptr;
}

void PostToMainThread(std::function<void()> fn) { engine::MainThread::Post(std::move(fn)); }

}  // namespace detail

bool CheckMainThread(std::string_view what) {
    if (engine::MainThread::IsMainThread()) return true;
    engine::Log::Error("Lua: " + std::string(what) +
                       " from a thread other than the main thread was refused; the interpreter is main-thread only");
    return false;
}

LuaRef::Slot::~Slot() {
    if (core) core->ReleaseRef(ref);
}

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
    LuaRef out;
    if (lua_isnoneornil(L, idx)) return out;
    auto core = detail::SharedCoreOf(L);
    if (!core) return out;
    lua_pushvalue(L, idx);
    // luaL_ref pops the copy pushed above, which leaves the caller's stack as it was.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    out.slot_ = std::make_shared<Slot>();
    out.slot_->core = std::move(core);
    out.slot_->ref = ref;
    return out;
}

void LuaRef::Push(lua_State* L) const {
    if (valid()) lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
    else lua_pushnil(L);
}

int LuaRef::type() const {
    if (!valid() || !engine::MainThread::IsMainThread()) return LUA_TNIL;
    lua_State* L = state();
    Push(L);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

bool LuaRef::RawEquals(const LuaRef& other) const {
    if (!valid() || !other.valid()) return !valid() && !other.valid();
    // Copies of one handle are settled here without entering Lua; separate references to the same
    // value need the raw comparison below.
    if (slot_ == other.slot_) return true;
    if (state() != other.state() || !CheckMainThread("comparing Lua values")) return false;
    lua_State* L = state();
    Push(L);
    other.Push(L);
    bool eq = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return eq;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) return {};
    return LuaTable(LuaRef::FromStack(L, idx));
}

std::size_t LuaTable::Length() const {
    if (!valid() || !CheckMainThread("LuaTable::Length")) return 0;
    lua_State* L = ref_.state();
    ref_.Push(L);
    std::size_t n = lua_rawlen(L, -1);
    lua_pop(L, 1);
    return n;
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    if (!Stack<LuaFunction>::Is(L, idx)) return {};
    return LuaFunction(LuaRef::FromStack(L, idx));
}

bool LuaFunction::operator==(const LuaFunction& other) const {
    return fn_.RawEquals(other.fn_) && self_.RawEquals(other.self_);
}

void Stack<LuaFunction>::Push(lua_State* L, const LuaFunction& v) {
    // A callback with a bound self goes back to Lua as the plain function.
    v.function().Push(L);
}

bool Stack<LuaFunction>::Is(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TFUNCTION) return true;
    if (t != LUA_TTABLE && t != LUA_TUSERDATA) return false;
    // Callable tables and userdata (a __call metamethod) count as functions.
    if (!lua_getmetatable(L, idx)) return false;
    lua_pushliteral(L, "__call");
    // A raw lookup, so that a metamethod on the metatable itself cannot run or raise here.
    lua_rawget(L, -2);
    bool callable = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return callable;
}

}  // namespace bingo::lua

// Host-side handles to Lua values: a registry reference (LuaRef), a table (LuaTable) and a callback
// (LuaFunction). A handle keeps its value alive in Lua until the last copy is dropped.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bingo::lua {

namespace detail {

// Shared by an interpreter and every handle into it. Handles dropped where Lua may not be entered (another
// thread, a finaliser) queue their reference here; the interpreter releases them on its next entry.
struct StateCore {
    lua_State* L = nullptr;  // null once the interpreter is closed
    std::mutex pendingMutex;
    std::vector<int> pendingUnrefs;
    std::atomic<bool> hasPending{false};

    void ReleaseRef(int ref);   // any thread
    void DrainPending();        // main thread, with L open
};

StateCore* CoreOf(lua_State* L);
std::shared_ptr<StateCore> SharedCoreOf(lua_State* L);

// True while one of our finalisers runs: handles dropped then are released later.
bool InFinalizer();
struct FinalizerScope {
    FinalizerScope();
    ~FinalizerScope();
};

}  // namespace detail

// True on the main thread; otherwise logs an error naming what was refused and returns false.
bool CheckMainThread(std::string_view what);

// A strong reference to one Lua value held by the host. Copies share the reference. Use on the main thread;
// dropping the last copy is safe from any thread.
class LuaRef {
public:
    LuaRef() = default;
    // References the value at idx; nil gives an empty handle.
    static LuaRef FromStack(lua_State* L, int idx);

    bool valid() const { return slot_ && slot_->core->L; }
    explicit operator bool() const { return valid(); }
    lua_State* state() const { return valid() ? slot_->core->L : nullptr; }
    // Pushes the value (nil when empty or the interpreter is gone). L must be the handle's interpreter.
    void Push(lua_State* L) const;
    int type() const;  // LUA_TNIL when empty
    // Raw identity: both empty, or the same Lua value (raw equality). Main thread.
    bool RawEquals(const LuaRef& other) const;
    void reset() { slot_.reset(); }

private:
    struct Slot {
        std::shared_ptr<detail::StateCore> core;
        int ref = LUA_NOREF;
        ~Slot();
    };
    std::shared_ptr<Slot> slot_;
};

// A Lua table held by the host: typed get and set by key, conversion to host containers (LuaStack.h).
class LuaTable {
public:
    LuaTable() = default;
    explicit LuaTable(LuaRef ref) : ref_(std::move(ref)) {}
    static LuaTable FromStack(lua_State* L, int idx);  // a table at idx, else an empty handle

    bool valid() const { return ref_.valid(); }
    explicit operator bool() const { return valid(); }
    const LuaRef& ref() const { return ref_; }
    void Push(lua_State* L) const { ref_.Push(L); }

    // Raw reads and writes (no metamethods). Get gives none when the key is absent or the value does not
    // convert; main thread.
    template <class T, class K>
    std::optional<T> Get(const K& key) const;
    template <class K, class V>
    bool Set(const K& key, const V& value) const;
    // Reads through metamethods (__index), as a script's "t.key" would; errors are logged and give none.
    template <class T>
    std::optional<T> GetField(const std::string& key) const;
    std::size_t Length() const;  // raw length of the sequence part

    bool operator==(const LuaTable& other) const { return ref_.RawEquals(other.ref_); }

private:
    LuaRef ref_;
};

// A Lua function (or callable value) held as a host callback, optionally with a bound self that is passed
// first. Two callbacks are equal when they hold the same function with the same self. Calls run on the main
// thread only: a call from another thread is refused with an error log (see Post for handing one over).
class LuaFunction {
public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef fn, LuaRef self = {}) : fn_(std::move(fn)), self_(std::move(self)) {}
    static LuaFunction FromStack(lua_State* L, int idx);  // nil or a non-callable gives an empty callback

    bool valid() const { return fn_.valid(); }
    explicit operator bool() const { return valid(); }
    const LuaRef& function() const { return fn_; }
    const LuaRef& self() const { return self_; }
    LuaFunction Bind(LuaRef self) const { return LuaFunction(fn_, std::move(self)); }

    // Calls with the arguments; a Lua error is logged with the function's chunk name and a traceback.
    // Call<void> returns whether the call ran without error; Call<R> the first result converted to R, or
    // none on an error, a refused call or a result that does not convert.
    template <class R = void, class... A>
    auto Call(const A&... args) const;
    // Calls with the arguments; a Lua error is thrown as LuaCallError (message and traceback), not
    // logged, so that the host decides what to do with it. Main thread only (elsewhere: nothing runs).
    template <class... A>
    void CallOrThrow(const A&... args) const;

    // Safe from any thread: runs the call on the main thread (at once when already there, else at the start
    // of the next frame). The arguments are copied.
    template <class... A>
    void Post(A... args) const;

    bool operator==(const LuaFunction& other) const;
    bool operator!=(const LuaFunction& other) const { return !(*this == other); }

private:
    LuaRef fn_;
    LuaRef self_;
};

}  // namespace bingo::lua

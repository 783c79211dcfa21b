// The typed layer over the Lua C API: pushing host values to Lua and reading Lua values back, for numbers,
// booleans, strings and bytes, 64-bit integers, optionals, lists and maps, callbacks, tables and host
// objects (userdata with one metatable per host type, see LuaClass.h).
//
// Reads throw LuaArgError on a value of the wrong kind; the bound-call boundary (LuaClass.h) turns that
// into a Lua error after every C++ object of the call is gone, so no Lua error ever jumps over a destructor.
// The layer uses raw table access only, so that no metamethod can raise inside C++ code. Main thread only.
#pragma once

#include "lua/LuaRef.h"

#include "engine/core/MainThread.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bingo::lua {

// A Lua value that does not fit the host type asked for, or a call on a destroyed object.
class LuaArgError : public std::runtime_error {
public:
    explicit LuaArgError(const std::string& what) : std::runtime_error(what) {}
};

// A Lua error raised inside a callback that the host calls with LuaFunction::CallOrThrow: the error's
// message with its traceback.
class LuaCallError : public std::runtime_error {
public:
    explicit LuaCallError(const std::string& what) : std::runtime_error(what) {}
};

// A map that remembers the order in which its keys were first inserted. Pushed to Lua as a table whose
// pairs() walks the keys in that order.
template <class K, class V>
class OrderedMap {
public:
    V& operator[](const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) return entries_[it->second].second;
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    const V* Find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool Contains(const K& key) const { return index_.count(key) != 0; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }

private:
    std::vector<std::pair<K, V>> entries_;
    std::map<K, std::size_t> index_;
};

namespace detail {

struct Invoker;

// One host type as Lua sees it. Filled by lua::Class<T> (LuaClass.h); process-wide.
struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;    // this type's pointer -> its base's pointer
    void* (*fromBase)(void*) = nullptr;  // the base's pointer -> this type's (valid when it is one)
    std::map<std::string, Invoker*> methods;
    std::map<std::string, Invoker*> getters;
    std::map<std::string, Invoker*> setters;
    std::map<std::string, Invoker*> staticMethods;
    std::map<std::string, Invoker*> staticGetters;
    std::map<std::string, Invoker*> staticSetters;
    Invoker* constructor = nullptr;
    std::vector<std::unique_ptr<Invoker>> owned;
    bool IsA(const TypeInfo* other) const;
};

template <class T>
TypeInfo& TypeOf() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = typeid(T).name();
        return t;
    }();
    return info;
}

// Polymorphic host types registered by their dynamic type, so that a base pointer is pushed as what it is.
void RegisterDynamicType(std::type_index type, TypeInfo* info);
TypeInfo* FindDynamicType(std::type_index type);

// The userdata block of a host object.
struct Box {
    static constexpr std::uint32_t kMagic = 0x4C554258;  // marks our userdata
    std::uint32_t magic = kMagic;
    const TypeInfo* type = nullptr;
    void* ptr = nullptr;
    std::shared_ptr<void> owner;                  // keeps an owned object alive
    std::shared_ptr<engine::detail::Life> life;   // set for engine objects: dead once destroyed
    void* Get() const { return life && !life->alive ? nullptr : ptr; }
    const void* Identity() const { return life ? static_cast<const void*>(life.get()) : ptr; }
};

// Our box at idx, or null for any other value.
Box* ToBox(lua_State* L, int idx);
// Pushes the object (identity-cached: the same object gives the same userdata while Lua holds it).
void PushBox(lua_State* L, const TypeInfo* type, void* ptr, std::shared_ptr<void> owner,
             std::shared_ptr<engine::detail::Life> life);
// The object at idx as the wanted type: null for nil or a destroyed object; throws for anything else.
void* ToHost(lua_State* L, int idx, const TypeInfo* wanted, bool* destroyed = nullptr);
// The type name of the value at idx, for error messages (host type names for our userdata).
std::string TypeNameAt(lua_State* L, int idx);
[[noreturn]] void ThrowType(lua_State* L, int idx, const char* expected);

// Pushes the metatable that gives OrderedMap tables their ordered pairs(); keys in the list at -1.
void SetOrderedPairs(lua_State* L, int tableIdx, int keyListIdx);

// Runs the function below nargs arguments under a traceback handler; on an error logs
// "Lua error in <where>: <message + traceback>" and returns false with nothing pushed. On success the
// results stay on the stack.
bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string_view where);
std::string FunctionSource(lua_State* L, int idx);  // "chunk:line" of a Lua function, "?" for others
// The traceback message handler of ProtectedCall, for callers that push it themselves, and the error log
// of a failed call whose message is at the top of the stack (popped).
int TracebackHandler(lua_State* L);
void LogCallError(lua_State* L, std::string_view where);

}  // namespace detail

// ---- Stack<T>: push and read of one host type. The primary template treats T as a host object.

template <class T, class Enable = void>
struct Stack;

template <class T>
inline constexpr bool kIsHostObject = std::is_class_v<T> && !requires { Stack<T>::kValue; };

template <class T>
void Push(lua_State* L, const T& value);
template <class T>
T Read(lua_State* L, int idx);

template <>
struct Stack<bool> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
    // Lua truth: only nil and false are false.
    static bool Read(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Read(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) detail::ThrowType(L, idx, "number");
        int isInt = 0;
        lua_Integer i = lua_tointegerx(L, idx, &isInt);
        if (!isInt) {
            // A number with a fraction is cut toward zero, as a host cast would.
            lua_Number n = lua_tonumber(L, idx);
            if (!(n >= -9.2233720368547758e18 && n < 9.2233720368547758e18))
                throw LuaArgError("number out of range for an integer");
            i = static_cast<lua_Integer>(n);
        }
        if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_unsigned_v<T>) {
            if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(lua_Integer)) {
                return static_cast<T>(i);  // 64-bit unsigned travels as its two's complement bits
            } else {
                if (i < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                    i > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
                    throw LuaArgError("number " + std::to_string(i) + " out of range");
            }
        }
        return static_cast<T>(i);
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr bool kValue = true;
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<U>(v))); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Read(lua_State* L, int idx) { return static_cast<T>(Stack<U>::Read(L, idx)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
    static T Read(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) detail::ThrowType(L, idx, "number");
        return static_cast<T>(lua_tonumber(L, idx));
    }
};

template <>
struct Stack<std::string> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    // Strings and numbers (as Lua prints them); nil reads as the absent text "".
    static std::string Read(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TNIL || t == LUA_TNONE) return {};
        if (t != LUA_TSTRING && t != LUA_TNUMBER) detail::ThrowType(L, idx, "string");
        std::size_t len = 0;
        if (t == LUA_TNUMBER) {
            // Convert a copy, so that the caller's number stays a number.
            lua_pushvalue(L, idx);
            const char* s = lua_tolstring(L, -1, &len);
            std::string out(s, len);
            lua_pop(L, 1);
            return out;
        }
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
};

template <>
struct Stack<std::string_view> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct Stack<const char*> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <std::size_t N>
struct Stack<char[N]> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const char (&v)[N]) { lua_pushstring(L, v); }
};

template <>
struct Stack<std::nullptr_t> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
};

// Bytes travel as Lua strings (script files, byte-array fields).
template <>
struct Stack<std::vector<std::uint8_t>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
    static std::vector<std::uint8_t> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (lua_type(L, idx) != LUA_TSTRING) detail::ThrowType(L, idx, "string");
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::vector<std::uint8_t>(s, s + len);
    }
};

template <class T>
struct Stack<std::optional<T>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) lua::Push(L, *v);
        else lua_pushnil(L);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
    static std::optional<T> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return lua::Read<T>(L, idx);
    }
};

// Lists: a Lua sequence 1..n. Reading stops at the first nil (the length operator's rule for sequences).
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        lua_Integer i = 1;
        for (const auto& e : v) {
            lua::Push(L, e);
            lua_rawseti(L, -2, i++);
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    static std::vector<T> Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        std::vector<T> out;
        auto n = static_cast<lua_Integer>(lua_rawlen(L, idx));
        out.reserve(static_cast<std::size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            try {
                out.push_back(lua::Read<T>(L, -1));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

namespace detail {
// Every entry of the table at idx (absolute) into out as out[key] = value; an entry whose key or value
// does not convert is an error, not skipped.
template <class K, class V, class Map>
void ReadEntries(lua_State* L, int idx, Map& out) {
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        try {
            K k = lua::Read<K>(L, -2);
            out[k] = lua::Read<V>(L, -1);
        } catch (...) {
            lua_pop(L, 2);
            throw;
        }
        lua_pop(L, 1);
    }
}

template <class Map>
struct MapStack {
    static constexpr bool kValue = true;
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    static void Push(lua_State* L, const Map& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (const auto& [k, v] : m) {
            lua::Push(L, k);
            lua::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    // Entries whose key or value does not convert are an error, not skipped.
    static Map Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (lua_type(L, idx) != LUA_TTABLE) ThrowType(L, idx, "table");
        idx = lua_absindex(L, idx);
        Map out;
        ReadEntries<K, V>(L, idx, out);
        return out;
    }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Stack<std::map<K, V, C, A>> : detail::MapStack<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Stack<std::unordered_map<K, V, H, E, A>> : detail::MapStack<std::unordered_map<K, V, H, E, A>> {};

template <class K, class V>
struct Stack<OrderedMap<K, V>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const OrderedMap<K, V>& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        int t = lua_gettop(L);
        lua_createtable(L, static_cast<int>(m.size()), 0);
        lua_Integer i = 1;
        for (const auto& [k, v] : m) {
            lua::Push(L, k);
            lua_pushvalue(L, -1);
            lua_rawseti(L, t + 1, i++);
            lua::Push(L, v);
            lua_rawset(L, t);
        }
        detail::SetOrderedPairs(L, t, t + 1);
        lua_pop(L, 1);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    // Keys in pairs() order: the recorded order for tables pushed from the host, else Lua's own order.
    static OrderedMap<K, V> Read(lua_State* L, int idx);
};

template <>
struct Stack<LuaRef> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
    static bool Is(lua_State*, int) { return true; }
    static LuaRef Read(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
};

template <>
struct Stack<LuaTable> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
    static LuaTable Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowType(L, idx, "table");
        return LuaTable::FromStack(L, idx);
    }
};

template <>
struct Stack<LuaFunction> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const LuaFunction& v);
    static bool Is(lua_State* L, int idx);
    static LuaFunction Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        if (!Is(L, idx)) detail::ThrowType(L, idx, "function");
        return LuaFunction::FromStack(L, idx);
    }
};

namespace detail {
// A host callable pushed to Lua as a function: reads its arguments from index 1, pushes its results and
// returns their number; it may throw like a bound call (turned into a Lua error once it has unwound).
using HostCallable = std::function<int(lua_State*)>;
void PushHostCallable(lua_State* L, HostCallable fn);

// The target of a std::function read from a Lua function, so that pushing it back gives that function.
template <class R, class... A>
struct LuaCallback {
    LuaFunction fn;
    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>) {
            fn.Post(args...);
        } else {
            if (!CheckMainThread("a Lua callback with a result")) return R{};
            auto r = fn.template Call<R>(args...);
            return r ? *r : R{};
        }
    }
};
}  // namespace detail

// A Lua function where the host expects a std::function: called on the main thread at once, posted to it
// from any other thread (results are then not available: a non-void callback gives R{} off the main thread).
// Pushed back, a callback read from Lua is its own Lua function; one made by the host becomes a Lua function
// that calls it (nil for an empty one).
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    static constexpr bool kValue = true;
    static bool Is(lua_State* L, int idx) { return Stack<LuaFunction>::Is(L, idx); }
    static std::function<R(A...)> Read(lua_State* L, int idx) {
        LuaFunction fn = Stack<LuaFunction>::Read(L, idx);
        if (!fn) return {};
        return detail::LuaCallback<R, A...>{std::move(fn)};
    }
    static void Push(lua_State* L, const std::function<R(A...)>& f) {
        if (!f) {
            lua_pushnil(L);
            return;
        }
        if (const auto* cb = f.template target<detail::LuaCallback<R, A...>>()) {
            Stack<LuaFunction>::Push(L, cb->fn);
            return;
        }
        detail::PushHostCallable(L, [f](lua_State* S) { return CallWithStack(S, f, std::index_sequence_for<A...>{}); });
    }

private:
    template <std::size_t... I>
    static int CallWithStack(lua_State* L, const std::function<R(A...)>& f, std::index_sequence<I...>) {
        // Braced initialisation reads the arguments left to right.
        std::tuple<std::remove_cvref_t<A>...> args{lua::Read<std::remove_cvref_t<A>>(L, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            std::apply(f, args);
            return 0;
        } else {
            lua::Push(L, std::apply(f, args));
            return 1;
        }
    }
};

// ---- Host objects.

namespace detail {

template <class T>
const TypeInfo* DynamicTypeOf(T* p, void** io) {
    const TypeInfo* type = &TypeOf<T>();
    if constexpr (std::is_polymorphic_v<T>) {
        TypeInfo* dyn = FindDynamicType(std::type_index(typeid(*p)));
        if (dyn && dyn != type && dyn->IsA(type)) {
            // Cast down along the registered chain: collect it from the dynamic type up to T.
            std::vector<const TypeInfo*> chain;
            for (const TypeInfo* t = dyn; t && t != type; t = t->base) chain.push_back(t);
            void* q = *io;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) q = (*it)->fromBase(q);
            *io = q;
            return dyn;
        }
    }
    return type;
}

template <class T>
void PushHostPointer(lua_State* L, T* p, std::shared_ptr<void> owner) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
        return;
    }
    std::shared_ptr<engine::detail::Life> life;
    if constexpr (std::is_base_of_v<engine::Object, U>) {
        life = p->life();
        if (!life->alive) {
            lua_pushnil(L);
            return;
        }
    }
    void* io = const_cast<U*>(p);
    const TypeInfo* type = DynamicTypeOf<U>(const_cast<U*>(p), &io);
    PushBox(L, type, io, std::move(owner), std::move(life));
}

}  // namespace detail

// Pushes a host object that lives at least as long as Lua can reach it (statics, engine objects, which
// read as destroyed once gone). Owned copies go through std::shared_ptr.
template <class T>
void PushBorrowed(lua_State* L, T* p) {
    detail::PushHostPointer(L, p, nullptr);
}

template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, T* p) { detail::PushHostPointer(L, p, nullptr); }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return true;
        detail::Box* b = detail::ToBox(L, idx);
        return b && b->type->IsA(&detail::TypeOf<std::remove_cv_t<T>>());
    }
    // Null for nil and for a destroyed object; a value of another kind is an error.
    static T* Read(lua_State* L, int idx) {
        return static_cast<T*>(detail::ToHost(L, idx, &detail::TypeOf<std::remove_cv_t<T>>()));
    }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const std::shared_ptr<T>& p) { detail::PushHostPointer(L, p.get(), p); }
    static bool Is(lua_State* L, int idx) { return Stack<T*>::Is(L, idx); }
    // Shares ownership when Lua owns the object; a borrowed object is not owned and gives an error.
    static std::shared_ptr<T> Read(lua_State* L, int idx) {
        T* p = Stack<T*>::Read(L, idx);
        if (!p) return nullptr;
        detail::Box* b = detail::ToBox(L, idx);
        if (!b->owner) throw LuaArgError("a " + b->type->name + " held by the host cannot be shared here");
        return std::shared_ptr<T>(b->owner, p);
    }
};

template <class T>
struct Stack<engine::Ref<T>> {
    static constexpr bool kValue = true;
    static void Push(lua_State* L, const engine::Ref<T>& r) { detail::PushHostPointer(L, r.get(), nullptr); }
    static bool Is(lua_State* L, int idx) { return Stack<T*>::Is(L, idx); }
    static engine::Ref<T> Read(lua_State* L, int idx) { return engine::Ref<T>(Stack<T*>::Read(L, idx)); }
};

// A host object by value: Lua gets its own copy.
template <class T>
struct HostValueStack {
    static void Push(lua_State* L, const T& v) {
        auto p = std::make_shared<T>(v);
        detail::PushHostPointer(L, p.get(), p);
    }
    static bool Is(lua_State* L, int idx) {
        detail::Box* b = detail::ToBox(L, idx);
        return b && b->type->IsA(&detail::TypeOf<T>());
    }
    static T& ReadRef(lua_State* L, int idx) {
        bool destroyed = false;
        T* p = static_cast<T*>(detail::ToHost(L, idx, &detail::TypeOf<T>(), &destroyed));
        if (!p) {
            if (destroyed) throw LuaArgError("the " + detail::TypeOf<T>().name + " object has been destroyed");
            detail::ThrowType(L, idx, detail::TypeOf<T>().name.c_str());
        }
        return *p;
    }
};

template <class T>
void Push(lua_State* L, const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_array_v<T>) {
        lua_pushstring(L, value);
    } else if constexpr (kIsHostObject<D>) {
        HostValueStack<D>::Push(L, value);
    } else {
        Stack<D>::Push(L, value);
    }
}

template <class T>
T Read(lua_State* L, int idx) {
    using D = std::decay_t<T>;
    if constexpr (kIsHostObject<D>) {
        return HostValueStack<D>::ReadRef(L, idx);
    } else {
        return Stack<D>::Read(L, idx);
    }
}

template <class T>
bool Is(lua_State* L, int idx) {
    using D = std::decay_t<T>;
    if constexpr (kIsHostObject<D>) return HostValueStack<D>::Is(L, idx);
    else return Stack<D>::Is(L, idx);
}

// Reads without throwing: none when the value does not convert.
template <class T>
std::optional<T> TryRead(lua_State* L, int idx) {
    try {
        return Read<T>(L, idx);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True for nil and for a host object that has been destroyed ("nil-like").
bool IsNullLike(lua_State* L, int idx);

template <class K, class V>
OrderedMap<K, V> Stack<OrderedMap<K, V>>::Read(lua_State* L, int idx) {
    OrderedMap<K, V> out;
    if (lua_isnoneornil(L, idx)) return out;
    if (lua_type(L, idx) != LUA_TTABLE) detail::ThrowType(L, idx, "table");
    idx = lua_absindex(L, idx);
    detail::ReadEntries<K, V>(L, idx, out);
    // Tables pushed by the host keep their recorded order.
    if (lua_getmetatable(L, idx)) {
        lua_pushliteral(L, "__bingo_order");
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TTABLE) {
            OrderedMap<K, V> ordered;
            auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, -1, i);
                auto k = TryRead<K>(L, -1);
                lua_pop(L, 1);
                if (k) {
                    if (const V* v = out.Find(*k)) ordered[*k] = *v;
                }
            }
            for (const auto& [k, v] : out)
                if (!ordered.Contains(k)) ordered[k] = v;
            out = std::move(ordered);
        }
        lua_pop(L, 2);
    }
    return out;
}

// ---- Handles: typed parts that need the stack layer.

template <class T, class K>
std::optional<T> LuaTable::Get(const K& key) const {
    if (!valid() || !CheckMainThread("LuaTable::Get")) return std::nullopt;
    lua_State* L = ref_.state();
    ref_.Push(L);
    lua::Push(L, key);
    lua_rawget(L, -2);
    std::optional<T> out;
    if (!lua_isnil(L, -1)) out = TryRead<T>(L, -1);
    lua_pop(L, 2);
    return out;
}

template <class K, class V>
bool LuaTable::Set(const K& key, const V& value) const {
    if (!valid() || !CheckMainThread("LuaTable::Set")) return false;
    lua_State* L = ref_.state();
    ref_.Push(L);
    lua::Push(L, key);
    lua::Push(L, value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return true;
}

namespace detail {
// Pushes t[key] read through metamethods; false (nothing pushed) on a Lua error, which is logged.
bool GetFieldProtected(lua_State* L, const LuaRef& table, const std::string& key);

// The bound class a script names at idx: a text, or a class table whose metatable gives a text __name
// ("" when it gives none). None for any other value, nil included. The stack is left as found.
inline std::optional<std::string> ClassNameAt(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING) return Read<std::string>(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return std::nullopt;
    lua_pushliteral(L, "__name");
    lua_rawget(L, -2);
    std::string name;
    if (lua_type(L, -1) == LUA_TSTRING) name = Read<std::string>(L, -1);
    lua_pop(L, 2);
    return name;
}
}  // namespace detail

template <class T>
std::optional<T> LuaTable::GetField(const std::string& key) const {
    if (!valid() || !CheckMainThread("LuaTable::GetField")) return std::nullopt;
    lua_State* L = ref_.state();
    if (!detail::GetFieldProtected(L, ref_, key)) return std::nullopt;
    std::optional<T> out;
    if (!lua_isnil(L, -1)) out = TryRead<T>(L, -1);
    lua_pop(L, 1);
    return out;
}

template <class R, class... A>
auto LuaFunction::Call(const A&... args) const {
    auto fail = [] {
        if constexpr (std::is_void_v<R>) return false;
        else return std::optional<R>{};
    };
    if (!valid()) return fail();
    if (!CheckMainThread("a call into Lua")) return fail();
    lua_State* L = fn_.state();
    detail::CoreOf(L)->DrainPending();
    int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4)) return fail();
    // The message handler goes first, so that nothing has to be moved under the function.
    lua_pushcfunction(L, detail::TracebackHandler);
    fn_.Push(L);
    int nargs = static_cast<int>(sizeof...(A));
    if (self_) {
        self_.Push(L);
        ++nargs;
    }
    (lua::Push(L, args), ...);
    if (lua_pcall(L, nargs, std::is_void_v<R> ? 0 : 1, top + 1) != LUA_OK) {
        fn_.Push(L);
        std::string where = "callback " + detail::FunctionSource(L, -1);
        lua_pop(L, 1);
        detail::LogCallError(L, where);
        lua_settop(L, top);
        return fail();
    }
    if constexpr (std::is_void_v<R>) {
        lua_settop(L, top);
        return true;
    } else {
        std::optional<R> out = TryRead<R>(L, -1);
        lua_settop(L, top);
        return out;
    }
}

template <class... A>
void LuaFunction::CallOrThrow(const A&... args) const {
    if (!valid() || !CheckMainThread("a call into Lua")) return;
    lua_State* L = fn_.state();
    detail::CoreOf(L)->DrainPending();
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4)) throw LuaCallError("Lua stack overflow");
    lua_pushcfunction(L, detail::TracebackHandler);
    fn_.Push(L);
    int nargs = static_cast<int>(sizeof...(A));
    if (self_) {
        self_.Push(L);
        ++nargs;
    }
    (lua::Push(L, args), ...);
    if (lua_pcall(L, nargs, 0, top + 1) != LUA_OK) {
        const char* text = lua_tostring(L, -1);
        std::string message = text ? text : "(error object is not a string)";
        lua_settop(L, top);
        throw LuaCallError(message);
    }
    lua_settop(L, top);
}

namespace detail {
void PostToMainThread(std::function<void()> fn);
}

template <class... A>
void LuaFunction::Post(A... args) const {
    if (engine::MainThread::IsMainThread()) {
        (void)Call<void>(args...);
        return;
    }
    LuaFunction self = *this;
    detail::PostToMainThread([self, args...] { (void)self.Call<void>(args...); });
}

}  // namespace bingo::lua

// Registration of host types for the scripts: methods, fields and static members by their exact names,
// and the call boundary that turns a C++ exception into a Lua error. Each subsystem binds its own classes
// next to them:
//
//   BINGO_LUA_BINDING(Package) {
//       bingo::lua::Class<Package>("Package")
//           .Method("ReadInt", &Package::ReadInt)
//           .Field("msgid", &Package::msgid)
//           .StaticFunction("GetPackageFlag", &Package::GetPackageFlag);
//   }
//
// A named class is reachable from every script as the global of that name (resolved on first use). An
// instance pushed to Lua gets its type's metatable: methods are called with ':', fields read and written
// with '.', a number key goes to the type's Indexer when it has one, unknown keys read as nil and writing
// one is an error. Registration runs at static
// initialisation, before any interpreter makes its metatables. A registration in a static library is linked
// only with its object file: put it in a .cpp that the program already links (the class's own file), or in
// src/lua, which is linked whole.
#pragma once

#include "lua/LuaStack.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace bingo::lua {

namespace detail {

// One bound callable. Call reads its arguments from the Lua stack, pushes its results and returns their
// number; it may throw (LuaArgError or any std::exception).
struct Invoker {
    virtual ~Invoker() = default;
    virtual int Call(lua_State* L) = 0;
    std::string name;
};

// Runs an invoker inside the call boundary: an exception becomes a Lua error raised after the C++ frames
// are gone.
int RunInvoker(lua_State* L, Invoker* inv);
// Pushes a C closure that runs the invoker (the invoker must outlive the interpreter: registry-owned).
void PushInvoker(lua_State* L, Invoker* inv);

void RegisterNamedType(const std::string& name, TypeInfo* info);
void UnregisterNamedType(const std::string& name);
TypeInfo* FindNamedType(const std::string& name);
// Pushes the class table of a named type (static members, constructor) for this interpreter.
void PushClassTable(lua_State* L, TypeInfo* info);

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Ret = R;
    using Args = std::tuple<A...>;
    using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

template <class A>
inline constexpr bool kIsHostRef =
    std::is_reference_v<A> && kIsHostObject<std::remove_cvref_t<A>>;

// What an argument is held as while the call runs.
template <class A>
using ArgHolder = std::conditional_t<kIsHostRef<A>, std::reference_wrapper<std::remove_reference_t<A>>,
                                     std::remove_cvref_t<A>>;

template <class A>
ArgHolder<A> ReadArg(lua_State* L, int idx, const std::string& fn, int argNo) {
    try {
        if constexpr (kIsHostRef<A>) {
            return std::ref(HostValueStack<std::remove_cvref_t<A>>::ReadRef(L, idx));
        } else {
            return lua::Read<std::remove_cvref_t<A>>(L, idx);
        }
    } catch (const LuaArgError& e) {
        throw LuaArgError("bad argument #" + std::to_string(argNo) + " to '" + fn + "' (" + e.what() + ")");
    }
}

template <class Tuple, std::size_t... I>
auto ReadArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, [[maybe_unused]] const std::string& fn,
              std::index_sequence<I...>) {
    // Braced initialisation keeps the reads in argument order.
    return std::tuple<ArgHolder<std::tuple_element_t<I, Tuple>>...>{
        ReadArg<std::tuple_element_t<I, Tuple>>(L, first + static_cast<int>(I), fn, static_cast<int>(I) + 1)...};
}

template <class R>
int PushResult(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && kIsHostObject<D>) {
        PushBorrowed(L, &r);
        return 1;
    } else {
        lua::Push(L, r);
        return 1;
    }
}

template <class Self>
Self& ReadSelf(lua_State* L, const std::string& fn) {
    bool destroyed = false;
    Self* p = static_cast<Self*>(ToHost(L, 1, &TypeOf<Self>(), &destroyed));
    if (!p) {
        if (destroyed) throw LuaArgError("'" + fn + "' called on a destroyed " + TypeOf<Self>().name);
        throw LuaArgError("'" + fn + "' needs a " + TypeOf<Self>().name + " as self (call it with ':'), got " +
                          TypeNameAt(L, 1));
    }
    return *p;
}

template <class F, class Args, class Ret>
int InvokeWith(lua_State* L, F& f, int first, const std::string& name) {
    auto args = ReadArgs<Args>(L, first, name, std::make_index_sequence<std::tuple_size_v<Args>>{});
    if constexpr (std::is_void_v<Ret>) {
        std::apply(f, args);
        return 0;
    } else {
        return PushResult<Ret>(L, std::apply(f, args));
    }
}

// A static function or free callable: arguments from index 1.
template <class F>
struct StaticInvoker : Invoker {
    explicit StaticInvoker(F fn) : f(std::move(fn)) {}
    F f;
    int Call(lua_State* L) override {
        using S = Signature<std::decay_t<F>>;
        return InvokeWith<F, typename S::Args, typename S::Ret>(L, f, 1, name);
    }
};

template <class T, class M>
struct MemberFnInvoker : Invoker {
    explicit MemberFnInvoker(M m) : mp(m) {}
    M mp;
    int Call(lua_State* L) override {
        using S = Signature<M>;
        T& self = ReadSelf<T>(L, name);
        auto call = [&](auto&&... a) -> decltype(auto) {
            return (static_cast<typename S::Class&>(self).*mp)(std::forward<decltype(a)>(a)...);
        };
        return InvokeWith<decltype(call), typename S::Args, typename S::Ret>(L, call, 2, name);
    }
};

template <class Tuple>
struct TupleTail;
template <class H, class... R>
struct TupleTail<std::tuple<H, R...>> {
    using type = std::tuple<R...>;
};

// A callable taking the object first (T&, const T& or T*).
template <class T, class F>
struct SelfCallableInvoker : Invoker {
    explicit SelfCallableInvoker(F fn) : f(std::move(fn)) {}
    F f;
    int Call(lua_State* L) override {
        using S = Signature<std::decay_t<F>>;
        using First = std::tuple_element_t<0, typename S::Args>;
        T& self = ReadSelf<T>(L, name);
        auto call = [&](auto&&... a) -> decltype(auto) {
            if constexpr (std::is_pointer_v<First>) return f(&self, std::forward<decltype(a)>(a)...);
            else return f(self, std::forward<decltype(a)>(a)...);
        };
        return InvokeWith<decltype(call), typename TupleTail<typename S::Args>::type, typename S::Ret>(L, call, 2,
                                                                                                     name);
    }
};

// Field read: the value, or a host-object member as a reference sharing its owner's lifetime.
template <class T, class M>
struct FieldGetter : Invoker {
    explicit FieldGetter(M T::*m) : mp(m) {}
    M T::*mp;
    int Call(lua_State* L) override {
        T& self = ReadSelf<T>(L, name);
        if constexpr (kIsHostObject<M>) {
            Box* b = ToBox(L, 1);
            PushBox(L, &TypeOf<M>(), &(self.*mp), b->owner, b->life);
        } else {
            lua::Push(L, self.*mp);
        }
        return 1;
    }
};

template <class T, class M>
struct FieldSetter : Invoker {
    explicit FieldSetter(M T::*m) : mp(m) {}
    M T::*mp;
    int Call(lua_State* L) override {
        T& self = ReadSelf<T>(L, name);
        try {
            self.*mp = lua::Read<M>(L, 3);
        } catch (const LuaArgError& e) {
            throw LuaArgError("bad value for field '" + name + "' (" + e.what() + ")");
        }
        return 0;
    }
};

template <class V>
struct StaticVarGetter : Invoker {
    explicit StaticVarGetter(V* v) : var(v) {}
    V* var;
    int Call(lua_State* L) override {
        if constexpr (kIsHostObject<V>) PushBorrowed(L, var);
        else lua::Push(L, *var);
        return 1;
    }
};

template <class V>
struct StaticVarSetter : Invoker {
    explicit StaticVarSetter(V* v) : var(v) {}
    V* var;
    int Call(lua_State* L) override {
        try {
            *var = lua::Read<V>(L, 3);
        } catch (const LuaArgError& e) {
            throw LuaArgError("bad value for field '" + name + "' (" + e.what() + ")");
        }
        return 0;
    }
};

// A setter callable (value) or (object, value) reading the value at index 3, as __newindex passes it.
template <class F, bool kWithSelf, class T>
struct SetterInvoker : Invoker {
    explicit SetterInvoker(F fn) : f(std::move(fn)) {}
    F f;
    int Call(lua_State* L) override {
        using S = Signature<std::decay_t<F>>;
        using V = std::remove_cvref_t<std::tuple_element_t<kWithSelf ? 1 : 0, typename S::Args>>;
        V v;
        try {
            v = lua::Read<V>(L, 3);
        } catch (const LuaArgError& e) {
            throw LuaArgError("bad value for field '" + name + "' (" + e.what() + ")");
        }
        if constexpr (kWithSelf) {
            T& self = ReadSelf<T>(L, name);
            f(self, std::move(v));
        } else {
            f(std::move(v));
        }
        return 0;
    }
};

// A callable that reads the Lua stack itself (self at 1 for methods); for overloads chosen by the
// arguments' count and kinds. It may throw like any invoker.
struct RawInvoker : Invoker {
    explicit RawInvoker(std::function<int(lua_State*)> fn) : f(std::move(fn)) {}
    std::function<int(lua_State*)> f;
    int Call(lua_State* L) override { return f(L); }
};

template <class T, class... A>
struct ConstructorInvoker : Invoker {
    int Call(lua_State* L) override {
        // __call passes the class table first.
        auto make = [](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); };
        auto args = ReadArgs<std::tuple<A...>>(L, 2, name, std::index_sequence_for<A...>{});
        std::shared_ptr<T> p = std::apply(make, args);
        lua::Push(L, p);
        return 1;
    }
};

// Several constructors of one type, chosen by the number of arguments given: the one taking exactly that
// many, else the one taking the most (its missing trailing arguments read as nil).
struct OverloadedConstructorInvoker : Invoker {
    std::vector<std::pair<std::size_t, std::unique_ptr<Invoker>>> overloads;
    int Call(lua_State* L) override {
        const auto given = static_cast<std::size_t>(std::max(0, lua_gettop(L) - 1));  // after the class table
        Invoker* longest = nullptr;
        std::size_t most = 0;
        for (auto& [arity, inv] : overloads) {
            if (arity == given) return inv->Call(L);
            if (!longest || arity > most) {
                longest = inv.get();
                most = arity;
            }
        }
        return longest->Call(L);
    }
};

template <class T, class Sig>
struct ConstructorOf;
template <class T, class... A>
struct ConstructorOf<T, void(A...)> {
    static constexpr std::size_t arity = sizeof...(A);
    using Invoker = ConstructorInvoker<T, A...>;
};

}  // namespace detail

// Builder of one host type's binding; see the top of this file.
template <class T>
class Class {
public:
    explicit Class(const std::string& name) : info_(detail::TypeOf<T>()) {
        info_.name = name;
        detail::RegisterNamedType(name, &info_);
        if constexpr (std::is_polymorphic_v<T>) detail::RegisterDynamicType(std::type_index(typeid(T)), &info_);
    }

    // The class keeps its name in messages but is no global: the scripts reach it only through objects,
    // where the global of that name is one of its objects set by the host.
    Class& NoGlobal() {
        detail::UnregisterNamedType(info_.name);
        return *this;
    }

    // Members of B become reachable on T; a B* or B& parameter accepts a T.
    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = &detail::TypeOf<B>();
        info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        info_.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<B*>(p)); };
        return *this;
    }

    // A member function, or a callable whose first parameter is T&, const T& or T*.
    template <class F>
    Class& Method(const std::string& name, F f) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            return Add(info_.methods, name, new detail::MemberFnInvoker<T, F>(f));
        } else {
            return Add(info_.methods, name, new detail::SelfCallableInvoker<T, F>(std::move(f)));
        }
    }

    // A method that reads its arguments from the stack itself (self at 1, arguments from 2) and returns
    // the number of results it pushed: overloads by argument count and kinds.
    Class& RawMethod(const std::string& name, std::function<int(lua_State*)> f) {
        return Add(info_.methods, name, new detail::RawInvoker(std::move(f)));
    }

    // obj[i] with a number i: getter (T&, int) -> V; setter (T&, int, V).
    template <class G, class S>
    Class& Indexer(G getter, S setter) {
        Add(info_.getters, "[]", new detail::SelfCallableInvoker<T, G>(std::move(getter)));
        return Add(info_.setters, "[]", new detail::SelfCallableInvoker<T, S>(std::move(setter)));
    }

    // A data member, readable and (unless const) writable.
    template <class M>
    Class& Field(const std::string& name, M T::*member) {
        Add(info_.getters, name, new detail::FieldGetter<T, M>(member));
        if constexpr (!std::is_const_v<M>) Add(info_.setters, name, new detail::FieldSetter<T, M>(member));
        return *this;
    }
    // A data member that T inherits.
    template <class M, class B>
        requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
    Class& Field(const std::string& name, M B::*member) {
        return Field(name, static_cast<M T::*>(member));
    }
    template <class M>
    Class& ReadOnlyField(const std::string& name, M T::*member) {
        return Add(info_.getters, name, new detail::FieldGetter<T, M>(member));
    }

    // getter: (const T&) -> V; setter: (T&, V).
    template <class G>
    Class& Property(const std::string& name, G getter) {
        return Add(info_.getters, name, new detail::SelfCallableInvoker<T, G>(std::move(getter)));
    }
    template <class G, class S>
    Class& Property(const std::string& name, G getter, S setter) {
        Property(name, std::move(getter));
        return Add(info_.setters, name, new detail::SetterInvoker<S, true, T>(std::move(setter)));
    }

    template <class F>
    Class& StaticFunction(const std::string& name, F f) {
        return Add(info_.staticMethods, name, new detail::StaticInvoker<F>(std::move(f)));
    }
    template <class V>
    Class& StaticField(const std::string& name, V* var) {
        Add(info_.staticGetters, name, new detail::StaticVarGetter<V>(var));
        if constexpr (!std::is_const_v<V>) Add(info_.staticSetters, name, new detail::StaticVarSetter<V>(var));
        return *this;
    }
    // getter: () -> V; setter: (V).
    template <class G>
    Class& StaticProperty(const std::string& name, G getter) {
        return Add(info_.staticGetters, name, new detail::StaticInvoker<G>(std::move(getter)));
    }
    template <class G, class S>
    Class& StaticProperty(const std::string& name, G getter, S setter) {
        StaticProperty(name, std::move(getter));
        return Add(info_.staticSetters, name, new detail::SetterInvoker<S, false, T>(std::move(setter)));
    }

    // A static member that scripts can only write (reading it gives nil); setter: (V).
    template <class S>
    Class& StaticWriteOnly(const std::string& name, S setter) {
        return Add(info_.staticSetters, name, new detail::SetterInvoker<S, false, T>(std::move(setter)));
    }

    // Constructors by signature, e.g. Constructors<void(int), void(int, std::string)>(): a call picks the
    // one taking as many arguments as it gives (see OverloadedConstructorInvoker).
    template <class... Sigs>
    Class& Constructors() {
        auto* inv = new detail::OverloadedConstructorInvoker();
        inv->name = info_.name;
        (inv->overloads.emplace_back(detail::ConstructorOf<T, Sigs>::arity,
                                     std::make_unique<typename detail::ConstructorOf<T, Sigs>::Invoker>()),
         ...);
        for (auto& [arity, overload] : inv->overloads) overload->name = info_.name;
        info_.owned.emplace_back(inv);
        info_.constructor = inv;
        return *this;
    }

    // Calling the class table, Name(args...), makes a new object owned by Lua.
    template <class... A>
    Class& Constructor() {
        auto* inv = new detail::ConstructorInvoker<T, A...>();
        inv->name = info_.name;
        info_.owned.emplace_back(inv);
        info_.constructor = inv;
        return *this;
    }

private:
    Class& Add(std::map<std::string, detail::Invoker*>& table, const std::string& name, detail::Invoker* inv) {
        inv->name = name;
        info_.owned.emplace_back(inv);
        table[name] = inv;
        return *this;
    }
    detail::TypeInfo& info_;
};

}  // namespace bingo::lua

#define BINGO_LUA_BINDING_CAT2(a, b) a##b
#define BINGO_LUA_BINDING_CAT(a, b) BINGO_LUA_BINDING_CAT2(a, b)
// Defines a function that registers bindings, run once at static initialisation.
#define BINGO_LUA_BINDING(id)                                                                          \
    static void BINGO_LUA_BINDING_CAT(BingoLuaBind_, id)();                                            \
    [[maybe_unused]] static const bool BINGO_LUA_BINDING_CAT(bingoLuaBound_, id) =                     \
        (BINGO_LUA_BINDING_CAT(BingoLuaBind_, id)(), true);                                            \
    static void BINGO_LUA_BINDING_CAT(BingoLuaBind_, id)()

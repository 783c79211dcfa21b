// How the tables' values travel to the scripts: the readers' insertion-ordered maps become Lua tables whose
// pairs() walks them in table order (lua::OrderedMap), through lists and optionals at any depth; every other
// type goes as it stands. RecordFields binds a record's members one line a member in that form.
#pragma once

#include "config/OrderedMap.h"
#include "lua/LuaClass.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bingo::bind {

template <class T>
struct ScriptForm {
    using Type = T;
    static Type To(const T& v) { return v; }
    static T From(Type v) { return v; }
};

template <class K, class V>
struct ScriptForm<OrderedMap<K, V>> {
    using Type = lua::OrderedMap<K, typename ScriptForm<V>::Type>;
    static Type To(const OrderedMap<K, V>& m) {
        Type out;
        for (const auto& [k, v] : m) out[k] = ScriptForm<V>::To(v);
        return out;
    }
    static OrderedMap<K, V> From(const Type& m) {
        OrderedMap<K, V> out;
        for (const auto& [k, v] : m) out.InsertOrAssign(k, ScriptForm<V>::From(v));
        return out;
    }
};

template <class T>
struct ScriptForm<std::vector<T>> {
    using Type = std::vector<typename ScriptForm<T>::Type>;
    static Type To(const std::vector<T>& list) {
        Type out;
        out.reserve(list.size());
        for (const auto& v : list) out.push_back(ScriptForm<T>::To(v));
        return out;
    }
    static std::vector<T> From(const Type& list) {
        std::vector<T> out;
        out.reserve(list.size());
        for (const auto& v : list) out.push_back(ScriptForm<T>::From(v));
        return out;
    }
};

template <class T>
struct ScriptForm<std::optional<T>> {
    using Type = std::optional<typename ScriptForm<T>::Type>;
    static Type To(const std::optional<T>& v) { return v ? Type(ScriptForm<T>::To(*v)) : std::nullopt; }
    static std::optional<T> From(const Type& v) {
        return v ? std::optional<T>(ScriptForm<T>::From(*v)) : std::nullopt;
    }
};

// True when the scripts see T in another form than the host keeps it.
template <class T>
inline constexpr bool kConverted = !std::is_same_v<typename ScriptForm<T>::Type, T>;

template <class T>
typename ScriptForm<T>::Type ToScripts(const T& v) {
    return ScriptForm<T>::To(v);
}

// The members of a record for the scripts, readable and writable: a member the scripts take as it stands is
// a plain field (host objects in it are reached in place); a converted one reads as a copy in script form
// and is assigned whole.
template <class T>
class RecordFields {
public:
    explicit RecordFields(const std::string& name) : class_(name) {}

    template <class M>
    RecordFields& Field(const std::string& name, M T::*member) {
        if constexpr (kConverted<M>) {
            class_.Property(
                name, [member](const T& record) { return ScriptForm<M>::To(record.*member); },
                [member](T& record, typename ScriptForm<M>::Type v) { record.*member = ScriptForm<M>::From(std::move(v)); });
        } else {
            class_.Field(name, member);
        }
        return *this;
    }

    lua::Class<T>& Class() { return class_; }

private:
    lua::Class<T> class_;
};

// A static map or list for the scripts: reading gives a copy in script form (rows held by shared pointer
// stay the reader's own rows); the scripts cannot replace it.
template <class T, class V>
lua::Class<T>& StaticTable(lua::Class<T>& c, const std::string& name, const V* var) {
    return c.StaticProperty(name, [var] { return ScriptForm<V>::To(*var); });
}

// A static map that the scripts fill: read as a copy, assigned whole.
template <class T, class V>
lua::Class<T>& ScriptFilledTable(lua::Class<T>& c, const std::string& name, V* var) {
    return c.StaticProperty(
        name, [var] { return ScriptForm<V>::To(*var); },
        [var](typename ScriptForm<V>::Type v) { *var = ScriptForm<V>::From(std::move(v)); });
}

}  // namespace bingo::bind

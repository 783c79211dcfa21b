// The registry of component types by name for view templates: how to add a component of a type to an
// object and how to set each of its fields from JSON. A component author registers a type next to the
// class, from its own .cpp file or from the one registration file of its folder, e.g.
//   engine::ComponentTypes::Define<Image>("Image", [](auto& t) {
//       t.template Field<float>("fillAmount", [](Image& c, float v) { c.SetFillAmount(v); });
//       t.template Field<std::shared_ptr<engine::Sprite>>("sprite", [](Image& c, auto s) { c.SetSprite(s); });
//       t.template Enum<Image::Type>("imageType", {{"Simple", Image::Type::Simple}, ...}, &Image::type);
//   });
// and a control's part by path: t.template Reference<Graphic>("targetGraphic", &Button::targetGraphic).
// "type" is the entry's component type, never a field name.
// The engine's own UI and media types are registered by RegisterUiTemplateTypes (engine/ui), which the
// registries call on first use, so that no static-library link order can drop them.
// A transform type (RectTransform) registers with DefineTransform and replaces the object's transform.
// Fields are set in the order the type declares them, whatever their order in the template.
// Main thread only.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// What field setters may use while a template is built: assets of the template's own bundle and the
// root of the tree being built.
struct TemplateContext {
    std::string templateName;
    std::function<AssetPtr(const std::string& name, const std::string& type)> loadAsset;
    GameObject* root = nullptr;
};

// The object at a template path, from the object from: "" or "." is from itself, "a/b" a descendant,
// ".." its parent, and a leading "/" starts at root ("/" alone is root). Never above root; null when
// there is no such object.
GameObject* FindTemplateObject(GameObject* from, GameObject* root, const std::string& path);

namespace detail {
// JSON to field values: bool, int, float, double, string, Vector2 ([x, y]), Vector3 ([x, y, z] or
// [x, y]), Color ([r, g, b] or [r, g, b, a], 0..1), and shared pointers to assets (the asset's name in
// the template's bundle). None when the value does not fit.
template <class V>
std::optional<V> FromJson(const nlohmann::json& v, const TemplateContext& ctx);
}  // namespace detail

class ComponentTypes {
public:
    using FieldSetter = std::function<bool(Component&, const nlohmann::json&, const TemplateContext&)>;
    // An operation that template-bound listeners call by name, with the listener's argument (its constant,
    // or the event's arguments as an array when it has none).
    using Operation = std::function<void(Component&, const nlohmann::json& argument)>;

    struct Type {
        std::string name;
        bool isTransform = false;
        std::function<Component*(GameObject&)> add;
        std::map<std::string, FieldSetter> fields;
        std::vector<std::string> fieldOrder;  // declaration order: the order fields are set in
        std::function<bool(const Component&)> is;   // whether a component is of this type (or derives from it)
        std::map<std::string, Operation> operations;
    };

    template <class T>
    class Fields {
    public:
        explicit Fields(Type& type) : type_(type) {}

        // A setter given the raw JSON value; false means the value does not fit (logged by the builder).
        Fields& Custom(const std::string& name,
                       std::function<bool(T&, const nlohmann::json&, const TemplateContext&)> set) {
            if (type_.fields.count(name) == 0) type_.fieldOrder.push_back(name);
            type_.fields[name] = [set](Component& c, const nlohmann::json& v, const TemplateContext& ctx) {
                return set(static_cast<T&>(c), v, ctx);
            };
            return *this;
        }
        template <class V>
        Fields& Field(const std::string& name, std::function<void(T&, V)> set) {
            return Custom(name, [set](T& c, const nlohmann::json& v, const TemplateContext& ctx) {
                auto value = detail::FromJson<V>(v, ctx);
                if (!value) return false;
                set(c, std::move(*value));
                return true;
            });
        }
        template <class V>
        Fields& Member(const std::string& name, V T::*member) {
            return Field<V>(name, [member](T& c, V v) { c.*member = std::move(v); });
        }

        // An enumeration by value name ("Filled"), or by its number when that is one of the names' values.
        template <class E>
        Fields& Enum(const std::string& name, std::initializer_list<std::pair<const char*, E>> names,
                     std::function<void(T&, E)> set) {
            std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
            return Custom(name, [table, set](T& c, const nlohmann::json& v, const TemplateContext&) {
                for (const auto& [text, value] : table) {
                    const bool byName = v.is_string() && v.get<std::string>() == text;
                    const bool byNumber = v.is_number_integer() &&
                                          v.get<long long>() == static_cast<long long>(value);
                    if (byName || byNumber) {
                        set(c, value);
                        return true;
                    }
                }
                return false;
            });
        }
        template <class E>
        Fields& Enum(const std::string& name, std::initializer_list<std::pair<const char*, E>> names, E T::*member) {
            return Enum<E>(name, names, [member](T& c, E v) { c.*member = v; });
        }

        // Another object of the same tree by template path (see FindTemplateObject, from the component's
        // own object): its component R, its transform when R is one, or the object itself for GameObject.
        // The whole tree stands before any field is set, so a path may point anywhere in it; null clears
        // the field; a path without such a component is a bad value.
        template <class R>
        Fields& Reference(const std::string& name, std::function<void(T&, R*)> set) {
            return Custom(name, [set](T& c, const nlohmann::json& v, const TemplateContext& ctx) {
                if (v.is_null()) {
                    set(c, nullptr);
                    return true;
                }
                if (!v.is_string()) return false;
                GameObject* target = FindTemplateObject(c.gameObject(), ctx.root, v.get<std::string>());
                if (target == nullptr) return false;
                R* found = nullptr;
                if constexpr (std::is_same_v<R, GameObject>) {
                    found = target;
                } else if constexpr (std::is_base_of_v<Transform, R>) {
                    found = dynamic_cast<R*>(target->transform());
                } else {
                    found = target->template GetComponent<R>();
                }
                if (found == nullptr) return false;
                set(c, found);
                return true;
            });
        }
        template <class R>
        Fields& Reference(const std::string& name, Ref<R> T::*member) {
            return Reference<R>(name, [member](T& c, R* r) { c.*member = r; });
        }

        // An operation for template-bound listeners (see PersistentCalls).
        Fields& Operation(const std::string& name, std::function<void(T&, const nlohmann::json&)> run) {
            type_.operations[name] = [run](Component& c, const nlohmann::json& argument) {
                run(static_cast<T&>(c), argument);
            };
            return *this;
        }

    private:
        Type& type_;
    };

    // Registers T under name; the first registration of a name wins (a second one logs a warning).
    // Returns true so that it can initialise a static.
    template <class T>
    static bool Define(const std::string& name, const std::function<void(Fields<T>&)>& describe) {
        Type type{name, false, [](GameObject& go) -> Component* { return go.AddComponent<T>(); }, {}, {},
                  [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, {}};
        Fields<T> fields(type);
        if (describe) describe(fields);
        return Register(std::move(type));
    }
    template <class T>
    static bool DefineTransform(const std::string& name, const std::function<void(Fields<T>&)>& describe) {
        Type type{name, true, [](GameObject& go) -> Component* { return go.ReplaceTransform<T>(); }, {}, {},
                  [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, {}};
        Fields<T> fields(type);
        if (describe) describe(fields);
        return Register(std::move(type));
    }

    static bool Register(Type type);
    static const Type* Find(const std::string& name);
};

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <class V>
std::optional<V> FromJson(const nlohmann::json& v, const TemplateContext& ctx) {
    if constexpr (std::is_same_v<V, bool>) {
        if (v.is_boolean()) return v.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (v.is_number_integer()) return static_cast<V>(v.get<long long>());
    } else if constexpr (std::is_floating_point_v<V>) {
        if (v.is_number()) return static_cast<V>(v.get<double>());
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (v.is_string()) return v.get<std::string>();
    } else if constexpr (std::is_same_v<V, Vector2>) {
        if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
            return Vector2{v[0].get<float>(), v[1].get<float>()};
    } else if constexpr (std::is_same_v<V, Vector3>) {
        if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
            for (const auto& e : v) {
                if (!e.is_number()) return std::nullopt;
            }
            return Vector3{v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.0f};
        }
    } else if constexpr (std::is_same_v<V, Color>) {
        if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            for (const auto& e : v) {
                if (!e.is_number()) return std::nullopt;
            }
            Color c;
            c.r = v[0].get<float>();
            c.g = v[1].get<float>();
            c.b = v[2].get<float>();
            c.a = v.size() == 4 ? v[3].get<float>() : 1.0f;
            return c;
        }
    } else if constexpr (IsSharedPtr<V>::value) {
        using A = typename IsSharedPtr<V>::element;
        if (v.is_null()) return V{};
        if (v.is_string() && ctx.loadAsset) {
            if (auto asset = std::dynamic_pointer_cast<A>(ctx.loadAsset(v.get<std::string>(), A::kAssetType)))
                return asset;
        }
    } else {
        static_assert(sizeof(V) == 0, "no JSON conversion for this field type");
    }
    return std::nullopt;
}

}  // namespace detail

}  // namespace engine

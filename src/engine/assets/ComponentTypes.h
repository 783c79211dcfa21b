// The registry of component types by name for view templates: how to add a component of a type to an
// object and how to set each of its fields from JSON. Every component author registers its own type from
// its own .cpp file, next to the class, e.g. in Image.cpp:
//   namespace {
//   const bool kRegistered = engine::ComponentTypes::Define<Image>("Image", [](auto& t) {
//       t.template Field<float>("fillAmount", [](Image& c, float v) { c.SetFillAmount(v); });
//       t.template Field<std::shared_ptr<engine::Sprite>>("sprite", [](Image& c, auto s) { c.SetSprite(s); });
//   });
//   }
// A transform type (RectTransform) registers with DefineTransform and replaces the object's transform.
// Main thread only.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace engine {

// What field setters may use while a template is built: assets of the template's own bundle.
struct TemplateContext {
    std::string templateName;
    std::function<AssetPtr(const std::string& name, const std::string& type)> loadAsset;
};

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

    struct Type {
        std::string name;
        bool isTransform = false;
        std::function<Component*(GameObject&)> add;
        std::map<std::string, FieldSetter> fields;
    };

    template <class T>
    class Fields {
    public:
        explicit Fields(Type& type) : type_(type) {}
        template <class V>
        Fields& Field(const std::string& name, std::function<void(T&, V)> set) {
            type_.fields[name] = [set, name](Component& c, const nlohmann::json& v, const TemplateContext& ctx) {
                auto value = detail::FromJson<V>(v, ctx);
                if (!value) return false;
                set(static_cast<T&>(c), std::move(*value));
                return true;
            };
            return *this;
        }
        template <class V>
        Fields& Member(const std::string& name, V T::*member) {
            return Field<V>(name, [member](T& c, V v) { c.*member = std::move(v); });
        }

    private:
        Type& type_;
    };

    // Registers T under name; the first registration of a name wins (a second one logs a warning).
    // Returns true so that it can initialise a static.
    template <class T>
    static bool Define(const std::string& name, const std::function<void(Fields<T>&)>& describe) {
        Type type{name, false, [](GameObject& go) -> Component* { return go.AddComponent<T>(); }, {}};
        Fields<T> fields(type);
        if (describe) describe(fields);
        return Register(std::move(type));
    }
    template <class T>
    static bool DefineTransform(const std::string& name, const std::function<void(Fields<T>&)>& describe) {
        Type type{name, true, [](GameObject& go) -> Component* { return go.ReplaceTransform<T>(); }, {}};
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

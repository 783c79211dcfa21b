// Script bindings of the engine types the scripts use most: the value types (vectors, rotations, colours,
// rectangles), scene objects, components and transforms, the UI components they touch, assets, time, the
// log and the application facts. GetComponent takes a type name or a bound class table and finds any
// component whose bound type is that one or derives from it.
#include "lua/LuaClass.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIEvent.h"
#include "bind/LuaCallHost.h"
#include "lua/LuaRoutine.h"

#include <typeindex>

namespace bingo {

namespace {

using engine::Color;
using engine::Component;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// The bound type a script names: a type name or a class table.
const lua::detail::TypeInfo* WantedType(const lua::LuaRef& type) {
    // A reference with no Lua state behind it has nothing to push, so this case is refused before
    // Push needs the state.
    lua_State* L = type.state();
    if (!L) throw lua::LuaArgError("GetComponent: a type name or a class expected, got nil");
    // The value is pushed, read at index -1 and popped again. The name is held in a std::string of
    // its own, so it stays valid after the pop, and the error below is thrown with the stack back
    // at its old height.
    type.Push(L);
    // A value that names no class becomes an empty string here, so it ends in the same error as an
    // empty name.
    const std::string name = lua::detail::ClassNameAt(L, -1).value_or(std::string());
    lua_pop(L, 1);
    if (name.empty()) throw lua::LuaArgError("GetComponent: a type name or a class expected");
    // The result goes back without a null check. IsOfType answers false for a null type, so a null
    // here makes GetComponent return null and GetComponents return an empty list, with no error
    // raised.
    return lua::detail::FindNamedType(name);
}

// Matches by the component's run-time type, not by an exact name. With a Button on the object and
// "Selectable" wanted, typeid gives Button, whose bound base is Selectable, so IsA succeeds. With
// "Toggle" wanted the same component fails.
bool IsOfType(const Component* c, const lua::detail::TypeInfo* wanted) {
    // The null tests must stay ahead of alive() and typeid(*c), which both dereference c. A
    // component that is no longer alive is not matched, even if its object still lists it.
    if (!wanted || !c || !c->alive()) return false;
    const lua::detail::TypeInfo* dyn = lua::detail::FindDynamicType(std::type_index(typeid(*c)));
    // If the lookup by C++ type finds no bound type, dyn is null and the component is passed over.
    return dyn && dyn->IsA(wanted);
}

// Returns the first match in the order of components(), so with several matches that order
// decides. A null object gives null, which lets the Component bindings pass gameObject() straight
// in.
Component* FindOn(const GameObject* go, const lua::detail::TypeInfo* wanted) {
    if (!go) return nullptr;
    // The list keeps ownership; the caller gets a plain pointer that does not keep the component
    // alive.
    for (const auto& c : go->components())
        if (IsOfType(c.get(), wanted)) return c.get();
    return nullptr;
}

// Same test as FindOn, but it collects all matches in component order. A null object, a null type
// or no match gives an empty vector, not an error.
std::vector<Component*> AllOn(const GameObject* go, const lua::detail::TypeInfo* wanted) {
    std::vector<Component*> out;
    if (!go) return out;
    for (const auto& c : go->components())
        if (IsOfType(c.get(), wanted)) out.push_back(c.get());
    return out;
}

// Depth-first search that tries the object itself, then each child's whole branch before the next
// child. If A has children B and C, B has a child D, and both D and C hold a match, the visit
// order A, B, D, C returns the one on D.
Component* FindInChildren(const GameObject* go, const lua::detail::TypeInfo* wanted, bool includeInactive) {
    // Without includeInactive an inactive object ends the search for its whole branch, not just
    // for its own components. This applies to the starting object too, so calling it on an
    // inactive object gives null even when that object holds the component.
    if (!go || (!includeInactive && !go->activeInHierarchy())) return nullptr;
    if (Component* c = FindOn(go, wanted)) return c;
    // The search does not change the hierarchy, so the child count is read once. A null child
    // would be caught by the check at the top of the nested call.
    for (int i = 0, n = go->childCount(); i < n; ++i)
        if (Component* c = FindInChildren(go->GetChild(i), wanted, includeInactive)) return c;
    return nullptr;
}

// Instantiate(original [, parent]): a scene object or a view template.
GameObject* InstantiateAny(const lua::LuaRef& original, Transform* parent) {
    // A reference without a state cannot be pushed, so it is rejected before the stack is touched.
    lua_State* L = original.state();
    if (!L) throw lua::LuaArgError("Instantiate: nothing to copy");
    original.Push(L);
    // TryRead yields an optional that can itself hold a null pointer, which is why the tests below
    // check both the optional and its content. The template is tried only if the value did not
    // read as a GameObject.
    auto go = lua::TryRead<GameObject*>(L, -1);
    auto tpl = go ? std::nullopt : lua::TryRead<std::shared_ptr<engine::ViewTemplate>>(L, -1);
    // Both reads look at index -1, so the pop has to come after them. The template is held by a
    // shared_ptr, which keeps it alive once its stack slot is gone.
    lua_pop(L, 1);
    if (go && *go) return engine::Instantiate(*go, parent);
    if (tpl && *tpl) return engine::Instantiate(*tpl, parent);
    // Reached for values of other types, and also for a null GameObject or a null template.
    throw lua::LuaArgError("Instantiate: a GameObject or a view template expected");
}

}  // namespace

// The static properties and the getters are lambdas with a deduced return type, so they return by
// value. A script that changes what Vector2.zero gave it changes its own copy, not a shared
// constant.
BINGO_LUA_BINDING(EngineValues) {
    // Arithmetic is offered as static functions that take const references and return a new value.
    // Vector2.Add of (1, 2) and (3, 4) gives (4, 6) and leaves both operands alone. Mul takes the
    // vector first and the number second.
    lua::Class<Vector2>("Vector2")
        .Constructor<float, float>()
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Property("magnitude", [](const Vector2& v) { return v.magnitude(); })
        .StaticProperty("zero", [] { return Vector2::zero(); })
        .StaticProperty("one", [] { return Vector2::one(); })
        .StaticFunction("Distance", [](const Vector2& a, const Vector2& b) { return Vector2::Distance(a, b); })
        .StaticFunction("Lerp", [](const Vector2& a, const Vector2& b, float t) { return Vector2::Lerp(a, b, t); })
        .StaticFunction("Add", [](const Vector2& a, const Vector2& b) { return a + b; })
        .StaticFunction("Sub", [](const Vector2& a, const Vector2& b) { return a - b; })
        .StaticFunction("Mul", [](const Vector2& a, float s) { return a * s; });

    // Argument order matters for Cross, since swapping the two vectors flips the sign of the
    // result; Dot gives the same number either way.
    lua::Class<Vector3>("Vector3")
        .Constructor<float, float, float>()
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Property("magnitude", [](const Vector3& v) { return v.magnitude(); })
        .StaticProperty("zero", [] { return Vector3::zero(); })
        .StaticProperty("one", [] { return Vector3::one(); })
        .StaticFunction("Distance", [](const Vector3& a, const Vector3& b) { return Vector3::Distance(a, b); })
        .StaticFunction("Lerp", [](const Vector3& a, const Vector3& b, float t) { return Vector3::Lerp(a, b, t); })
        .StaticFunction("Dot", [](const Vector3& a, const Vector3& b) { return Vector3::Dot(a, b); })
        .StaticFunction("Cross", [](const Vector3& a, const Vector3& b) { return Vector3::Cross(a, b); })
        .StaticFunction("Add", [](const Vector3& a, const Vector3& b) { return a + b; })
        .StaticFunction("Sub", [](const Vector3& a, const Vector3& b) { return a - b; })
        .StaticFunction("Mul", [](const Vector3& a, float s) { return a * s; });

    // The constructor takes the four raw components, not angles; a script that has three angles
    // goes through Euler. eulerAngles has no setter here, so changing an angle means building a
    // new quaternion. The components describe a pure rotation when their squares add up to 1.
    lua::Class<Quaternion>("Quaternion")
        .Constructor<float, float, float, float>()
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .Property("eulerAngles", [](const Quaternion& q) { return q.eulerAngles(); })
        .StaticProperty("identity", [] { return Quaternion::identity(); })
        .StaticFunction("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); });

    // The constructor signature has four floats, so alpha is passed along with the three colour
    // channels.
    lua::Class<Color>("Color")
        .Constructor<float, float, float, float>()
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticProperty("white", [] { return Color::white(); })
        .StaticProperty("black", [] { return Color::black(); })
        .StaticProperty("clear", [] { return Color::clear(); })
        .StaticProperty("red", [] { return Color::red(); })
        .StaticProperty("green", [] { return Color::green(); })
        .StaticProperty("blue", [] { return Color::blue(); })
        .StaticFunction("Lerp", [](const Color& a, const Color& b, float t) { return Color::Lerp(a, b, t); });

    lua::Class<engine::Rect>("Rect")
        .Constructor<float, float, float, float>()
        .Field("x", &engine::Rect::x)
        .Field("y", &engine::Rect::y)
        .Field("width", &engine::Rect::width)
        .Field("height", &engine::Rect::height)
        .Method("Contains", [](const engine::Rect& r, const Vector2& p) { return r.Contains(p); });

    // A std::function cannot be compared with another one, so a listener cannot be found again by
    // its function. The value AddListener returns is therefore handed on to the script instead of
    // being dropped.
    lua::Class<engine::UIEvent<>>("UIEvent")
        .Method("AddListener", [](engine::UIEvent<>& e, std::function<void()> fn) { return e.AddListener(std::move(fn)); })
        .Method("RemoveListener", &engine::UIEvent<>::RemoveListener)
        .Method("RemoveAllListeners", &engine::UIEvent<>::RemoveAllListeners)
        .Method("GetListenerCount", &engine::UIEvent<>::GetListenerCount)
        .Method("Invoke", [](const engine::UIEvent<>& e) { e.Invoke(); });
}

// The Base declarations must follow the C++ inheritance, because GetComponent relies on them
// through IsA. Without the link from RectTransform to Transform, asking for "Transform" would no
// longer find a RectTransform.
BINGO_LUA_BINDING(EngineSceneObjects) {
    // Instantiate takes an untyped reference because the original may be one of two unrelated
    // types; InstantiateAny sorts them out at run time.
    lua::Class<engine::Object>("Object")
        .Property("name", [](const engine::Object& o) { return o.name(); },
                  [](engine::Object& o, std::string n) { o.SetName(std::move(n)); })
        .Method("GetInstanceID", &engine::Object::GetInstanceID)
        .StaticFunction("Destroy", [](engine::Object* o) { engine::Destroy(o); })
        .StaticFunction("DestroyImmediate", [](engine::Object* o) { engine::DestroyImmediate(o); })
        .StaticFunction("Instantiate", &InstantiateAny)
        .StaticFunction("DontDestroyOnLoad", [](GameObject* go) { engine::DontDestroyOnLoad(go); });

    // activeSelf and activeInHierarchy have no setters; a script changes the state through
    // SetActive. AddComponent differs from the GetComponent family in taking a type name as a
    // string and not a class table, and it goes through LuaCallHost. In the lookups WantedType
    // runs before the search, so a bad type argument raises an error even on an object without
    // components.
    lua::Class<GameObject>("GameObject")
        .Base<engine::Object>()
        .Property("transform", [](const GameObject& go) { return go.transform(); })
        .Property("activeSelf", [](const GameObject& go) { return go.activeSelf(); })
        .Property("activeInHierarchy", [](const GameObject& go) { return go.activeInHierarchy(); })
        .Property("tag", [](const GameObject& go) { return go.tag(); },
                  [](GameObject& go, std::string t) { go.SetTag(std::move(t)); })
        .Property("layer", [](const GameObject& go) { return go.layer(); }, [](GameObject& go, int l) { go.SetLayer(l); })
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", [](const GameObject& go, const std::string& t) { return go.CompareTag(t); })
        .Method("GetComponent", [](const GameObject& go, const lua::LuaRef& type) { return FindOn(&go, WantedType(type)); })
        .Method("GetComponents", [](const GameObject& go, const lua::LuaRef& type) { return AllOn(&go, WantedType(type)); })
        .Method("GetComponentInChildren",
                [](const GameObject& go, const lua::LuaRef& type, std::optional<bool> includeInactive) {
                    // Leaving out the flag means false, so inactive branches are skipped unless
                    // the script asks for them.
                    return FindInChildren(&go, WantedType(type), includeInactive.value_or(false));
                })
        .Method("AddComponent", [](GameObject& go, const std::string& typeName) { return LuaCallHost::AddComponent(&go, typeName); })
        .StaticFunction("Find", [](const std::string& path) { return GameObject::Find(path); })
        .StaticFunction("FindWithTag", [](const std::string& tag) { return GameObject::FindWithTag(tag); })
        .StaticFunction("Create",
                        [](const std::string& name, Transform* parent) { return GameObject::Create(name, parent); });

    // The lookups start from the owning object, so a component can find its neighbours and also
    // itself. StartCoroutine discards the result of StartLuaRoutine, so the script gets no handle
    // for a single routine; StopAllCoroutines is the way to stop them from this table.
    lua::Class<Component>("Component")
        .Base<engine::Object>()
        .Property("gameObject", [](const Component& c) { return c.gameObject(); })
        .Property("transform", [](const Component& c) { return c.transform(); })
        .Property("tag", [](const Component& c) { return c.tag(); })
        .Property("enabled", [](const Component& c) { return c.enabled(); }, [](Component& c, bool e) { c.SetEnabled(e); })
        .Property("isActiveAndEnabled", [](const Component& c) { return c.isActiveAndEnabled(); })
        .Method("GetComponent",
                [](const Component& c, const lua::LuaRef& type) { return FindOn(c.gameObject(), WantedType(type)); })
        .Method("GetComponentInChildren",
                [](const Component& c, const lua::LuaRef& type, std::optional<bool> includeInactive) {
                    // The default must stay the same as in the GameObject version, or the same
                    // script call would give different results depending on whether it starts from
                    // the object or from a component.
                    return FindInChildren(c.gameObject(), WantedType(type), includeInactive.value_or(false));
                })
        .Method("StartCoroutine", [](Component& c, const lua::LuaRef& routine) { (void)lua::StartLuaRoutine(&c, routine); })
        .Method("StopAllCoroutines", &Component::StopAllRoutines)
        .Method("Invoke", [](Component& c, const std::string& name, float delay) { c.Invoke(name, delay); })
        .Method("CancelInvoke", [](Component& c) { c.CancelInvoke(); });

    // Vectors and rotations are handed out as copies, so changing x on the value read from
    // localPosition does not move the object. The script has to assign the whole vector back,
    // which runs the setter. lossyScale and eulerAngles are read-only, while localScale and
    // localEulerAngles can be assigned.
    lua::Class<Transform>("Transform")
        .Base<Component>()
        .Property("parent", [](const Transform& t) { return t.parent(); }, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Property("childCount", [](const Transform& t) { return t.childCount(); })
        .Property("root", [](const Transform& t) { return t.root(); })
        .Property("localPosition", [](const Transform& t) { return t.localPosition(); },
                  [](Transform& t, Vector3 v) { t.SetLocalPosition(v); })
        .Property("position", [](const Transform& t) { return t.position(); }, [](Transform& t, Vector3 v) { t.SetPosition(v); })
        .Property("localScale", [](const Transform& t) { return t.localScale(); },
                  [](Transform& t, Vector3 v) { t.SetLocalScale(v); })
        .Property("lossyScale", [](const Transform& t) { return t.lossyScale(); })
        .Property("localRotation", [](const Transform& t) { return t.localRotation(); },
                  [](Transform& t, Quaternion q) { t.SetLocalRotation(q); })
        .Property("rotation", [](const Transform& t) { return t.rotation(); },
                  [](Transform& t, Quaternion q) { t.SetRotation(q); })
        .Property("localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
                  [](Transform& t, Vector3 v) { t.SetLocalEulerAngles(v); })
        .Property("eulerAngles", [](const Transform& t) { return t.eulerAngles(); })
        .Method("SetParent", [](Transform& t, Transform* p, std::optional<bool> worldPositionStays) {
            // SetParent(p) from a script is the same as SetParent(p, true). Assigning the parent
            // property instead calls the engine's SetParent with one argument and so takes
            // whatever default the engine declares.
            t.SetParent(p, worldPositionStays.value_or(true));
        })
        .Method("GetChild", &Transform::GetChild)
        .Method("Find", [](const Transform& t, const std::string& path) { return t.Find(path); })
        .Method("IsChildOf", [](const Transform& t, const Transform* a) { return t.IsChildOf(a); })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("TransformPoint", [](const Transform& t, Vector3 v) { return t.TransformPoint(v); })
        .Method("InverseTransformPoint", [](const Transform& t, Vector3 v) { return t.InverseTransformPoint(v); });

    using engine::RectTransform;
    // rect has no setter; scripts change the size through sizeDelta, the anchors, the offsets or
    // SetSizeWithCurrentAnchors. As the base is Transform, its members and those of Component and
    // Object belong to this type as well.
    lua::Class<RectTransform>("RectTransform")
        .Base<Transform>()
        .Property("anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
                  [](RectTransform& r, Vector2 v) { r.SetAnchoredPosition(v); })
        .Property("anchoredPosition3D", [](const RectTransform& r) { return r.anchoredPosition3D(); },
                  [](RectTransform& r, Vector3 v) { r.SetAnchoredPosition3D(v); })
        .Property("sizeDelta", [](const RectTransform& r) { return r.sizeDelta(); },
                  [](RectTransform& r, Vector2 v) { r.SetSizeDelta(v); })
        .Property("anchorMin", [](const RectTransform& r) { return r.anchorMin(); },
                  [](RectTransform& r, Vector2 v) { r.SetAnchorMin(v); })
        .Property("anchorMax", [](const RectTransform& r) { return r.anchorMax(); },
                  [](RectTransform& r, Vector2 v) { r.SetAnchorMax(v); })
        .Property("pivot", [](const RectTransform& r) { return r.pivot(); }, [](RectTransform& r, Vector2 v) { r.SetPivot(v); })
        .Property("offsetMin", [](const RectTransform& r) { return r.offsetMin(); },
                  [](RectTransform& r, Vector2 v) { r.SetOffsetMin(v); })
        .Property("offsetMax", [](const RectTransform& r) { return r.offsetMax(); },
                  [](RectTransform& r, Vector2 v) { r.SetOffsetMax(v); })
        .Property("rect", [](const RectTransform& r) { return r.rect(); })
        .Method("SetSizeWithCurrentAnchors", [](RectTransform& r, int axis, float size) {
            // Only 1 selects the vertical axis. Any other number, such as 0, 2 or -1, is taken as
            // horizontal without an error.
            r.SetSizeWithCurrentAnchors(axis == 1 ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, size);
        });
}

// Properties here go through the engine's setters, while a Field binds the data member itself,
// with no setter call named. A member whose change must trigger engine work therefore belongs in a
// Property.
BINGO_LUA_BINDING(EngineUi) {
    using namespace engine;
    // color is read as a copy, so to fade a graphic a script changes the alpha of that copy and
    // assigns the whole colour back.
    lua::Class<Graphic>("Graphic")
        .Base<Component>()
        .Property("color", [](const Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.SetColor(c); })
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Method("SetNativeSize", &Graphic::SetNativeSize)
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);

    // Sprites pass as shared_ptr, so ownership is shared and not tied to the script's own
    // reference. sprite and overrideSprite are set independently of each other.
    lua::Class<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", [](const Image& i) { return i.sprite(); },
                  [](Image& i, std::shared_ptr<Sprite> s) { i.SetSprite(std::move(s)); })
        .Property("overrideSprite", [](const Image& i) { return i.overrideSprite(); },
                  [](Image& i, std::shared_ptr<Sprite> s) { i.SetOverrideSprite(std::move(s)); })
        .Property("fillAmount", [](const Image& i) { return i.fillAmount(); }, [](Image& i, float f) { i.SetFillAmount(f); });

    // It adds no members of its own, but the binding gives the type a name that GetComponent can
    // look up and links it to Graphic.
    lua::Class<RawImage>("RawImage").Base<Graphic>();

    lua::Class<Text>("Text")
        .Base<Graphic>()
        .Property("text", [](const Text& t) { return t.text(); }, [](Text& t, std::string s) { t.SetText(std::move(s)); })
        .Property("fontSize", [](const Text& t) { return t.fontSize(); }, [](Text& t, int s) { t.SetFontSize(s); })
        .Property("preferredWidth", [](const Text& t) { return t.preferredWidth(); })
        .Property("preferredHeight", [](const Text& t) { return t.preferredHeight(); });

    // Button, Toggle and Slider name this as their base, so interactable is bound once here for
    // all three.
    lua::Class<Selectable>("Selectable")
        .Base<Component>()
        .Property("interactable", [](const Selectable& s) { return s.interactable(); },
                  [](Selectable& s, bool v) { s.SetInteractable(v); });

    lua::Class<Button>("Button").Base<Selectable>().Field("onClick", &Button::onClick);

    lua::Class<Toggle>("Toggle")
        .Base<Selectable>()
        .Property("isOn", [](const Toggle& t) { return t.isOn(); }, [](Toggle& t, bool on) { t.SetIsOn(on); });

    // No call sets the range and the value together. A script that changes all three makes three
    // separate setter calls, which run in the order the script writes them.
    lua::Class<Slider>("Slider")
        .Base<Selectable>()
        .Property("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.SetValue(v); })
        .Property("minValue", [](const Slider& s) { return s.minValue(); }, [](Slider& s, float v) { s.SetMinValue(v); })
        .Property("maxValue", [](const Slider& s) { return s.maxValue(); }, [](Slider& s, float v) { s.SetMaxValue(v); });

    lua::Class<CanvasGroup>("CanvasGroup")
        .Base<Component>()
        .Property("alpha", [](const CanvasGroup& g) { return g.alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); })
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);

    // main is evaluated on each read, so a script that stores the result keeps that camera even if
    // main() later returns another one.
    lua::Class<Camera>("Camera")
        .Base<Component>()
        .StaticProperty("main", [] { return Camera::main(); })
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint);

    lua::Class<Canvas>("Canvas")
        .Base<Component>()
        .Property("sortingOrder", [](const Canvas& c) { return c.sortingOrder(); }, [](Canvas& c, int o) { c.SetSortingOrder(o); })
        .Field("worldCamera", &Canvas::worldCamera);
}

// Asset is bound without a base, so assets form a tree separate from Object. Their name comes from
// Asset and can be read but not assigned.
BINGO_LUA_BINDING(EngineAssetsAndFacts) {
    using namespace engine;
    lua::Class<Asset>("Asset").Property("name", [](const Asset& a) { return a.name(); });
    lua::Class<Texture2D>("Texture2D")
        .Base<Asset>()
        .Constructor<int, int>()
        .Property("width", [](const Texture2D& t) { return t.width(); })
        .Property("height", [](const Texture2D& t) { return t.height(); })
        .Field("anisoLevel", &Texture2D::anisoLevel)
        .Method("Apply", &Texture2D::Apply);
    lua::Class<Sprite>("Sprite")
        .Base<Asset>()
        .Property("texture", [](const Sprite& s) { return s.texture(); })
        .Property("rect", [](const Sprite& s) {
            // The four numbers are copied into the Rect type bound with the values above, so
            // scripts get that same type with its Contains method, detached from the sprite.
            const auto& r = s.rect();
            return Rect(r.x, r.y, r.width, r.height);
        });
    // bytes builds a new vector on each read. A script that walks through the data should read the
    // property once into a local, or it copies the whole asset at every step.
    lua::Class<TextAsset>("TextAsset")
        .Base<Asset>()
        .Property("text", [](const TextAsset& t) { return t.text(); })
        .Property("bytes", [](const TextAsset& t) { return std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end()); });
    lua::Class<AudioClip>("AudioClip").Base<Asset>();
    // The binding has no members of its own; scripts pass a template on to Instantiate, which
    // reads it as a shared_ptr to this type.
    lua::Class<ViewTemplate>("ViewTemplate").Base<Asset>();

    // time and unscaledTime are narrowed to float, so their steps grow with the running time. From
    // 131072 seconds, about 36 hours, neighbouring values are 1/64 second apart, too coarse for
    // measuring a short frame by subtraction; deltaTime avoids this. timeScale is the one property
    // here with a setter.
    lua::Class<Time>("Time")
        .StaticProperty("time", [] { return static_cast<float>(Time::time()); })
        .StaticProperty("unscaledTime", [] { return static_cast<float>(Time::unscaledTime()); })
        .StaticProperty("deltaTime", [] { return Time::deltaTime(); })
        .StaticProperty("unscaledDeltaTime", [] { return Time::unscaledDeltaTime(); })
        .StaticProperty("frameCount", [] { return Time::frameCount(); })
        .StaticProperty("realtimeSinceStartup", [] { return Time::realtimeSinceStartup(); })
        .StaticProperty("timeScale", [] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); });

    // The script name differs from the C++ class: Debug.Log goes to Log::Info. The functions take
    // one string, so scripts join their values before the call.
    lua::Class<Log>("Debug")
        .StaticFunction("Log", [](const std::string& t) { Log::Info(t); })
        .StaticFunction("LogWarning", [](const std::string& t) { Log::Warning(t); })
        .StaticFunction("LogError", [](const std::string& t) { Log::Error(t); });

    // platform and internetReachability reach scripts as plain integers. The enum values are thus
    // part of the contract with the scripts, and renumbering them in C++ would silently change
    // what script comparisons mean.
    lua::Class<Application>("Application")
        .StaticProperty("version", [] { return Application::version(); })
        .StaticProperty("platform", [] { return static_cast<int>(Application::platform()); })
        .StaticProperty("isMobilePlatform", [] { return Application::isMobilePlatform(); })
        .StaticProperty("isEditor", [] { return Application::isEditor(); })
        .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); })
        .StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath(); })
        .StaticProperty("targetFrameRate", [] { return Application::targetFrameRate(); })
        .StaticProperty("internetReachability", [] { return static_cast<int>(Application::internetReachability()); })
        .StaticFunction("OpenURL", [](const std::string& url) { Application::OpenURL(url); });

    // Scripts know this class as Screen. The values are asked for on each read, so a size stored
    // by a script does not follow a later change.
    lua::Class<Device>("Screen")
        .StaticProperty("width", [] { return Device::screenWidth(); })
        .StaticProperty("height", [] { return Device::screenHeight(); })
        .StaticProperty("dpi", [] { return Device::dpi(); });
}

// The script names leave out the Wait ending of the two frame types. Those two take no arguments
// and expose no members, so a script can tell them apart by type alone.
BINGO_LUA_BINDING(LuaRoutineWaits) {
    lua::Class<engine::Seconds>("Seconds").Constructor<float>().Field("seconds", &engine::Seconds::seconds);
    // Seconds and RealSeconds have the same shape: built with 2, both hold 2 in a field called
    // seconds. The type is what distinguishes them, so they need separate classes.
    lua::Class<engine::RealSeconds>("RealSeconds").Constructor<float>().Field("seconds", &engine::RealSeconds::seconds);
    lua::Class<engine::NextFrameWait>("NextFrame").Constructor<>();
    lua::Class<engine::EndOfFrameWait>("EndOfFrame").Constructor<>();
}

}  // namespace bingo

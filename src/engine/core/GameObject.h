// engine::GameObject: a named node of the scene graph with a transform, components, a tag, a layer and an
// active flag; plus the object operations Destroy, DestroyImmediate, Instantiate and DontDestroyOnLoad.
// Objects are owned by the engine: a GameObject* stays valid until the object is destroyed and the frame
// ends; keep a Ref<GameObject> to hold on across frames. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A new active object, under parent (null: at the root of the active scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // The same with a derived transform (a UI object: CreateWith<RectTransform>).
    template <class TTransform>
    static GameObject* CreateWith(std::string name, Transform* parent = nullptr) {
        static_assert(std::is_base_of_v<Transform, TTransform>);
        return CreateWithTransform(std::move(name), parent, std::make_unique<TTransform>());
    }
    // Swaps this object's transform for a derived one; see Transform.h.
    template <class TTransform>
    TTransform* ReplaceTransform() {
        static_assert(std::is_base_of_v<Transform, TTransform>);
        auto t = std::make_unique<TTransform>();
        TTransform* raw = t.get();
        SwapTransform(std::move(t));
        return raw;
    }

    // An active object by name or path ("Canvas/Panel/Button") from the scene roots; null when none.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);  // first active one
    // Root objects of every loaded scene (the active scene's and the survivors), in order.
    static std::vector<GameObject*> RootObjects();

    Transform* transform() const { return transform_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Name of the scene the object belongs to ("DontDestroyOnLoad" for survivors).
    std::string sceneName() const;

    // Hierarchy shortcuts through the transform.
    int childCount() const;
    GameObject* GetChild(int index) const;        // null (error log) when out of range
    GameObject* FindChild(std::string_view path) const;  // child by name or path "a/b/c"
    GameObject* FindInDescendants(std::string_view name, bool includeInactive = false) const;
    GameObject* parent() const;

    // Adds a component of type T (constructed from args); Awake and OnEnable run at once when the object
    // is active in its hierarchy. A Transform can't be added (see ReplaceTransform).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_base_of_v<Transform, T>, "Use CreateWith/ReplaceTransform for transforms");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        }
        return out;
    }
    // Itself first, then descendants depth-first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (int i = 0, n = childCount(); i < n; ++i) {
            if (T* t = GetChild(i)->template GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // Itself first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->parent()) {
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Runs the named operation of the nearest component, on this object or an ancestor, that registered
    // one under that name; silent when none did. Returns whether one ran.
    bool SendMessageUpwards(std::string_view operationName);

private:
    friend class World;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (int i = 0, n = childCount(); i < n; ++i) GetChild(i)->CollectInChildren(out, includeInactive);
    }

    GameObject(std::string name, std::unique_ptr<Transform> transform);
    static GameObject* CreateWithTransform(std::string name, Transform* parent, std::unique_ptr<Transform> t);
    void Attach(std::unique_ptr<Component> component);
    void SwapTransform(std::unique_ptr<Transform> replacement);

    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    bool dontDestroyOnLoad_ = false;  // meaningful on roots
    bool dying_ = false;              // being destroyed: never active again
    std::size_t registrySlot_ = 0;
};

// Destroys the object (a GameObject with its children, or one component) at the end of the current frame
// (or of the next one when called between frames). Twice is harmless; null is ignored; a Transform can't
// be destroyed on its own (error log).
void Destroy(Object* object);
// Destroys at once: OnDisable/OnDestroy run now and every Ref reads null; memory is kept until no callback
// is running. For tools and tests.
void DestroyImmediate(Object* object);
// A deep copy of the template's tree under parent (null: scene root); the copy is named after the template
// plus "(Clone)" and its components run their lifecycle as new ones. Null template: error log, null.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
// The same, filling map with every copied object and component.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays, CloneMap& map);
// Copies the tree of a component on a template; returns that component's copy.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    if (!original) return static_cast<T*>(nullptr);
    CloneMap map;
    if (!Instantiate(original->gameObject(), parent, false, map)) return nullptr;
    T* copy = map.Map(const_cast<T*>(original));
    return copy == original ? nullptr : copy;
}
// The object's root survives scene changes (a warning when object is not a root).
void DontDestroyOnLoad(GameObject* object);
void DontDestroyOnLoad(Component* component);

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine

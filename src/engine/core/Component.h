// engine::Component: behaviour attached to a GameObject, with the lifecycle the frame loop drives.
//
// Lifecycle, in order: Awake (once, when first part of an active hierarchy), OnEnable (every activation;
// the first after Awake), Start (once, before the first Update; also for components created during a
// frame), Update and LateUpdate each frame while active and enabled, OnDisable, OnDestroy (only if Awake
// ran). An exception escaping any of these is logged with the object's name and the component's type and
// the frame goes on. Main thread only.
//
// Copies: Instantiate copies a component through Clone(). Derive from Cloneable<YourType> (or
// Cloneable<YourType, YourBase>) to get it from the copy constructor; the copy keeps the fields and gets
// a fresh lifecycle. RemapReferences lets a copy point its references at the copied tree.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// Source object -> its copy, for components that hold references inside the copied tree.
class CloneMap {
public:
    void Add(const Object* source, Object* copy) { map_[source] = copy; }
    // The copy of source when source was copied, else source itself.
    template <class T>
    T* Map(T* source) const {
        if (!source) return nullptr;
        auto it = map_.find(source);
        return it == map_.end() ? source : dynamic_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Map(const Ref<T>& source) const {
        return Ref<T>(Map(source.get()));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The object's name (components share it).
    const std::string& name() const override;
    void SetName(std::string name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    // Calls OnEnable/OnDisable when the object is active in its hierarchy.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Used in logs and in the tree dump; defaults to the class name without its namespace.
    virtual std::string TypeName() const;
    // Extra state for the tree dump (a text, a fill...), written after the type name on one line.
    virtual void Dump(std::ostream& out) const;
    // A copy for Instantiate, or null when this type can't be copied (the copy then lacks it, with a
    // warning). See Cloneable.
    virtual std::unique_ptr<Component> Clone() const;
    virtual void RemapReferences(const CloneMap& map);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Named operations, run by SendMessageUpwards and Invoke. Registering a name again replaces it.
    void RegisterOperation(std::string name, std::function<void()> operation);
    bool HasOperation(std::string_view name) const;
    // Runs the operation (exceptions logged); false when there is none by that name.
    bool RunOperation(std::string_view name);

    // Runs the routine up to its first wait before returning. Refused (warning, empty handle) while the
    // object is not active in its hierarchy or the component is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();  // not the pending Invokes

    // Runs the named operation after delay seconds of scaled time (then every rate seconds when rate > 0).
    // Stops like a routine. An unknown name is a logged warning.
    void Invoke(std::string name, float delay);
    void InvokeRepeating(std::string name, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component();
    // Copies the fields of a component, never its object, lifecycle, routines or operations.
    Component(const Component& other);
    // Components that never need Update/LateUpdate (data-only UI parts) can stay out of the update list.
    void SetReceivesUpdates(bool receives) { receivesUpdates_ = receives; }

private:
    friend class World;
    friend class GameObject;
    friend class Routines;
    friend std::shared_ptr<detail::RoutineCore> detail::StartOn(Component*, Routine, bool, std::string);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not
    bool pendingStart_ = false;
    bool destroyQueued_ = false;
    bool dying_ = false;
    bool receivesUpdates_ = true;
    std::size_t updateSlot_ = static_cast<std::size_t>(-1);
    std::vector<std::pair<std::string, std::function<void()>>> operations_;
    std::vector<detail::RoutineCore*> routines_;
};

// Clone() from the copy constructor: class Foo : public engine::Cloneable<Foo> { ... };
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine

#include "engine/core/GameObject.h"

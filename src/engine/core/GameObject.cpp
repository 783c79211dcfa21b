// Game objects: creation, activation, lookups, messages, and the object operations (destroy, copy, survive).
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

#include <functional>

namespace engine {
namespace {

// Pre-order walk over the active objects of every scene; stops when fn returns true.
bool WalkActive(GameObject* go, const std::function<bool(GameObject*)>& fn) {
    // An inactive object ends the walk for its whole subtree, so its descendants are never offered
    // to fn.
    if (!go->activeInHierarchy()) return false;
    if (fn(go)) return true;
    for (Transform* child : go->transform()->children()) {
        if (WalkActive(child->gameObject(), fn)) return true;
    }
    return false;
}

// Takes the first match in pre-order, root by root: a deep descendant of the first root wins over
// the second root itself. The lambda stores the match and returns true, which ends both the walk
// and the loop.
GameObject* FindActive(const std::function<bool(GameObject*)>& match) {
    GameObject* found = nullptr;
    const auto roots = World::roots();
    for (GameObject* root : roots) {
        if (WalkActive(root, [&](GameObject* go) {
                if (!match(go)) return false;
                found = go;
                return true;
            })) {
            break;
        }
    }
    return found;
}

}  // namespace

// The transform becomes components_[0], the slot SwapTransform relies on. It is marked started
// here, so it doesn't count as a component still waiting for Start.
GameObject::GameObject(std::string name, std::unique_ptr<Transform> transform) : Object(std::move(name)) {
    transform_ = transform.get();
    transform_->gameObject_ = this;
    transform_->started_ = true;
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return CreateWithTransform(std::move(name), parent, std::make_unique<Transform>());
}

// Keeps the raw pointer before ownership moves to World. activeInHierarchy_ starts out false, so
// the new object only becomes active through the UpdateHierarchyActivity call, which must come
// after registration under the parent.
GameObject* GameObject::CreateWithTransform(std::string name, Transform* parent, std::unique_ptr<Transform> t) {
    std::unique_ptr<GameObject> go(new GameObject(std::move(name), std::move(t)));
    GameObject* raw = go.get();
    World::Register(std::move(go), parent);
    World::UpdateHierarchyActivity(raw);
    return raw;
}

// The replacement adopts the old transform's state before transform_ and slot 0 switch to it. The
// old one is then marked dying, refreshed and marked destroyed, and the new one is refreshed only
// if the object is active. Raw pointers to the old transform remain readable until the buried
// objects are freed, but new code should use transform().
void GameObject::SwapTransform(std::unique_ptr<Transform> replacement) {
    Transform* old = transform_;
    replacement->gameObject_ = this;
    replacement->started_ = true;
    replacement->AdoptFrom(*old);
    transform_ = replacement.get();
    std::unique_ptr<Component> previous = std::move(components_[0]);
    components_[0] = std::move(replacement);
    previous->dying_ = true;
    World::Refresh(previous.get());
    previous->MarkDestroyed();
    if (activeInHierarchy_) World::Refresh(transform_);
    // A caller up the stack may still use the old transform: free it with the frame's other dead objects.
    World::Bury(std::move(previous));
}

// One leading slash is ignored, and an empty name gives null. For "Canvas/Panel/Button" the walk
// looks for an active "Canvas" at any depth, not just among the roots, then asks it for
// "Panel/Button".
GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    if (nameOrPath.empty()) return nullptr;
    const auto slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        return FindActive([nameOrPath](GameObject* go) { return go->name() == nameOrPath; });
    }
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = nameOrPath.substr(slash + 1);
    return [&]() -> GameObject* {
        GameObject* result = nullptr;
        FindActive([&](GameObject* go) {
            if (go->name() != first) return false;
            GameObject* target = go->FindChild(rest);
            // Returning false carries on the walk, so a later object with the same first name can
            // still supply the path. The target is checked too, because FindChild may return an
            // inactive object.
            if (!target || !target->activeInHierarchy()) return false;
            result = target;
            return true;
        });
        return result;
    }();
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindActive([tag](GameObject* go) { return go->tag() == tag; });
}

std::vector<GameObject*> GameObject::RootObjects() { return World::roots(); }

// Changes only this object's own flag and lets World work out the effective state: under an
// inactive parent, activeSelf can turn true while activeInHierarchy stays false. Dead or dying
// objects and unchanged values are ignored.
void GameObject::SetActive(bool active) {
    if (!alive() || dying_ || activeSelf_ == active) return;
    activeSelf_ = active;
    World::UpdateHierarchyActivity(this);
}

// Asks the root, because the survivor flag is meaningful only there; every other object is
// reported under the active scene's name.
std::string GameObject::sceneName() const {
    const GameObject* root = transform_->root()->gameObject();
    return root->dontDestroyOnLoad_ ? "DontDestroyOnLoad" : SceneManager::GetActiveScene().name;
}

int GameObject::childCount() const { return transform_->childCount(); }

GameObject* GameObject::GetChild(int index) const {
    Transform* t = transform_->GetChild(index);
    return t ? t->gameObject() : nullptr;
}

GameObject* GameObject::FindChild(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? t->gameObject() : nullptr;
}

GameObject* GameObject::FindInDescendants(std::string_view name, bool includeInactive) const {
    Transform* t = transform_->FindInDescendants(name, includeInactive);
    return t ? t->gameObject() : nullptr;
}

GameObject* GameObject::parent() const { return transform_->parent() ? transform_->parent()->gameObject() : nullptr; }

// The component is stored in every case, but refreshed only on an active object; on an inactive
// one it waits for activation. On a dying object it is marked dying as well, so it never comes to
// life.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (dying_) {
        raw->dying_ = true;
        return;
    }
    if (activeInHierarchy_) World::Refresh(raw);
}

bool GameObject::SendMessageUpwards(std::string_view operationName) {
    for (GameObject* go = this; go; go = go->parent()) {
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
            // Returns straight after running the operation and doesn't touch the component list
            // again, since the operation may have changed it. The result is whatever RunOperation
            // reports.
            Component* c = go->components_[i].get();
            if (c->alive() && c->HasOperation(operationName)) return c->RunOperation(operationName);
        }
    }
    return false;
}

void Destroy(Object* object) { World::QueueDestroy(object); }

void DestroyImmediate(Object* object) {
    World::DestroyNow(object);
    World::FreeGraveyard();
}

// The map is needed only while references are remapped, so this form uses a temporary one.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    CloneMap map;
    return Instantiate(original, parent, worldPositionStays, map);
}

// Builds the whole copy before waking it: clone the tree, rename the top object, place it, remap
// references, then update activity. Only the top object gets the "(Clone)" suffix.
GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays, CloneMap& map) {
    if (!original || !original->alive()) {
        Log::Error("Instantiate: the object to copy is null or destroyed");
        return nullptr;
    }
    std::vector<Component*> made;
    GameObject* copy = World::CloneObject(original, parent, map, made);
    copy->SetName(original->name() + "(Clone)");
    // Position and rotation are taken from the original after parenting; scale is not set here.
    if (worldPositionStays) {
        copy->transform()->SetPosition(original->transform()->position());
        copy->transform()->SetRotation(original->transform()->rotation());
    }
    // Must run before UpdateHierarchyActivity, which can start the components' lifecycle:
    // otherwise their first callbacks could still see references into the original tree. By now
    // map holds the whole copied tree, so references between siblings resolve too.
    for (Component* c : made) {
        World::Call(c, "RemapReferences", [c, &map] { c->RemapReferences(map); });
    }
    World::UpdateHierarchyActivity(copy);
    return copy;
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->alive()) return;
    if (object->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects. ('" +
                     object->name() + "')");
        return;
    }
    World::MarkSurvivor(object);
}

// Passes on the component's own object, not its root, so a component on a child object gets the
// warning and changes nothing.
void DontDestroyOnLoad(Component* component) {
    if (component && component->alive()) DontDestroyOnLoad(component->gameObject());
}

}  // namespace engine

// The registry of live objects and the lifecycle transitions: activation, the update list, deferred and
// immediate destruction, broadcasts and the tree dump.
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace engine {
namespace {

// Keeps the live GameObjects, their root order and their components' lifecycle in one shared
// WorldState. Register adds objects without waking them; ActivateTree, DeactivateTree and Refresh
// then turn activity flags into Awake, OnEnable and OnDisable. Refresh also fills the update list
// and the pending starts that the Run functions walk. Destroyed objects are unlinked at once, but
// their memory stays in the graveyard until FreeGraveyard finds no callback running. Since
// callbacks can re-enter almost any of this, state is changed before the callback runs and checked
// again after it.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

struct WorldState {
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    std::vector<Component*> updateList;
    // Count of null entries in updateList; it must match them exactly, since updateListSize
    // subtracts it and CompactUpdateList skips its work at zero.
    std::size_t updateHoles = 0;
    std::vector<Component*> pendingStarts;
    // Non-owning; ForgetPending takes an entry out if its object is destroyed by another route
    // first.
    std::vector<Object*> destroyQueue;
    // Owns what was destroyed, so raw pointers still held by running loops and callbacks stay
    // valid for now.
    std::vector<std::unique_ptr<Object>> graveyard;
};

WorldState& W() {
    static WorldState state;
    return state;
}

}  // namespace

void World::AddToUpdateList(Component* c) {
    auto& w = W();
    c->updateSlot_ = w.updateList.size();
    w.updateList.push_back(c);
}

// Leaves a null hole instead of erasing, because RunUpdates or RunLateUpdates may be walking the
// list by index. The slot is checked against c first, so removing a component twice, or one that
// was never added, changes nothing.
void World::RemoveFromUpdateList(Component* c) {
    auto& w = W();
    if (c->updateSlot_ < w.updateList.size() && w.updateList[c->updateSlot_] == c) {
        w.updateList[c->updateSlot_] = nullptr;
        ++w.updateHoles;
    }
    c->updateSlot_ = kNoSlot;
}

void World::ForgetPending(Object* object) {
    auto& w = W();
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->pendingStart_) {
            // Nulled in place rather than erased, so the index loop in RunStarts doesn't skip an
            // entry.
            std::replace(w.pendingStarts.begin(), w.pendingStarts.end(), c, static_cast<Component*>(nullptr));
            c->pendingStart_ = false;
        }
        if (c->destroyQueued_) std::erase(w.destroyQueue, object);
    } else if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyQueued_) std::erase(w.destroyQueue, object);
    }
}

namespace {

// Lists a parent before its children, which gives DestroyNow and the broadcasts their parent-first
// order.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* child : go->transform()->children()) CollectSubtree(child->gameObject(), out);
}

// Rethrows the exception being handled to learn its type, so it may only be called from inside a
// catch block; elsewhere the bare throw would end the program.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

template <class F>
void ForEachActiveComponent(F&& fn) {
    // Works on a snapshot because fn may create, destroy or move objects. Each component is tested
    // again just before its call, so one that was destroyed or deactivated by an earlier callback
    // is left out.
    std::vector<GameObject*> objects;
    for (GameObject* root : W().roots) CollectSubtree(root, objects);
    std::vector<Ref<Component>> components;
    for (GameObject* go : objects) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components()) components.emplace_back(c.get());
    }
    for (auto& ref : components) {
        if (Component* c = ref.get(); c && c->gameObject()->activeInHierarchy()) fn(c);
    }
}

}  // namespace

void World::DumpObject(std::ostream& out, const GameObject* go, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out << indent << "+ " << go->name() << " [" << (go->activeInHierarchy() ? "active" : "inactive");
    if (go->activeSelf() && !go->activeInHierarchy()) out << ", parent inactive";
    out << "]";
    if (go->tag() != "Untagged") out << " tag=" << go->tag();
    out << "\n";
    for (const auto& c : go->components()) {
        out << indent << "  - " << c->TypeName();
        if (!c->enabled()) out << " (disabled)";
        c->Dump(out);
        out << "\n";
    }
    for (const Transform* child : go->transform()->children()) DumpObject(out, child->gameObject(), depth + 1);
}

// Takes ownership and links the object into the hierarchy, but activates nothing; the caller does
// that afterwards.
void World::Register(std::unique_ptr<GameObject> go, Transform* parent) {
    auto& w = W();
    GameObject* raw = go.get();
    raw->registrySlot_ = w.objects.size();
    w.objects.push_back(std::move(go));
    if (parent && (!parent->alive() || parent->gameObject()->dying_)) {
        Log::Error("GameObject '" + raw->name() + "': its parent is destroyed; made a root object instead");
        parent = nullptr;
    }
    if (parent) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
    } else {
        LinkAsRoot(raw);
    }
}

const std::vector<GameObject*>& World::roots() { return W().roots; }
std::size_t World::objectCount() { return W().objects.size(); }

void World::LinkAsRoot(GameObject* go, int index) {
    auto& roots = W().roots;
    // With three roots, index 1 inserts at the second place, while -1 and 3 both append.
    if (index < 0 || static_cast<std::size_t>(index) >= roots.size()) {
        roots.push_back(go);
    } else {
        roots.insert(roots.begin() + index, go);
    }
}

void World::UnlinkRoot(GameObject* go) { std::erase(W().roots, go); }

// Compares what the component should be with what it is and runs only the callbacks for the
// difference, so calling it again without a change runs none of them.
void World::Refresh(Component* c) {
    if (!c->alive()) return;
    GameObject* go = c->gameObject_;
    // enabled_ is not tested, so a disabled component on an active object still gets its Awake.
    // The flag is set before the call so that a nested Refresh can't run it twice.
    if (go->activeInHierarchy_ && !c->awoken_ && !c->dying_) {
        c->awoken_ = true;
        Call(c, "Awake", [c] { c->Awake(); });
        if (!c->alive()) return;
    }
    // Worked out after Awake, which may itself have disabled the component or deactivated its
    // object.
    const bool shouldLive = go->activeInHierarchy_ && c->enabled_ && !c->dying_;
    if (shouldLive && !c->live_) {
        c->live_ = true;
        if (c->receivesUpdates_) AddToUpdateList(c);
        // Start is only queued here and runs in RunStarts; pendingStart_ prevents a second entry
        // when the component is switched off and on before then.
        if (!c->started_ && !c->pendingStart_) {
            c->pendingStart_ = true;
            W().pendingStarts.push_back(c);
        }
        Call(c, "OnEnable", [c] { c->OnEnable(); });
    } else if (!shouldLive && c->live_) {
        c->live_ = false;
        RemoveFromUpdateList(c);
        Call(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Disabling a component alone leaves its routines running; an inactive object stops them.
    if (!go->activeInHierarchy_) Routines::StopAllOf(c, StopKind::Everything);
}

void World::ActivateTree(GameObject* go) {
    go->activeInHierarchy_ = true;
    // Loops by index because a callback may add components and so reallocate the vector; the same
    // holds for the children below.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Refresh(go->components_[i].get());
        // A callback has deactivated the object again, and the nested DeactivateTree has already
        // dealt with the tree, so going on would undo it.
        if (!go->activeInHierarchy_) return;
    }
    const auto& children = go->transform_->children_;
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i]->gameObject();
        if (child->activeSelf_ && !child->activeInHierarchy_ && !child->dying_) ActivateTree(child);
        if (!go->activeInHierarchy_) return;
    }
}

// Mirror of ActivateTree: the flag drops first so that Refresh sees the object as inactive, and
// the walk ends if a callback reactivates it.
void World::DeactivateTree(GameObject* go) {
    go->activeInHierarchy_ = false;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Refresh(go->components_[i].get());
        if (go->activeInHierarchy_) return;
    }
    const auto& children = go->transform_->children_;
    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject* child = children[i]->gameObject();
        if (child->activeInHierarchy_) DeactivateTree(child);
        if (go->activeInHierarchy_) return;
    }
}

void World::UpdateHierarchyActivity(GameObject* go) {
    const Transform* parent = go->transform_->parent_;
    // An object with activeSelf_ set under an inactive parent yields false; the same object as a
    // root yields true.
    const bool should = go->activeSelf_ && !go->dying_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (should && !go->activeInHierarchy_) {
        ActivateTree(go);
    } else if (!should && go->activeInHierarchy_) {
        DeactivateTree(go);
    }
}

// Only marks and queues; the object stays alive and keeps its callbacks until ProcessDestroyQueue.
// Queuing the same object or component twice has no further effect.
void World::QueueDestroy(Object* object) {
    if (!object || !object->alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->destroyQueued_ || go->dying_) return;
        go->destroyQueued_ = true;
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Can't destroy Transform component of '" + c->name() +
                       "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
            return;
        }
        if (c->destroyQueued_ || c->dying_) return;
        c->destroyQueued_ = true;
    }
    W().destroyQueue.push_back(object);
}

void World::DestroyNow(Object* object) {
    if (!object || !object->alive()) return;
    auto& w = W();
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        if (go->dying_) return;
        std::vector<GameObject*> subtree;
        CollectSubtree(go, subtree);
        // The whole subtree is marked before any callback runs, so that UpdateHierarchyActivity
        // can't reactivate part of it and Register refuses new children under it.
        for (GameObject* g : subtree) g->dying_ = true;
        if (go->activeInHierarchy_) DeactivateTree(go);
        for (GameObject* g : subtree) {
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                c->dying_ = true;
                // A component that never had its Awake gets no OnDestroy either.
                if (c->awoken_) Call(c, "OnDestroy", [c] { c->OnDestroy(); });
                Routines::StopAllOf(c, StopKind::Everything);
            }
        }
        if (Transform* parent = go->transform_->parent_) {
            std::erase(parent->children_, go->transform_);
            go->transform_->parent_ = nullptr;
        } else {
            UnlinkRoot(go);
        }
        // Callbacks are over by now, so from here the objects only leave the lists and change
        // owner.
        for (GameObject* g : subtree) {
            for (auto& c : g->components_) {
                ForgetPending(c.get());
                RemoveFromUpdateList(c.get());
                c->MarkDestroyed();
            }
            ForgetPending(g);
            g->MarkDestroyed();
            const std::size_t slot = g->registrySlot_;
            std::unique_ptr<GameObject> owned = std::move(w.objects[slot]);
            // Fills the gap with the last object instead of shifting: removing slot 1 of 4 moves
            // the object from slot 3 to slot 1 and updates its registrySlot_. Registry order is
            // therefore not creation order.
            if (slot + 1 != w.objects.size()) {
                w.objects[slot] = std::move(w.objects.back());
                w.objects[slot]->registrySlot_ = slot;
            }
            w.objects.pop_back();
            w.graveyard.push_back(std::move(owned));
        }
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c || c->dying_) return;
    if (dynamic_cast<Transform*>(c)) {
        QueueDestroy(c);  // logs the refusal
        return;
    }
    c->dying_ = true;
    // With dying_ set, Refresh can only switch the component off: it runs OnDisable if the
    // component was live and never a late Awake.
    Refresh(c);
    if (c->awoken_) Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    // Needed here as well, because Refresh stops routines only when the object is inactive.
    Routines::StopAllOf(c, StopKind::Everything);
    ForgetPending(c);
    RemoveFromUpdateList(c);
    c->MarkDestroyed();
    auto& list = c->gameObject_->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == c) {
            // Moved to the graveyard before the erase, since the callback now running may belong
            // to this very component.
            w.graveyard.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void World::ProcessDestroyQueue() {
    auto& w = W();
    // Repeats until the queue stays empty, so objects queued by an OnDestroy go in the same pass.
    while (!w.destroyQueue.empty()) {
        auto batch = std::move(w.destroyQueue);
        w.destroyQueue.clear();
        for (Object* object : batch) {
            // Already destroyed along with an earlier entry, such as its parent; the graveyard
            // keeps the pointer valid for this test.
            if (!object->alive()) continue;
            // The entry has left destroyQueue with the batch, so clearing the flag spares
            // ForgetPending a search for it.
            if (auto* go = dynamic_cast<GameObject*>(object)) go->destroyQueued_ = false;
            if (auto* c = dynamic_cast<Component*>(object)) c->destroyQueued_ = false;
            DestroyNow(object);
        }
    }
}

void World::FreeGraveyard() {
    auto& w = W();
    // A callback still on the stack may belong to a buried object, so nothing is freed until the
    // depth is zero. The loop picks up what destructors bury in turn.
    while (!w.graveyard.empty() && callDepth_ == 0) {
        auto dead = std::move(w.graveyard);
        w.graveyard.clear();
        dead.clear();
    }
}

void World::Bury(std::unique_ptr<Object> dead) { W().graveyard.push_back(std::move(dead)); }

GameObject* World::CloneObject(const GameObject* source, Transform* parent, CloneMap& map,
                               std::vector<Component*>& made) {
    std::unique_ptr<Component> cloned = source->transform_->Clone();
    std::unique_ptr<Transform> transform(dynamic_cast<Transform*>(cloned.get()));
    if (transform) {
        // Both pointers hold the same object at this point; releasing one leaves a single owner.
        cloned.release();
    } else {
        transform = std::make_unique<Transform>();
    }
    std::unique_ptr<GameObject> owned(new GameObject(source->name(), std::move(transform)));
    GameObject* go = owned.get();
    go->tag_ = source->tag_;
    go->layer_ = source->layer_;
    go->activeSelf_ = source->activeSelf_;
    // Stays false while copying, so no Awake can run before the whole tree and its components
    // exist.
    go->activeInHierarchy_ = false;
    map.Add(source, go);
    map.Add(source->transform_, go->transform_);
    // Registered under a parent that is not activated yet, or as an inactive root until the caller
    // activates the whole copy.
    Register(std::move(owned), parent);
    // Starts at 1 because the transform in the first slot was copied above.
    for (std::size_t i = 1; i < source->components_.size(); ++i) {
        const Component* from = source->components_[i].get();
        if (!from->alive()) continue;
        std::unique_ptr<Component> copy = from->Clone();
        if (!copy) {
            Log::Warning("Instantiate: " + from->TypeName() + " on '" + PathOf(source) + "' can't be copied; the copy lacks it");
            continue;
        }
        copy->gameObject_ = go;
        map.Add(from, copy.get());
        made.push_back(copy.get());
        go->components_.push_back(std::move(copy));
    }
    for (const Transform* child : source->transform_->children_) {
        CloneObject(child->gameObject(), go->transform_, map, made);
    }
    return go;
}

void World::MarkSurvivor(GameObject* root) { root->dontDestroyOnLoad_ = true; }

void World::RunStarts() {
    auto& w = W();
    // The size is read anew each time, so components made live by a Start get their own Start in
    // this same pass.
    for (std::size_t i = 0; i < w.pendingStarts.size(); ++i) {
        Component* c = w.pendingStarts[i];
        if (!c) continue;
        // Cleared even if Start doesn't run: a component disabled in the meantime is queued again
        // by Refresh when it next goes live.
        c->pendingStart_ = false;
        if (c->live_ && !c->started_ && c->alive()) {
            c->started_ = true;
            Call(c, "Start", [c] { c->Start(); });
        }
    }
    w.pendingStarts.clear();
}

void World::RunUpdates() {
    auto& list = W().updateList;
    // The count is fixed up front, so components added during the pass wait for the next one.
    // Removed ones read as null.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->started_) Call(c, "Update", [c] { c->Update(); });
    }
}

void World::RunLateUpdates() {
    auto& list = W().updateList;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // A component added during Update is already in the list here, but is skipped until
        // RunStarts has run its Start.
        if (c && c->started_) Call(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

// Turns [A, null, C] into [A, C] and moves C from slot 2 to slot 1. Must not run inside an update
// pass, whose index would then skip components.
void World::CompactUpdateList() {
    auto& w = W();
    if (w.updateHoles == 0) return;
    std::erase(w.updateList, nullptr);
    for (std::size_t i = 0; i < w.updateList.size(); ++i) w.updateList[i]->updateSlot_ = i;
    w.updateHoles = 0;
}

std::size_t World::updateListSize() { return W().updateList.size() - W().updateHoles; }

void World::DestroySceneObjects() {
    // Holds references to a copy of the list, because DestroyNow edits the roots and a callback
    // may destroy other roots on the way.
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* root : W().roots) {
        if (!root->dontDestroyOnLoad_) doomed.emplace_back(root);
    }
    for (auto& ref : doomed) {
        if (GameObject* go = ref.get()) DestroyNow(go);
    }
}

// Runs no lifecycle callbacks. Everything is marked destroyed before anything is freed, and the
// state is reset before the destructors run, so a destructor that reaches back finds an empty
// registry.
void World::DestroyEverythingSilently() {
    auto& w = W();
    for (auto& go : w.objects) {
        for (auto& c : go->components_) c->MarkDestroyed();
        go->MarkDestroyed();
    }
    auto objects = std::move(w.objects);
    auto graveyard = std::move(w.graveyard);
    w = WorldState{};
    objects.clear();
    graveyard.clear();
}

void World::BroadcastFocus(bool hasFocus) {
    ForEachActiveComponent([hasFocus](Component* c) { Call(c, "OnApplicationFocus", [c, hasFocus] { c->OnApplicationFocus(hasFocus); }); });
}

void World::BroadcastPause(bool paused) {
    ForEachActiveComponent([paused](Component* c) { Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); }); });
}

void World::BroadcastQuit() {
    ForEachActiveComponent([](Component* c) { Call(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); });
}

// Call this only from a catch block, as Call does, because CurrentExceptionText rethrows the
// current exception.
void World::LogCallbackException(const Component* c, const char* what) {
    const std::string where = c && c->gameObject() ? PathOf(c->gameObject()) : std::string("?");
    Log::Exception("Exception in " + (c ? c->TypeName() : std::string("?")) + "." + what + " on '" + where +
                   "': " + CurrentExceptionText());
}

void World::DumpTree(std::ostream& out) {
    const auto& roots = W().roots;
    out << "Scene \"" << SceneManager::GetActiveScene().name << "\"\n";
    for (const GameObject* root : roots) {
        if (!root->dontDestroyOnLoad_) DumpObject(out, root, 0);
    }
    bool header = false;
    for (const GameObject* root : roots) {
        if (!root->dontDestroyOnLoad_) continue;
        // Printed before the first surviving root only, so the heading is absent when there are
        // none.
        if (!header) out << "Scene \"DontDestroyOnLoad\"\n";
        header = true;
        DumpObject(out, root, 0);
    }
}

std::string World::PathOf(const GameObject* go) {
    std::string path = go->name();
    // Walks upwards and prepends each name: C under B under A gives "A/B/C".
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
    return path;
}

void World::ResetStatics() {
    DestroyEverythingSilently();
    // A leftover depth above zero would keep FreeGraveyard from ever freeing anything.
    callDepth_ = 0;
}

}  // namespace engine

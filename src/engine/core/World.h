// Engine-internal: the registry of live objects, the update list and the lifecycle transitions behind
// GameObject, Component and the frame loop. Not for system code; use GameObject, Engine and SceneManager.
#pragma once

#include "engine/core/GameObject.h"

#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class World {
public:
    // Registry.
    static void Register(std::unique_ptr<GameObject> go, Transform* parent);
    static const std::vector<GameObject*>& roots();
    static std::size_t objectCount();

    // Lifecycle.
    static void Refresh(Component* c);  // bring c's callbacks in line with its object's state
    static void ActivateTree(GameObject* go);
    static void DeactivateTree(GameObject* go);
    static void UpdateHierarchyActivity(GameObject* go);  // after a parent change
    static void LinkAsRoot(GameObject* go, int index = -1);
    static void UnlinkRoot(GameObject* go);

    // Destruction.
    static void QueueDestroy(Object* object);
    static void DestroyNow(Object* object);
    static void ProcessDestroyQueue();
    static void FreeGraveyard();  // only when no callback is running
    static void Bury(std::unique_ptr<Object> dead);  // freed with the graveyard

    // Copies: the tree of source under parent, inactive until the caller activates it; made collects the
    // copied components (not the transforms).
    static GameObject* CloneObject(const GameObject* source, Transform* parent, CloneMap& map,
                                   std::vector<Component*>& made);
    static void MarkSurvivor(GameObject* root);

    // Frame phases.
    static void RunStarts();
    static void RunUpdates();
    static void RunLateUpdates();
    static void CompactUpdateList();
    static std::size_t updateListSize();

    // Scene change: destroys every root not marked to survive.
    static void DestroySceneObjects();
    static void DestroyEverythingSilently();

    // Broadcasts to the components of active objects.
    static void BroadcastFocus(bool hasFocus);
    static void BroadcastPause(bool paused);
    static void BroadcastQuit();

    // Runs fn for component c, logging an escaping exception with the object name and component type.
    template <class F>
    static void Call(Component* c, const char* what, F&& fn) {
        ++callDepth_;
        try {
            fn();
        } catch (...) {
            LogCallbackException(c, what);
        }
        --callDepth_;
    }
    static void LogCallbackException(const Component* c, const char* what);
    static int callDepth() { return callDepth_; }
    static void EnterCallback() { ++callDepth_; }
    static void LeaveCallback() { --callDepth_; }

    static void DumpTree(std::ostream& out);
    static std::string PathOf(const GameObject* go);
    static void ResetStatics();

private:
    static void AddToUpdateList(Component* c);
    static void RemoveFromUpdateList(Component* c);
    static void ForgetPending(Object* object);
    static void DumpObject(std::ostream& out, const GameObject* go, int depth);

    static inline int callDepth_ = 0;
};

}  // namespace engine

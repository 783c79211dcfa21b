// EffectPool: short-lived effect objects kept for reuse by resource path. A caller takes an idle copy (the
// one returned last) or a new one from the built-in resources, and hands it back when done. The pool owns
// nothing: objects belong to their parents and die with them; the pool holds weak handles keyed by
// instance id and forgets destroyed objects as it meets them. Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace bingo {

// One pool a resource path.
class PoolObj {
public:
    struct Entry {
        int id = 0;
        engine::Ref<engine::GameObject> obj;
    };
    std::vector<Entry> idleList;  // the last one is handed out first
    std::vector<Entry> useList;   // handed out, not yet returned

    static bool Contains(const std::vector<Entry>& list, const engine::GameObject* go);
    static void Remove(std::vector<Entry>& list, const engine::GameObject* go);
};

class EffectPool {
public:
    struct PathEntry {
        engine::Ref<engine::GameObject> obj;
        std::string path;
    };

    static inline std::map<std::string, std::shared_ptr<PoolObj>> objDict;
    // Object (by instance id) to the path it was made from; filled when the pool first hands it out.
    static inline std::unordered_map<int, PathEntry> effectObj_Path_Dic;

    // An idle object of the path, or a new copy of the resource; placed under parent (local placement
    // kept) when one is given. The object comes as it was left: not activated, not reset. Throws
    // std::runtime_error (logged first) when the resources hold no view of that path.
    static engine::GameObject* PopPool(const std::string& name, engine::Transform* parent);
    // Returns an object the pool handed out; any other object is ignored.
    static void PushPool(engine::GameObject* obj);
    // Returns an object under an explicit path; a path without a pool gets one with obj idle.
    static void PushPool(const std::string& name, engine::GameObject* obj);
    // The last live object of the idle list (destroyed ones at its end are dropped), or null.
    static engine::GameObject* GetLastOne_idleList(PoolObj& pool);

    static void ResetStatics();

private:
    static engine::GameObject* CreateCopy(const std::string& name);
    // Forgets the destroyed objects of the pool's use list.
    static void Sweep(PoolObj& pool);
};
ENGINE_RESET_HOOK(EffectPool);

}  // namespace bingo

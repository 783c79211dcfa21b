// The effect pool: last in, first out reuse by resource path, lazy cleaning of destroyed entries.
#include "ui/EffectPool.h"

#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <stdexcept>

namespace bingo {

// A pop finds the pool for the path, sweeps its use list, takes the idle tail or instantiates a
// copy, and records the object in the use list and the id-to-path map. A push without a path reads
// that map to find the pool, then moves the entry back to idle. Both static maps are shared by
// these steps, so an object whose id is not in the path map can only be returned by naming its
// path.
bool PoolObj::Contains(const std::vector<Entry>& list, const engine::GameObject* go) {
    return std::any_of(list.begin(), list.end(), [go](const Entry& e) { return e.obj.get() == go; });
}

void PoolObj::Remove(std::vector<Entry>& list, const engine::GameObject* go) {
    std::erase_if(list, [go](const Entry& e) { return e.obj.get() == go; });
}

void EffectPool::ResetStatics() {
    objDict.clear();
    effectObj_Path_Dic.clear();
}

engine::GameObject* EffectPool::CreateCopy(const std::string& name) {
    auto view = engine::Resources::Load<engine::ViewTemplate>(name);
    engine::GameObject* go = view ? view->Instantiate(nullptr) : nullptr;
    if (!go) {
        const std::string message = "EffectPool.PopPool: 无法加载资源 " + name;
        engine::Log::Error(message);
        throw std::runtime_error(message);
    }
    return go;
}

void EffectPool::Sweep(PoolObj& pool) {
    std::erase_if(pool.useList, [](const PoolObj::Entry& e) {
        if (e.obj) return false;
        // The id is stored beside the weak handle because a destroyed object can no longer be
        // asked for it.
        effectObj_Path_Dic.erase(e.id);
        return true;
    });
}

engine::GameObject* EffectPool::GetLastOne_idleList(PoolObj& pool) {
    while (!pool.idleList.empty()) {
        const PoolObj::Entry& last = pool.idleList.back();
        if (engine::GameObject* go = last.obj.get()) return go;
        effectObj_Path_Dic.erase(last.id);
        pool.idleList.pop_back();
    }
    return nullptr;
}

engine::GameObject* EffectPool::PopPool(const std::string& name, engine::Transform* parent) {
    std::shared_ptr<PoolObj>& slot = objDict[name];
    if (!slot) slot = std::make_shared<PoolObj>();
    const std::shared_ptr<PoolObj> pool = slot;  // the map may change under a throwing load
    Sweep(*pool);
    engine::GameObject* go = GetLastOne_idleList(*pool);
    if (go) {
        // GetLastOne_idleList only peeks; without this removal the next pop would hand out the
        // same object again.
        pool->idleList.pop_back();
    } else {
        // A failed load throws here, before either list changes, so it leaves at most an empty
        // pool behind.
        go = CreateCopy(name);
    }
    if (!PoolObj::Contains(pool->useList, go)) pool->useList.push_back({go->GetInstanceID(), go});
    if (parent) go->transform()->SetParent(parent, false);
    // try_emplace keeps the first path recorded for an id, so a reused object keeps its existing
    // entry.
    effectObj_Path_Dic.try_emplace(go->GetInstanceID(), PathEntry{go, name});
    return go;
}

void EffectPool::PushPool(engine::GameObject* obj) {
    if (!obj || !obj->alive()) return;
    const auto it = effectObj_Path_Dic.find(obj->GetInstanceID());
    if (it == effectObj_Path_Dic.end()) return;
    const std::string path = it->second.path;
    PushPool(path, obj);
}

void EffectPool::PushPool(const std::string& name, engine::GameObject* obj) {
    if (!obj || !obj->alive()) return;
    std::shared_ptr<PoolObj>& slot = objDict[name];
    if (!slot) {
        slot = std::make_shared<PoolObj>();
        slot->idleList.push_back({obj->GetInstanceID(), obj});
        return;
    }
    Sweep(*slot);
    PoolObj::Remove(slot->useList, obj);
    // A repeated push leaves one idle entry, so two later pops cannot both receive this object.
    if (!PoolObj::Contains(slot->idleList, obj)) slot->idleList.push_back({obj->GetInstanceID(), obj});
}

}  // namespace bingo

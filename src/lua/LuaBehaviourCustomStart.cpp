// LuaBehaviourCustomStart: set-up on the first CustomStart, and the run-time attach of such components.
#include "lua/LuaBehaviourCustomStart.h"

#include "engine/core/Log.h"

namespace bingo {

// packHander and injections are inherited members, which this initialiser list cannot name, so the
// body assigns them.
LuaBehaviourCustomStart::LuaBehaviourCustomStart(std::string path, std::vector<PackageHander> handers,
                                                 std::vector<Injection> injected, bool debug)
    : luaScriptPath(std::move(path)), bDebug(debug) {
    packHander = std::move(handers);
    injections = std::move(injected);
}

// IsInitWithCustomStart is left out of the list and so keeps its default, false: a copy of a
// started component can still run its own CustomStart.
LuaBehaviourCustomStart::LuaBehaviourCustomStart(const LuaBehaviourCustomStart& other)
    : engine::Cloneable<LuaBehaviourCustomStart, LuaHostBehaviour>(other),
      luaScriptPath(other.luaScriptPath),
      bDebug(other.bDebug) {}

void LuaBehaviourCustomStart::CustomStart() {
    if (IsInitWithCustomStart || !alive()) return;
    // Set before the set-up runs, so a script that calls CustomStart again while it is being set
    // up returns at once instead of running itself twice.
    IsInitWithCustomStart = true;
    if (!SetUpFromScriptFile(luaScriptPath, bDebug)) return;
    CallIfPresent(start_);
}

void LuaBehaviourCustomStart::Update() { CallIfPresent(update_); }

LuaBehaviourCustomStart* LuaBehaviourCustomStart::AddAndStart(engine::GameObject* go, const std::string& luaPath,
                                                              const std::vector<int>& messageIds) {
    if (!go || !go->alive()) {
        engine::Log::Error("AddLuaBehaviourCustomStart: no scene object for " + luaPath);
        return nullptr;
    }
    auto* added = go->AddComponent<LuaBehaviourCustomStart>();
    // Scripts started below may add or destroy components of go: walk weak handles taken beforehand.
    std::vector<engine::Ref<LuaBehaviourCustomStart>> all;
    for (LuaBehaviourCustomStart* c : go->GetComponents<LuaBehaviourCustomStart>()) all.emplace_back(c);
    for (const auto& ref : all) {
        LuaBehaviourCustomStart* c = ref.get();
        // A component that has a path keeps its own script, messages and injections. The test
        // comes at this component's turn, so a path given by a script started earlier in the loop
        // counts too.
        if (!c || !c->luaScriptPath.empty()) continue;
        c->luaScriptPath = luaPath;
        c->packHander.clear();
        // The ids {7, 9} give two entries, 7 first.
        for (int id : messageIds) c->packHander.push_back({id});
        c->ClearInjections();
        c->CustomStart();
    }
    return engine::Ref<LuaBehaviourCustomStart>(added).get();
}

}  // namespace bingo

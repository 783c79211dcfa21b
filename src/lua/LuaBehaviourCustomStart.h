// LuaBehaviourCustomStart: a Lua host component for a downloaded script file that is set up only when
// asked (CustomStart), for components added at run time and for those that wait for the language choice.
// Main thread only.
#pragma once

#include "lua/LuaBehaviour.h"

#include <string>
#include <vector>

namespace bingo {

class LuaBehaviourCustomStart : public engine::Cloneable<LuaBehaviourCustomStart, LuaHostBehaviour> {
public:
    LuaBehaviourCustomStart() = default;
    explicit LuaBehaviourCustomStart(std::string luaScriptPath, std::vector<PackageHander> packHander = {},
                                     std::vector<Injection> injections = {}, bool bDebug = false);
    // A copy is a new component: not set up, whatever the original's state.
    LuaBehaviourCustomStart(const LuaBehaviourCustomStart& other);

    std::string luaScriptPath;
    bool bDebug = false;
    bool IsInitWithCustomStart = false;  // set by the first CustomStart

    // Sets the component up (script, "awake", subscriptions) and calls "start". Only the first call has an
    // effect, also when that set-up failed.
    void CustomStart();

    // Adds a new LuaBehaviourCustomStart to go, then gives every LuaBehaviourCustomStart of go whose
    // luaScriptPath is empty (the new one and any earlier one never given a path) the path, one message
    // entry per id in the order given and no injections, and calls its CustomStart. Returns the new
    // component; null (error log) for a null or destroyed object.
    static LuaBehaviourCustomStart* AddAndStart(engine::GameObject* go, const std::string& luaPath,
                                                const std::vector<int>& messageIds);

    void Update() override;

protected:
    std::string ScriptLabel() const override { return luaScriptPath; }
};

}  // namespace bingo

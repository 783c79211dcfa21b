// LuaBehaviourEx: a Lua host component whose script is a text asset of the scene or view template, run as
// it is (not unscrambled). It subscribes to its messages only on its first frame, after "start".
// Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/assets/AssetTypes.h"
#include "lua/LuaBehaviour.h"

#include <memory>
#include <vector>

namespace bingo {

class LuaBehaviourEx : public engine::Cloneable<LuaBehaviourEx, LuaHostBehaviour> {
public:
    LuaBehaviourEx() = default;
    explicit LuaBehaviourEx(std::shared_ptr<engine::TextAsset> luaScript, std::vector<PackageHander> packHander = {},
                            std::vector<Injection> injections = {}, bool bDebug = false);

    std::shared_ptr<engine::TextAsset> luaScript;
    bool bDebug = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Tests: the shared debug loader is added again to the next interpreter.
    static void ResetStatics();

protected:
    std::string ScriptLabel() const override { return luaScript ? luaScript->name() : std::string(); }
};
ENGINE_RESET_HOOK(LuaBehaviourEx);

}  // namespace bingo

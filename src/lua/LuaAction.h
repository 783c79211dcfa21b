// LuaAction: calls the callback that the scripts leave in Player.l_Action: on its first frame when
// Player.isl_ActionStart is set, every frame while Player.isl_ActionUpdate is set, and at once through
// LuaActions (also a named operation, for SendMessageUpwards and Invoke). A missing callback logs
// "未注册" instead. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace bingo {

class LuaAction : public engine::Cloneable<LuaAction> {
public:
    LuaAction();
    LuaAction(const LuaAction& other);

    void LuaActions();

    void Start() override;
    void Update() override;
};

}  // namespace bingo

// LuaAction: the scripts' action hook run from a scene object.
#include "lua/LuaAction.h"

#include "engine/core/Log.h"
#include "base/Player.h"

namespace bingo {

LuaAction::LuaAction() { RegisterOperation("LuaActions", [this] { LuaActions(); }); }

// Operations are not copied with a component: the copy registers its own.
LuaAction::LuaAction(const LuaAction& other) : engine::Cloneable<LuaAction>(other) {
    RegisterOperation("LuaActions", [this] { LuaActions(); });
}

void LuaAction::LuaActions() {
    if (!Player::l_Action) {
        engine::Log::Warning("未注册");
        return;
    }
    // A copy, so that the callback may replace the hook while it runs.
    auto action = Player::l_Action;
    action();
}

void LuaAction::Start() {
    if (Player::isl_ActionStart) LuaActions();
}

void LuaAction::Update() {
    if (Player::isl_ActionUpdate) LuaActions();
}

}  // namespace bingo

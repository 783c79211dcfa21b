// Pooled effects of the room's screens.
#include "room/RoomEffects.h"

#include "net/LobbyServices.h"

namespace bingo {

engine::GameObject* RoomEffects::Show(const std::string& path, engine::GameObject* parent) {
    (void)parent;
    LobbyServices::Missing("EffectPool", "effects skipped, first " + path);
    return nullptr;
}

}  // namespace bingo

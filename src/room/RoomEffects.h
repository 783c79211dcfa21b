// Pooled effects of the room's screens, placed at local position zero under a parent. Until the effect pool
// is part of the client, a request is skipped with one log line for the whole run. Main thread.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace bingo {

struct RoomEffects {
    // The effect object, or null when none could be taken.
    static engine::GameObject* Show(const std::string& path, engine::GameObject* parent);
};

}  // namespace bingo

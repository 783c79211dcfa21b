// Pooled effects of the room's screens (the effect pool), placed active at local position zero under a
// parent. A path the built-in resources don't hold gives null, logged by the pool. Main thread.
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

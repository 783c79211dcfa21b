// Pooled effects of the room's screens.
#include "room/RoomEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ui/EffectPool.h"

#include <stdexcept>

namespace bingo {

engine::GameObject* RoomEffects::Show(const std::string& path, engine::GameObject* parent) {
    engine::GameObject* effect = nullptr;
    try {
        effect = EffectPool::PopPool(path, parent ? parent->transform() : nullptr);
    } catch (const std::runtime_error&) {
        return nullptr;  // logged by the pool: the resources hold no such effect
    }
    if (effect == nullptr) return nullptr;
    effect->transform()->SetLocalPosition({0, 0, 0});
    effect->SetActive(true);
    return effect;
}

}  // namespace bingo

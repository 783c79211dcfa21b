// EffectStop: stops the animator of its effect object when the animation's event says so.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Animator.h"

namespace bingo {

class EffectStop : public engine::Cloneable<EffectStop> {
public:
    EffectStop() { SetReceivesUpdates(false); }
    EffectStop(const EffectStop&) = default;

    engine::Ref<engine::Animator> animator;  // of its own object, taken when it first becomes active

    // Bound to an animation event: disables the animator.
    void effectStop();

protected:
    void Awake() override;
};

}  // namespace bingo

// EffectStop: the animation event that switches an effect's animator off.
#include "ui/EffectStop.h"

#include "engine/assets/ComponentTypes.h"

namespace bingo {

void EffectStop::Awake() {
    animator = GetComponent<engine::Animator>();
    RegisterOperation("effectStop", [this] { effectStop(); });
}

void EffectStop::effectStop() {
    if (engine::Animator* a = animator.get()) a->SetEnabled(false);
}

[[maybe_unused]] const bool kEffectStopType = engine::ComponentTypes::Define<EffectStop>("EffectStop", nullptr);

}  // namespace bingo

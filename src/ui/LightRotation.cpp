// LightRotation: the endless turn, by tween or by frame.
#include "ui/LightRotation.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace bingo {

// Spins the object's transform in one of two exclusive ways, chosen by IsUpdate: a looping tween
// started on activation and killed on deactivation, or a fixed step in Update. Without the kill,
// each reactivation would add another endless tween to the same transform.
void LightRotation::BeganRotate() {
    if (IsUpdate) return;
    const float turn = IsClockwise ? -360.0f : 360.0f;
    engine::Tweens::LocalRotate(transform(), {0, 0, turn}, time, engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetUpdate(true);
}

void LightRotation::OnDisable() { engine::Tweens::Kill(transform()); }

void LightRotation::Update() {
    if (!IsUpdate) return;
    engine::Transform* t = transform();
    // The step ignores frame time: a full turn takes 120 frames, 2 s at 60 frames a second.
    t->SetLocalRotation(t->localRotation() * engine::Quaternion::Euler({0, 0, kDegreesPerFrame}));
}

[[maybe_unused]] const bool kLightRotationType = engine::ComponentTypes::Define<LightRotation>("LightRotation", [](auto& t) {
    t.template Member<float>("time", &LightRotation::time);
    t.template Member<bool>("IsUpdate", &LightRotation::IsUpdate);
    t.template Member<bool>("IsClockwise", &LightRotation::IsClockwise);
});

}  // namespace bingo

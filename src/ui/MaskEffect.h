// MaskEffect: stretches a full-width strip to the screen's width in pixels when it first becomes active.
#pragma once

#include "engine/core/Component.h"

namespace bingo {

class MaskEffect : public engine::Cloneable<MaskEffect> {
public:
    MaskEffect() { SetReceivesUpdates(false); }
    MaskEffect(const MaskEffect&) = default;

protected:
    void Awake() override;
};

}  // namespace bingo

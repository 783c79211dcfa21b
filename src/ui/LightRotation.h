// LightRotation: turns a light ray picture about its z axis without end: by a real-time tween of one turn
// per `time` seconds, or, with IsUpdate, 3 degrees each frame. Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace bingo {

class LightRotation : public engine::Cloneable<LightRotation> {
public:
    LightRotation() = default;
    LightRotation(const LightRotation&) = default;

    float time = 5;  // seconds a turn
    bool IsUpdate = false;
    bool IsClockwise = true;

    // Starts the endless turn (nothing with IsUpdate).
    void BeganRotate();

    static constexpr float kDegreesPerFrame = 3;

protected:
    void OnEnable() override { BeganRotate(); }
    void OnDisable() override;
    void Update() override;
};

}  // namespace bingo

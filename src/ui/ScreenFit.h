// Screen-fit components: each adapts one piece of the layout to the screen's aspect (width / height) once.
// AutoScale shrinks its object above an aspect of 1.8, CanvasMatchControl makes its canvas scaler match
// the height on screens wider than 16:9, LiuHaiAuto moves its object 60 units right on a notch screen.
// Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace bingo {

class AutoScale : public engine::Cloneable<AutoScale> {
public:
    bool hasChange = false;
    float oldScale = 0;  // the x scale when the component was created

    // Above an aspect of 1.8 the scale becomes (x × f, x × f, z) with f = (16/9) / aspect; every call
    // multiplies again.
    void ChangeScale();
    void RefreshAutoScale() { ChangeScale(); }

protected:
    void Awake() override;
};

class CanvasMatchControl : public engine::Cloneable<CanvasMatchControl> {
public:
    // Match height (1) above 16:9, else match width (0); logged when the object has no canvas scaler.
    void MatchCanvas();

protected:
    void Awake() override { MatchCanvas(); }
};

class LiuHaiAuto : public engine::Cloneable<LiuHaiAuto> {
public:
    bool hasChange = false;
    void MoveRight();

protected:
    void Start() override {
        if (!hasChange) MoveRight();
    }
};

}  // namespace bingo

// GameSceneInOut: slides the three frame pieces of a room screen (top bar, left and right panels) in from
// beyond the screen edges and out again, on local messages 5000 (in) and 5001 (out). The pieces rest at
// the local positions of their marker objects. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "net/NetEventHandler.h"

namespace bingo {

class GameSceneInOut : public engine::Cloneable<GameSceneInOut> {
public:
    engine::Ref<engine::Transform> top, left, right;
    engine::Ref<engine::GameObject> closeBtn;
    engine::Ref<engine::Transform> top_PosObj, left_PosObj, right_PosObj;
    engine::Ref<engine::GameObject> closeBtn_PosObj;
    float distance = 250;
    float speed = 90;
    float time = 0;  // distance / speed, set when the component first becomes active

    // Handlers of 5000 and 5001; the package is not read.
    void UIIn(const PackagePtr& pack);
    void UIOut(const PackagePtr& pack);
    // Each piece to its marker over time, in-out back; on a notch screen the left piece rests 120 units
    // (scaled by the aspect over 16:9) right of its marker.
    void InAni();
    // Each piece beyond its edge by distance over half the time.
    void OutAni();
    engine::Routine WaitAndInAni();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlaceOut();
    bool registered_ = false;
};

}  // namespace bingo

// InOutControl: slides one panel in from one side and out again, on local messages 5000 (in) and 5001
// (out). In the game scene the first slide-in waits 3 s. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "net/NetEventHandler.h"

namespace bingo {

enum class InOutDirection { Left = 0, Right = 1, Top = 2, Bottom = 3 };

class InOutControl : public engine::Cloneable<InOutControl> {
public:
    InOutDirection _InOutDirection = InOutDirection::Left;
    float moveDistance = 0;
    engine::Vector3 defaultPos{};
    engine::Vector3 outPos{};
    engine::Ref<engine::GameObject> outObj;
    float time = 0;  // moveDistance / moveSpeed
    float moveSpeed = 45;

    void UIIn(const PackagePtr& pack);
    void UIOut(const PackagePtr& pack);
    void InAni();   // to defaultPos over time, in-out back
    void OutAni();  // to outPos over half the time
    engine::Routine WaitAndInAni();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace bingo

// ClickIntervalTime: after each click its button rests (switched off) for SetIntervalTime seconds of game
// time, then takes clicks again. Without a button on its object it does nothing. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace bingo {

class ClickIntervalTime : public engine::Cloneable<ClickIntervalTime> {
public:
    ClickIntervalTime() = default;
    ClickIntervalTime(const ClickIntervalTime&) = default;

    float SetIntervalTime = 1;
    float countDownTime = 0;
    bool startTimer = false;

    // The click listener on the button: starts the rest.
    void BtnClick();

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Button> button_;
};

}  // namespace bingo

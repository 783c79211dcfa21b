// The rest of a button after its click.
#include "ui/ClickIntervalTime.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Time.h"

namespace bingo {

// Gives a button a pause after a click. Awake attaches BtnClick to the button on the same object;
// a click disables the button and starts the timer, and Update adds up frame time until the
// interval is reached, then enables it again.
void ClickIntervalTime::Awake() {
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) return;
    button_ = button;
    const engine::Ref<ClickIntervalTime> self(this);
    button->onClick.AddListener([self] {
        if (ClickIntervalTime* c = self.get()) c->BtnClick();
    });
}

void ClickIntervalTime::BtnClick() {
    startTimer = true;
    if (engine::Button* b = button_.get()) b->SetEnabled(false);
}

void ClickIntervalTime::Update() {
    if (!startTimer) return;
    countDownTime += engine::Time::deltaTime();
    // Checked once per frame, so the pause can run over: with an interval of 1 and frames of 0.4
    // s, the button returns at 1.2 s.
    if (countDownTime < SetIntervalTime) return;
    startTimer = false;
    countDownTime = 0;
    if (engine::Button* b = button_.get()) b->SetEnabled(true);
}

[[maybe_unused]] const bool kClickIntervalTimeType =
    engine::ComponentTypes::Define<ClickIntervalTime>("ClickIntervalTime", [](auto& t) {
        t.template Member<float>("SetIntervalTime", &ClickIntervalTime::SetIntervalTime);
    });

}  // namespace bingo

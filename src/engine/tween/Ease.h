// The standard easing curves, each in its closed form over normalised time 0..1.
#pragma once

namespace engine {

enum class Ease {
    Unset,  // the tween library's default ease (out-quad unless changed)
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Amplitude and period of an ease. A value of 0 (or below) selects the curve's own default:
// back overshoot 1.70158; elastic amplitude 1 and period 0.3 (0.45 for in-out). Other curves ignore both.
struct EaseShape {
    float amplitude = 0.0f;
    float period = 0.0f;
};

// Value of the curve at t. t is clamped to 0..1; the result may leave 0..1 (back, elastic).
// Unset evaluates as OutQuad.
float Evaluate(Ease ease, float t, EaseShape shape = {});

const char* EaseName(Ease ease);

}  // namespace engine

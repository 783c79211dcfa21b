// Closed forms of the standard eases (the usual Penner equations).
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Maps normalised time to eased progress with stateless functions. Evaluate clamps the time and
// passes it to Compute, which picks the formula in double precision; the result is narrowed to
// float at the end. Bounce curves share OutBounce, and elastic ones take their wave settings from
// Elastic. The formulas rely on the clamp, since outside 0..1 the circular ones would take the
// root of a negative number.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultOvershoot = 1.70158;

double OutBounce(double t) {
    constexpr double n1 = 7.5625;
    constexpr double d1 = 2.75;
    if (t < 1.0 / d1) return n1 * t * t;
    if (t < 2.0 / d1) {
        t -= 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (t < 2.5 / d1) {
        t -= 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    t -= 2.625 / d1;
    return n1 * t * t + 0.984375;
}

// Elastic amplitude below 1 is raised to 1, as the standard form requires for the curve to reach 1.
struct ElasticParams {
    double a;
    double p;
    double s;
};

// s shifts the wave so that amplitude times sine is exactly 1 where the curve meets its end value.
// With amplitude 2 and period 0.3, asin(0.5) is pi/6 and s is 0.025. For amplitude 1 the formula
// gives p/4, the same as the raised case.
ElasticParams Elastic(EaseShape shape, double defaultPeriod) {
    ElasticParams e{shape.amplitude, shape.period > 0 ? shape.period : defaultPeriod, 0};
    if (e.a < 1.0) {
        e.a = 1.0;
        e.s = e.p / 4.0;
    } else {
        e.s = e.p / (2.0 * kPi) * std::asin(1.0 / e.a);
    }
    return e;
}

double Compute(Ease ease, double t, EaseShape shape) {
    // Used by the back curves only; the elastic ones read the amplitude through Elastic.
    const double s = shape.amplitude > 0 ? shape.amplitude : kDefaultOvershoot;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0 - std::cos(t * kPi / 2.0);
        case Ease::OutSine: return std::sin(t * kPi / 2.0);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InQuad: return t * t;
        case Ease::Unset:
        case Ease::OutQuad: return 1.0 - (1.0 - t) * (1.0 - t);
        // The in-out power curves scale the first half by 2^(n-1) and mirror it for the second, so
        // both halves meet at 0.5. Here t = 0.75 gives 1 - 0.5^2 / 2 = 0.875.
        case Ease::InOutQuad: return t < 0.5 ? 2.0 * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 2) / 2.0;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0 - std::pow(1.0 - t, 3);
        case Ease::InOutCubic: return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0;
        case Ease::InQuart: return std::pow(t, 4);
        case Ease::OutQuart: return 1.0 - std::pow(1.0 - t, 4);
        case Ease::InOutQuart: return t < 0.5 ? 8.0 * std::pow(t, 4) : 1.0 - std::pow(-2.0 * t + 2.0, 4) / 2.0;
        case Ease::InQuint: return std::pow(t, 5);
        case Ease::OutQuint: return 1.0 - std::pow(1.0 - t, 5);
        case Ease::InOutQuint: return t < 0.5 ? 16.0 * std::pow(t, 5) : 1.0 - std::pow(-2.0 * t + 2.0, 5) / 2.0;
        // The power alone gives 2^-10, about 0.001, at t = 0, so the end point is returned
        // exactly. The other exponential and elastic cases treat their ends likewise.
        case Ease::InExpo: return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case Ease::OutExpo: return t == 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo:
            if (t == 0.0 || t == 1.0) return t;
            return t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
        case Ease::InCirc: return 1.0 - std::sqrt(1.0 - t * t);
        case Ease::OutCirc: return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Ease::InOutCirc:
            return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                           : (std::sqrt(1.0 - std::pow(-2.0 * t + 2.0, 2)) + 1.0) / 2.0;
        case Ease::InElastic: {
            if (t == 0.0 || t == 1.0) return t;
            const ElasticParams e = Elastic(shape, 0.3);
            const double u = t - 1.0;
            return -(e.a * std::pow(2.0, 10.0 * u) * std::sin((u - e.s) * 2.0 * kPi / e.p));
        }
        case Ease::OutElastic: {
            if (t == 0.0 || t == 1.0) return t;
            const ElasticParams e = Elastic(shape, 0.3);
            return e.a * std::pow(2.0, -10.0 * t) * std::sin((t - e.s) * 2.0 * kPi / e.p) + 1.0;
        }
        case Ease::InOutElastic: {
            if (t == 0.0 || t == 1.0) return t;
            const ElasticParams e = Elastic(shape, 0.45);
            // u runs from -1 to 1. At the middle the wave is -1/a, so both branches give 0.5
            // there.
            const double u = 2.0 * t - 1.0;
            const double wave = std::sin((u - e.s) * 2.0 * kPi / e.p);
            if (u < 0) return -0.5 * e.a * std::pow(2.0, 10.0 * u) * wave;
            return 0.5 * e.a * std::pow(2.0, -10.0 * u) * wave + 1.0;
        }
        // Goes below 0 first: with the default s, t = 0.5 gives 0.25 * (1.35079 - 1.70158), about
        // -0.088.
        case Ease::InBack: return t * t * ((s + 1.0) * t - s);
        case Ease::OutBack: {
            const double u = t - 1.0;
            return 1.0 + (s + 1.0) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged because each half is drawn at half height.
            const double s2 = s * 1.525;
            if (t < 0.5) return (std::pow(2.0 * t, 2) * ((s2 + 1.0) * 2.0 * t - s2)) / 2.0;
            return (std::pow(2.0 * t - 2.0, 2) * ((s2 + 1.0) * (t * 2.0 - 2.0) + s2) + 2.0) / 2.0;
        }
        case Ease::InBounce: return 1.0 - OutBounce(1.0 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is a full bounce at half size, the first one reversed. For t = 0.25,
            // OutBounce(0.5) is 0.765625 and the result is about 0.117.
            return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
    }
    // Reached only for a value outside the enumerators, which then acts as linear.
    return t;
}

}  // namespace

float Evaluate(Ease ease, float t, EaseShape shape) {
    const double clamped = std::clamp(static_cast<double>(t), 0.0, 1.0);
    return static_cast<float>(Compute(ease, clamped, shape));
}

// Returns string literals, so the caller must not free them. A new ease needs a case both here and
// in Compute; without one it gives "?" here and a linear curve there.
const char* EaseName(Ease ease) {
    switch (ease) {
        case Ease::Unset: return "Unset";
        case Ease::Linear: return "Linear";
        case Ease::InSine: return "InSine";
        case Ease::OutSine: return "OutSine";
        case Ease::InOutSine: return "InOutSine";
        case Ease::InQuad: return "InQuad";
        case Ease::OutQuad: return "OutQuad";
        case Ease::InOutQuad: return "InOutQuad";
        case Ease::InCubic: return "InCubic";
        case Ease::OutCubic: return "OutCubic";
        case Ease::InOutCubic: return "InOutCubic";
        case Ease::InQuart: return "InQuart";
        case Ease::OutQuart: return "OutQuart";
        case Ease::InOutQuart: return "InOutQuart";
        case Ease::InQuint: return "InQuint";
        case Ease::OutQuint: return "OutQuint";
        case Ease::InOutQuint: return "InOutQuint";
        case Ease::InExpo: return "InExpo";
        case Ease::OutExpo: return "OutExpo";
        case Ease::InOutExpo: return "InOutExpo";
        case Ease::InCirc: return "InCirc";
        case Ease::OutCirc: return "OutCirc";
        case Ease::InOutCirc: return "InOutCirc";
        case Ease::InElastic: return "InElastic";
        case Ease::OutElastic: return "OutElastic";
        case Ease::InOutElastic: return "InOutElastic";
        case Ease::InBack: return "InBack";
        case Ease::OutBack: return "OutBack";
        case Ease::InOutBack: return "InOutBack";
        case Ease::InBounce: return "InBounce";
        case Ease::OutBounce: return "OutBounce";
        case Ease::InOutBounce: return "InOutBounce";
    }
    return "?";
}

}  // namespace engine

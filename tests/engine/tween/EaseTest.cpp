// Every ease against its closed form at the ends and at hand-computed inner points.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Ease;

// Checks the easing functions as pure functions of time, with no engine or clock involved. This
// list drives the test of the end points and of clamping; it holds every named curve used here
// except Unset, which has its own row in the table of inner points. The further tests compare
// single values with closed forms, match each in curve with its out curve, and vary the optional
// amplitude and period. A new ease should be added to the list and given at least one inner point.
constexpr Ease kAll[] = {
    Ease::Linear,    Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo, Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,      Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        // The raw exponential formula gives 2^-10, about 0.00098, at time 0. That is far outside
        // this tolerance, so such curves need their ends handled specially.
        EXPECT_NEAR(engine::Evaluate(e, 0.0f), 0.0f, 1e-6f) << engine::EaseName(e);
        EXPECT_NEAR(engine::Evaluate(e, 1.0f), 1.0f, 1e-6f) << engine::EaseName(e);
        // Outside 0..1 the time is clamped.
        EXPECT_FLOAT_EQ(engine::Evaluate(e, -3.0f), engine::Evaluate(e, 0.0f)) << engine::EaseName(e);
        EXPECT_FLOAT_EQ(engine::Evaluate(e, 7.0f), engine::Evaluate(e, 1.0f)) << engine::EaseName(e);
    }
}

TEST(EaseTest, InnerPointsMatchTheClosedForms) {
    struct Case {
        Ease ease;
        float t;
        // The Back rows assume an overshoot of 1.70158: InBack at 0.5 is 0.25 * (2.70158 * 0.5 -
        // 1.70158) = -0.0876975. InOutBack scales the overshoot by 1.525 first, which gives
        // -0.0996818.
        double expected;
    };
    // Values worked out by hand from the textbook equations.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3},
        {Ease::InSine, 0.5f, 1 - std::cos(M_PI / 4)},
        {Ease::OutSine, 0.5f, std::sin(M_PI / 4)},
        {Ease::InOutSine, 0.25f, (1 - std::cos(M_PI / 4)) / 2},
        {Ease::InQuad, 0.5f, 0.25},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::InOutQuad, 0.25f, 0.125},
        {Ease::InOutQuad, 0.75f, 0.875},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::OutCubic, 0.5f, 0.875},
        {Ease::InOutCubic, 0.25f, 0.0625},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::OutQuart, 0.5f, 0.9375},
        {Ease::InOutQuart, 0.25f, 0.03125},
        {Ease::InQuint, 0.5f, 0.03125},
        {Ease::OutQuint, 0.5f, 0.96875},
        {Ease::InOutQuint, 0.75f, 0.984375},
        {Ease::InExpo, 0.5f, 0.03125},
        {Ease::OutExpo, 0.5f, 0.96875},
        {Ease::InOutExpo, 0.25f, 0.015625},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
        {Ease::InOutCirc, 0.25f, (1 - std::sqrt(0.75)) / 2},
        {Ease::InElastic, 0.5f, -0.015625},
        {Ease::OutElastic, 0.5f, 1.015625},
        {Ease::InOutElastic, 0.25f, 0.0119694},
        {Ease::InBack, 0.5f, -0.0876975},
        {Ease::OutBack, 0.5f, 1.0876975},
        {Ease::InOutBack, 0.25f, -0.0996818},
        {Ease::InBounce, 0.5f, 0.234375},
        {Ease::OutBounce, 0.5f, 0.765625},
        {Ease::OutBounce, 0.2f, 7.5625 * 0.04},
        {Ease::InOutBounce, 0.25f, 0.1171875},
        {Ease::Unset, 0.5f, 0.75},  // the default ease is out-quad
    };
    // Bounce is built from the out form. OutBounce at 0.5 is 0.765625, InBounce is 1 minus that,
    // 0.234375, and InOutBounce at 0.25 is half of InBounce at 0.5, 0.1171875.
    for (const Case& c : cases) {
        // The tolerance covers float arithmetic and the rounded decimals in the table.
        EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 2e-6) << engine::EaseName(c.ease) << " at " << c.t;
    }
}

TEST(EaseTest, InAndOutFormsMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},     {Ease::InQuad, Ease::OutQuad},
                             {Ease::InCubic, Ease::OutCubic},   {Ease::InQuart, Ease::OutQuart},
                             {Ease::InQuint, Ease::OutQuint},   {Ease::InExpo, Ease::OutExpo},
                             {Ease::InCirc, Ease::OutCirc},     {Ease::InBack, Ease::OutBack},
                             {Ease::InBounce, Ease::OutBounce}, {Ease::InElastic, Ease::OutElastic}};
    for (const auto& p : pairs) {
        for (float t : {0.1f, 0.33f, 0.5f, 0.8f}) {
            // Turning a curve by half a turn swaps its two forms. For the quad pair at 0.1, the in
            // form gives 0.01 and the out form at 0.9 gives 0.99.
            EXPECT_NEAR(engine::Evaluate(p[0], t), 1 - engine::Evaluate(p[1], 1 - t), 1e-5f)
                << engine::EaseName(p[0]) << " at " << t;
        }
    }
}

// At 0.3 the default overshoot gives about -0.080 and an overshoot of 3 gives 0.09 * (4 * 0.3 - 3)
// = -0.162.
TEST(EaseTest, AmplitudeAndPeriodShapeBackAndElastic) {
    // A larger overshoot dips further below zero.
    EXPECT_LT(engine::Evaluate(Ease::InBack, 0.3f, {3.0f, 0}), engine::Evaluate(Ease::InBack, 0.3f));
    // Overshoot 0 keeps the default, as does period 0 for elastic.
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutBack, 0.4f, {0, 0}), engine::Evaluate(Ease::OutBack, 0.4f));
    // These are the elastic defaults written out, so passing them must change nothing.
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutElastic, 0.4f, {1.0f, 0.3f}), engine::Evaluate(Ease::OutElastic, 0.4f));
    // Amplitude 1.7 (the pop-open tween) swings higher than the plain elastic.
    float peakDefault = 0;
    float peakWide = 0;
    // Both curves are sampled at the same 101 points, so their peaks can be compared although
    // neither is the exact maximum.
    for (int i = 0; i <= 100; ++i) {
        const float t = i / 100.0f;
        peakDefault = std::max(peakDefault, engine::Evaluate(Ease::OutElastic, t));
        peakWide = std::max(peakWide, engine::Evaluate(Ease::OutElastic, t, {1.7f, 0}));
    }
    EXPECT_GT(peakWide, peakDefault);
    // Bounce ignores both.
    EXPECT_FLOAT_EQ(engine::Evaluate(Ease::OutBounce, 0.6f, {2.2f, 0}), engine::Evaluate(Ease::OutBounce, 0.6f));
}

}  // namespace

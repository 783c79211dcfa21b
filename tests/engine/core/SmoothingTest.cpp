// Critically damped smoothing and the relative approximately-equal test that stops it.
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SmoothingTest, ReachesTheTargetWithoutOvershootAndKeepsItsVelocity) {
    struct Case {
        float from, to, smoothTime;
    };
    const Case cases[] = {{700, 70, 0.125f}, {-5, 10, 0.3f}, {1, 1, 0.125f}};
    for (const Case& c : cases) {
        float value = c.from;
        float velocity = 0;
        float atHalf = 0;
        for (int i = 1; i <= 240; ++i) {
            const float next = engine::SmoothDamp(value, c.to, velocity, c.smoothTime, kInf, 1.0f / 60);
            // Monotonic toward the target, never past it.
            if (c.to < c.from) {
                EXPECT_TRUE(next <= value && next >= c.to);
            } else {
                EXPECT_TRUE(next >= value && next <= c.to);
            }
            value = next;
            if (i == std::lround(60 * 4 * c.smoothTime)) atHalf = value;
        }
        EXPECT_NEAR(value, c.to, 1e-3f);
        if (c.from != c.to) {
            EXPECT_NEAR(atHalf, c.to, 0.02f * std::abs(c.from - c.to)) << c.from;
        }
    }
    // The velocity carries over between calls: a moving start goes on a little the same way.
    float v = 100;
    EXPECT_GT(engine::SmoothDamp(0, 0.0f, v, 0.5f, kInf, 1.0f / 60), 0.0f);
    // Speed limit and a zero step.
    float w = 0;
    EXPECT_NEAR(engine::SmoothDamp(0, 100, w, 1, 10, 1.0f / 60), 0.0f, 10 * 1.0f / 60 + 1e-4f);
    float u = 3;
    EXPECT_EQ(engine::SmoothDamp(5, 100, u, 1, kInf, 0), 5);
}

TEST(SmoothingTest, ApproximatelyRelativeScalesItsTolerance) {
    struct Case {
        float a, b;
        bool equal;
    };
    const Case cases[] = {
        {1000, 1000.0005f, true}, {1000, 1000.01f, false}, {0, 1e-7f, true}, {0, 1e-3f, false}, {-70.7107f, -70.7107f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ApproximatelyRelative(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace

// Random draws: bounds, seeding and scripted values.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

namespace {

// The seed and the scripted values are static and shared by the whole process, so they are reset
// on both sides of a test; otherwise leftover scripted values would feed the next test's draws.
class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Random::ResetStatics(); }
    void TearDown() override { engine::Random::ResetStatics(); }
};

TEST_F(RandomTest, IntRangeExcludesUpperBound) {
    bool sawLow = false;
    // With three possible values, 2000 draws that never give 1 are practically impossible.
    for (int i = 0; i < 2000; ++i) {
        const int v = engine::Random::Range(1, 4);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 4);
        sawLow |= v == 1;
    }
    EXPECT_TRUE(sawLow);
    // An empty range (5, 5) and a reversed one (5, 2) both return the lower argument.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 2), 5);
}

TEST_F(RandomTest, SameSeedSameDraws) {
    engine::Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) first.push_back(engine::Random::Range(0, 1000));
    engine::Random::Seed(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(engine::Random::Range(0, 1000), first[i]);
}

// Each draw uses up one scripted value, whichever kind of draw it is: 99 becomes 9 in [0, 10), and
// -5 becomes 0 in the float range.
TEST_F(RandomTest, ScriptedValuesComeFirstAndAreClamped) {
    engine::Random::Script({3, 99, 0.25, -5});
    EXPECT_EQ(engine::Random::Range(0, 10), 3);
    EXPECT_EQ(engine::Random::Range(0, 10), 9);  // clamped below the excluded bound
    EXPECT_FLOAT_EQ(engine::Random::value(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Random::Range(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(engine::Random::ScriptedLeft(), 0u);
}

}  // namespace

// Frame time (scaled, unscaled, frame count) as the frame loop advances it, and the injectable wall clock.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

namespace {

using engine::DateTime;
using engine::Time;
using engine::WallClock;

// Steps the engine frame by frame and checks scaled and unscaled time, then replaces the wall
// clock's source with a fixed moment.
class TimeTest : public testsupport::EngineFixture {};

TEST_F(TimeTest, StepsAdvanceScaledAndUnscaledTime) {
    Step(3);
    EXPECT_EQ(Time::frameCount(), 3);
    // Three frames make 0.1 s, so one frame is 1/30 s.
    EXPECT_NEAR(Time::time(), 0.1, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.1, 1e-6);
    Time::SetTimeScale(0.5f);
    Step(3);
    // Three more frames at half speed add 3 x 1/60 = 0.05 to scaled time, while unscaled time
    // gains the full 0.1.
    EXPECT_NEAR(Time::time(), 0.15, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);
    EXPECT_NEAR(Time::deltaTime(), kFrame * 0.5f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), kFrame, 1e-6);
    // A negative scale is clamped to 0, which stops scaled time.
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::timeScale(), 0);
    StepSeconds(1);
    // One second adds 30 frames to the 6 before. Frames are still counted while scaled time stands
    // at 0.15.
    EXPECT_EQ(Time::frameCount(), 36);
    EXPECT_NEAR(Time::time(), 0.15, 1e-6);
}

TEST_F(TimeTest, WallClockIsInjectableWithTicksLocalAndUtc) {
    // 2024-03-01 12:00:00 UTC.
    const auto noon = DateTime::FromUnixSeconds(1709294400);
    WallClock::SetSource([noon] { return noon.Ticks; });
    WallClock::SetUtcOffsetMinutes(8 * 60);
    EXPECT_EQ(WallClock::UtcNow(), noon);
    EXPECT_EQ(WallClock::Now().Ticks - noon.Ticks, 8LL * 3600 * DateTime::TicksPerSecond);
    EXPECT_EQ(WallClock::UtcNow().ToUnixMilliseconds(), 1709294400000LL);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(0).Ticks, DateTime::UnixEpochTicks);
    EXPECT_DOUBLE_EQ(WallClock::Now().TotalSecondsSince(WallClock::UtcNow()), 8 * 3600.0);
    // Drops the injected source, so later tests don't inherit the fixed time.
    engine::Engine::ResetStatics();
    EXPECT_GT(WallClock::UtcNow().ToUnixMilliseconds(), 1709294400000LL) << "back on the system clock";
}

}  // namespace

// Frame time, advanced only by the frame loop, and the injectable wall clock for "now".
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Scaled and unscaled time since start, in seconds; read on the main thread.
class Time {
public:
    static double time();               // scaled time since start
    static double unscaledTime();
    static float deltaTime();           // scaled delta of the current frame
    static float unscaledDeltaTime();
    static std::int64_t frameCount();   // frames completed so far
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are clamped to 0
    static float realtimeSinceStartup();   // same as unscaledTime, as engines name it

    // Called by the frame loop at the start of each frame.
    static void Advance(float unscaledDelta);
    static void ResetStatics();
};

// Wall-clock instants in 100 ns ticks since 0001-01-01 00:00:00 (UTC or local).
struct DateTime {
    std::int64_t Ticks = 0;

    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    static DateTime FromUnixMilliseconds(std::int64_t ms) { return {UnixEpochTicks + ms * TicksPerMillisecond}; }
    static DateTime FromUnixSeconds(double seconds) {
        return {UnixEpochTicks + static_cast<std::int64_t>(seconds * TicksPerSecond)};
    }
    std::int64_t ToUnixMilliseconds() const { return (Ticks - UnixEpochTicks) / TicksPerMillisecond; }
    double ToUnixSeconds() const { return static_cast<double>(Ticks - UnixEpochTicks) / TicksPerSecond; }
    double TotalSecondsSince(DateTime other) const {
        return static_cast<double>(Ticks - other.Ticks) / TicksPerSecond;
    }
    auto operator<=>(const DateTime&) const = default;
};

// "Now" for the whole system. Tests install a source; the default reads the system clock.
class WallClock {
public:
    static DateTime UtcNow();
    static DateTime Now();  // local: UTC plus the configured offset
    // The source returns UTC ticks; it may be called from any thread.
    static void SetSource(std::function<std::int64_t()> utcTicks);
    static void SetUtcOffsetMinutes(int minutes);
    static int UtcOffsetMinutes();
    static void ResetStatics();  // system clock, the system's own local offset
};

}  // namespace engine

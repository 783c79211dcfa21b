// Frame time and wall clock state.
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

// Keeps two separate clocks. Frame time moves only when Advance adds a delta, and its plain fields
// have no lock. The wall clock asks an installed source or else the system clock; a mutex guards
// the source and the offset is atomic, so other threads can read it.
struct FrameTime {
    double time = 0;
    double unscaledTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    std::int64_t frameCount = 0;
    float timeScale = 1;
};

FrameTime& Frame() {
    static FrameTime state;
    return state;
}

int SystemUtcOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // mktime reads both values as local time, so with equal daylight flags their difference is the
    // offset: 14:00 local against 12:00 UTC gives 7200 s, or 120 minutes.
    local.tm_isdst = 0;
    utc.tm_isdst = 0;
    return static_cast<int>(std::difftime(std::mktime(&local), std::mktime(&utc)) / 60);
}

struct ClockState {
    std::mutex mutex;
    std::function<std::int64_t()> source;
    std::atomic<int> offsetMinutes{SystemUtcOffsetMinutes()};
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

}  // namespace

double Time::time() { return Frame().time; }
double Time::unscaledTime() { return Frame().unscaledTime; }
float Time::deltaTime() { return Frame().deltaTime; }
float Time::unscaledDeltaTime() { return Frame().unscaledDeltaTime; }
std::int64_t Time::frameCount() { return Frame().frameCount; }
float Time::timeScale() { return Frame().timeScale; }
void Time::SetTimeScale(float scale) { Frame().timeScale = std::max(0.0f, scale); }
float Time::realtimeSinceStartup() { return static_cast<float>(Frame().unscaledTime); }

void Time::Advance(float unscaledDelta) {
    auto& f = Frame();
    f.unscaledDeltaTime = std::max(0.0f, unscaledDelta);
    // Uses the scale in force now: a delta of 0.02 at scale 0.5 gives 0.01. At scale 0 time stands
    // still while unscaledTime and frameCount go on.
    f.deltaTime = f.unscaledDeltaTime * f.timeScale;
    f.unscaledTime += f.unscaledDeltaTime;
    f.time += f.deltaTime;
    ++f.frameCount;
}

void Time::ResetStatics() { Frame() = FrameTime{}; }

DateTime WallClock::UtcNow() {
    auto& c = Clock();
    {
        // The source runs under this lock, so it must not call UtcNow, Now or SetSource itself;
        // the mutex isn't recursive.
        std::lock_guard lock(c.mutex);
        if (c.source) return {c.source()};
    }
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // A tick is 100 ns, hence the division.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    return {DateTime::UnixEpochTicks + ticks};
}

DateTime WallClock::Now() {
    // An offset of 120 minutes adds 7200 s, or 72,000,000,000 ticks.
    return {UtcNow().Ticks + static_cast<std::int64_t>(Clock().offsetMinutes.load()) * 60 * DateTime::TicksPerSecond};
}

void WallClock::SetSource(std::function<std::int64_t()> utcTicks) {
    auto& c = Clock();
    std::lock_guard lock(c.mutex);
    c.source = std::move(utcTicks);
}

void WallClock::SetUtcOffsetMinutes(int minutes) { Clock().offsetMinutes = minutes; }
int WallClock::UtcOffsetMinutes() { return Clock().offsetMinutes; }

void WallClock::ResetStatics() {
    auto& c = Clock();
    std::lock_guard lock(c.mutex);
    c.source = nullptr;
    c.offsetMinutes = SystemUtcOffsetMinutes();
}

}  // namespace engine

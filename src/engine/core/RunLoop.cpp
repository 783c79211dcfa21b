// Real-time frame pacing and the stop signals.
#include "engine/core/RunLoop.h"

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace engine {
namespace {

// Paces frames against a steady clock: each pass sleeps until the next deadline, measures the time
// since the previous wake-up and hands it, capped, to Engine::Step. A single flag, set by the
// signal handler or RequestStop, ends the loop at the top of the next pass. Run doesn't clear it,
// so later runs return 0 until ResetStatics.
std::atomic<bool> g_stop{false};
// A signal handler may only touch an atomic that takes no lock.
static_assert(std::atomic<bool>::is_always_lock_free);

// A long stall (debugger, suspended process) counts as at most this much frame time.
constexpr double kMaxDelta = 1.0 / 3.0;

extern "C" void OnStopSignal(int) { g_stop.store(true); }

}  // namespace

std::int64_t RunLoop::Run(const RunLimits& limits, const std::function<void()>& afterFrame) {
    using Clock = std::chrono::steady_clock;
    std::int64_t frames = 0;
    double elapsed = 0;
    auto last = Clock::now();
    auto next = last;
    while (!g_stop.load() && !Application::quitRequested()) {
        if (limits.frames && frames >= *limits.frames) break;
        // The 1e-9 absorbs rounding in the summed deltas, which could otherwise cost one extra
        // frame.
        if (limits.seconds && elapsed + 1e-9 >= *limits.seconds) break;
        const int fps = std::max(1, Application::targetFrameRate());
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        next += period;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        // At 50 fps the period is 20 ms: up to 80 ms late, the following sleeps return at once
        // until the schedule is met again.
        if (now - next > period * 4) next = now;  // fell far behind: don't try to catch up
        const double delta = std::min(kMaxDelta, std::chrono::duration<double>(now - last).count());
        last = now;
        Engine::Step(static_cast<float>(delta));
        elapsed += delta;
        ++frames;
        if (afterFrame) afterFrame();
    }
    return frames;
}

void RunLoop::InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void RunLoop::RequestStop() { g_stop.store(true); }
bool RunLoop::stopRequested() { return g_stop.load(); }
void RunLoop::ResetStatics() { g_stop.store(false); }

}  // namespace engine

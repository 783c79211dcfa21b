// The real-time frame loop of the application: steps the engine at Application::targetFrameRate() with
// the measured frame time until a frame or time limit, Application::Quit, or SIGINT/SIGTERM. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

struct RunLimits {
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;  // unscaled time run
};

class RunLoop {
public:
    // Returns the number of frames run. afterFrame (if any) runs after every frame.
    static std::int64_t Run(const RunLimits& limits, const std::function<void()>& afterFrame = {});
    // SIGINT and SIGTERM ask the loop to stop after the current frame.
    static void InstallSignalHandlers();
    // Safe from a signal handler or any thread.
    static void RequestStop();
    static bool stopRequested();
    static void ResetStatics();
};

}  // namespace engine

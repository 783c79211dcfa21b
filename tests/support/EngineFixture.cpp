// Engine fixture: resets, temporary folders, stepped frames.
#include "support/EngineFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <cmath>
#include <filesystem>
#include <thread>

namespace testsupport {

EngineFixture::EngineFixture() {
    engine::Log::ResetStatics();
    engine::Engine::ResetStatics();
    persistentDir_ = (temp_.path() / "persistent").string();
    shippedDir_ = (temp_.path() / "shipped").string();
    std::filesystem::create_directories(persistentDir_);
    std::filesystem::create_directories(shippedDir_);
    engine::Application::SetPersistentDataPath(persistentDir_);
    engine::Application::SetStreamingAssetsPath(shippedDir_);
}

EngineFixture::~EngineFixture() {
    // This body runs before temp_ is destroyed, so the engine statics are reset while both folders
    // still exist.
    engine::Engine::ResetStatics();
    engine::Log::ResetStatics();
}

void EngineFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(kFrame);
}

void EngineFixture::StepSeconds(float seconds) {
    // The small slack absorbs float rounding: a quotient of 3.0000002 gives 3 frames instead of 4,
    // while 0.05 s (1.5 frames) still rounds up to 2. Zero or negative seconds give one frame.
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds / kFrame - 1e-3)));
    Step(frames);
}

bool EngineFixture::StepUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A condition that already holds costs no frame. The deadline is checked between frames, so a
    // blocking done() or frame is not interrupted.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport

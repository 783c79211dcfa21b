// An operation that completes over frames (a background scene load, later web requests and bundle loads).
// Routines can co_await it; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // A scene load stops at 0.9 until this is true; other operations ignore it.
    bool allowSceneActivation = true;
    int priority = 0;

    // Runs once on completion (at once when already done). Main thread.
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    // For the owner of the operation.
    void SetProgress(float progress);
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine

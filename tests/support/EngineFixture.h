// A test fixture for anything built on the engine: every engine static reset before and after the test,
// persistent and shipped folders in a fresh temporary folder, and frames stepped by hand at 1/30 s.
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace testsupport {

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    EngineFixture();
    ~EngineFixture() override;

    // Runs frames of 1/30 s.
    void Step(int frames = 1);
    // Runs as many 1/30 s frames as cover the seconds (at least one).
    void StepSeconds(float seconds);
    // Steps frames until done() holds (work that finishes on other threads); false once limit of wall time
    // has passed, which only guards against a hang.
    bool StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20));

    const std::string& persistentDir() const { return persistentDir_; }
    const std::string& shippedDir() const { return shippedDir_; }

    TempDir temp_;

private:
    std::string persistentDir_;
    std::string shippedDir_;
};

}  // namespace testsupport

// Captures every log line written while it lives, for tests that assert on a line.
#pragma once

#include "engine/core/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

struct LogLine {
    std::string message;
    std::string stackTrace;
    engine::LogType type;
};

class LogCapture {
public:
    explicit LogCapture(bool muteEcho = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // True when any captured line contains the text (optionally of one type).
    bool Contains(const std::string& text) const;
    bool Contains(const std::string& text, engine::LogType type) const;
    std::size_t Count(engine::LogType type) const;
    // How many lines of the type contain the text.
    std::size_t CountContaining(const std::string& text, engine::LogType type) const;
    // Every captured line joined, for "never appears" checks.
    std::string All() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    std::uint64_t id_ = 0;
};

}  // namespace testsupport

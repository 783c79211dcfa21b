// One entry of the log console and the log file, built from one message of the engine's log.
#pragma once

#include "engine/core/Log.h"

#include <string>

namespace bingo {

// "【—" + label + "—】: " + LF + message + LF, the stack lines of errors and exceptions (each followed by a
// tab and LF, an empty last part included), then the separator line. Secrets are masked first (LogScrub).
// Any thread.
std::string BuildLogEntry(const std::string& message, const std::string& stackTrace, engine::LogType type);

// The rich-text label of a log type ("<color=yellow>Warning</color>", ...).
std::string LogTypeLabel(engine::LogType type);

}  // namespace bingo

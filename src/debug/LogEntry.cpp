// Log entries of the console and the log file.
#include "debug/LogEntry.h"

#include "debug/LogScrub.h"

namespace bingo {

std::string LogTypeLabel(engine::LogType type) {
    switch (type) {
        case engine::LogType::Info: return "<color=white>Log</color>";
        case engine::LogType::Warning: return "<color=yellow>Warning</color>";
        case engine::LogType::Error: return "<color=red>Error</color>";
        case engine::LogType::Exception: return "Exception";
    }
    return "Assert";
}

std::string BuildLogEntry(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    std::string entry = "【—" + LogTypeLabel(type) + "—】: \n" + message + "\n";
    if (type == engine::LogType::Error || type == engine::LogType::Exception) {
        // Split at line feeds keeping every part, so "a\nb\n" gives a, b and an empty last part.
        std::string::size_type start = 0;
        while (true) {
            const auto end = stackTrace.find('\n', start);
            entry += stackTrace.substr(start, end == std::string::npos ? std::string::npos : end - start);
            entry += "\t\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    entry += "\t\t<——————分割线——————>\n";
    return LogScrub::Scrub(entry);
}

}  // namespace bingo

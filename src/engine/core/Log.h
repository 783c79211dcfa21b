// Engine log: info, warning and error lines, safe from any thread, with subscribers that tests use to
// capture what was logged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

class Log {
public:
    // (message, stack trace, type). Called on the thread that logged, under the log's lock: a subscriber
    // must not log itself.
    using Subscriber = std::function<void(const std::string&, const std::string&, LogType)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message, std::string_view stackTrace = {});
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    static std::uint64_t Subscribe(Subscriber subscriber);
    static void Unsubscribe(std::uint64_t id);

    // Lines are echoed to stderr unless muted (tests mute the echo of expected errors).
    static void SetEcho(bool echo);
    static void ResetStatics();
};

const char* LogTypeName(LogType type);

}  // namespace engine

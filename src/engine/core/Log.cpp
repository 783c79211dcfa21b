// Engine log implementation: one lock for subscribers and echo.
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// The mutex guards every other field, including echo.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, Log::Subscriber>> subscribers;
    std::uint64_t nextId = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Info: return "info";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Exception: return "exception";
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return "?";
}

void Log::Info(std::string_view message) { Write(LogType::Info, message); }
void Log::Warning(std::string_view message) { Write(LogType::Warning, message); }
void Log::Error(std::string_view message) { Write(LogType::Error, message); }
void Log::Exception(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Exception, message, stackTrace);
}

// Holds the lock for the whole call, so lines from different threads don't mix on stderr and
// subscribers are called one message at a time, in subscription order.
void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (state.echo) {
        // A string_view need not end in a null character, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(message.size()), message.data());
        if (!stackTrace.empty()) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(stackTrace.size()), stackTrace.data());
        }
    }
    // Without subscribers, the two string copies below are skipped.
    if (state.subscribers.empty()) return;
    const std::string text(message);
    const std::string trace(stackTrace);
    for (auto& [id, subscriber] : state.subscribers) {
        subscriber(text, trace, type);
    }
}

// Ids start at 1 and are never reused, so 0 can serve callers as "not subscribed".
std::uint64_t Log::Subscribe(Subscriber subscriber) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    const auto id = state.nextId++;
    state.subscribers.emplace_back(id, std::move(subscriber));
    return id;
}

// An unknown or already removed id matches nothing and is harmless.
void Log::Unsubscribe(std::uint64_t id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.subscribers, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetEcho(bool echo) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

// Leaves nextId alone, so an id from before the reset can't remove a later subscriber.
// Engine::ResetStatics doesn't call this, which is why subscribers outlive an engine reset.
void Log::ResetStatics() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.subscribers.clear();
    state.echo = true;
}

}  // namespace engine

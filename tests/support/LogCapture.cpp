/*
 * Gathers log lines through a subscription to the engine log and answers searches over them. The
 * callback appends under the same mutex that the queries take, so lines may arrive from another
 * thread while a test reads. Searches look for an exact, case-sensitive substring in the message;
 * the stack trace shows up through Lines and All.
 */
#include "support/LogCapture.h"

namespace testsupport {

LogCapture::LogCapture(bool muteEcho) {
    if (muteEcho) engine::Log::SetEcho(false);
    id_ = engine::Log::Subscribe([this](const std::string& m, const std::string& t, engine::LogType type) {
        std::lock_guard lock(mutex_);
        lines_.push_back({m, t, type});
    });
}

LogCapture::~LogCapture() {
    // The callback holds this object's address, so it is unsubscribed before the mutex and the
    // lines are destroyed.
    engine::Log::Unsubscribe(id_);
    engine::Log::SetEcho(true);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so the caller can walk it while new lines arrive or after
    // Clear.
    return lines_;
}

bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_) {
        // An empty text matches the first line, so the result is then false only when nothing was
        // captured.
        if (l.message.find(text) != std::string::npos) return true;
    }
    return false;
}

bool LogCapture::Contains(const std::string& text, engine::LogType type) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_) {
        if (l.type == type && l.message.find(text) != std::string::npos) return true;
    }
    return false;
}

std::size_t LogCapture::Count(engine::LogType type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_) n += l.type == type ? 1 : 0;
    return n;
}

std::size_t LogCapture::CountContaining(const std::string& text, engine::LogType type) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_) n += l.type == type && l.message.find(text) != std::string::npos ? 1 : 0;
    return n;
}

std::string LogCapture::All() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& l : lines_) {
        all += l.message;
        all += '\n';
        all += l.stackTrace;
        all += '\n';
    }
    return all;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace testsupport

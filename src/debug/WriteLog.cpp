// The log file writer.
#include "debug/WriteLog.h"

#include "debug/LogEntry.h"
#include "debug/LogScrub.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "services/GeneralDateTime.h"

#include <cstdio>
#include <mutex>

namespace bingo {
namespace {

// Turns log messages into file entries and echoes each one back to the log. A message arrives in
// HandleLog through the subscription made in OnEnable, and MyWrite masks it, appends it under one
// mutex and then echoes it. Two per-thread flags keep this from looping: one drops messages logged
// while writing, the other moves the echo to the main thread when the call came from a log
// handler. The line count and the failure mark are shared by all instances and threads.
struct WriterState {
    std::mutex mutex;
    std::int32_t line = 0;
    bool reportedFailure = false;
};

WriterState& State() {
    static WriterState state;
    return state;
}

// Set while this thread writes an entry or its echo: messages logged meanwhile are not entries.
thread_local bool tWriting = false;
// Set while this thread delivers a log message to WriteLog: the echo can't be logged under the log's lock.
thread_local bool tInHandler = false;

// Restores the previous value instead of clearing it, so scopes can nest: when Echo returns inside
// MyWrite, tWriting is still true for the error logged after it.
struct Flag {
    explicit Flag(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Flag() { flag_ = previous_; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    bool& flag_;
    bool previous_;
};

void Echo(const std::string& info) {
    Flag writing(tWriting);
    engine::Log::Info(info);
}

}  // namespace

WriteLog::~WriteLog() { Unsubscribe(); }

std::int32_t WriteLog::line() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.line;
}

std::string WriteLog::FilePath() { return engine::Application::persistentDataPath() + "/LogFile.txt"; }

std::string WriteLog::FormatDateTime(std::int64_t localTicks) {
    return GeneralDateTimeText(engine::DateTime{localTicks});
}

void WriteLog::MyWrite(const std::string& info) {
    Flag writing(tWriting);
    const std::string text = LogScrub::Scrub(info);
    const std::string path = FilePath();
    // Filled under the mutex but logged only after the block ends, so the log is never called
    // while the mutex is held.
    std::string failure;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        ++state.line;
        const std::string now = FormatDateTime(engine::WallClock::Now().Ticks);
        // The count is 1 only for the first call after a reset, which truncates the file; calls 2,
        // 3 and so on append.
        std::FILE* file = std::fopen(path.c_str(), state.line == 1 ? "wb" : "ab");
        if (!file) {
            if (!state.reportedFailure) {
                state.reportedFailure = true;
                failure = "WriteLog: 日志文件无法写入 " + path;
            }
        } else {
            std::string out;
            if (state.line == 1) out += "日志文件创建的时间" + now + "\n";
            out += now + "：" + text + "\n";
            const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size() && std::fflush(file) == 0;
            // Kept apart from the write check so that the file is closed even when writing failed.
            // Closing can also report a failure.
            const bool closed = std::fclose(file) == 0;
            if ((!ok || !closed) && !state.reportedFailure) {
                state.reportedFailure = true;
                failure = "WriteLog: 日志文件写入失败 " + path;
            }
        }
    }
    if (tInHandler) {
        // Under the log's lock: log the echo and any failure from the main thread instead.
        engine::MainThread::Post([text, failure] {
            Echo(text);
            if (!failure.empty()) {
                // The flag is per thread and this runs later, so the one set in MyWrite doesn't
                // cover this error.
                Flag guard(tWriting);
                engine::Log::Error(failure);
            }
        });
        return;
    }
    Echo(text);
    if (!failure.empty()) engine::Log::Error(failure);
}

void WriteLog::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type) {
    if (tWriting) return;
    Flag handler(tInHandler);
    MyWrite(BuildLogEntry(logString, stackTrace, type));
}

void WriteLog::OnEnable() {
    LogScrub::CollectKnownSecrets();
    // Zero means not subscribed. A second enable must not subscribe again, or each message would
    // become two entries.
    if (subscription_ != 0) return;
    subscription_ = engine::Log::Subscribe(
        [this](const std::string& message, const std::string& trace, engine::LogType type) {
            HandleLog(message, trace, type);
        });
}

void WriteLog::OnDisable() { Unsubscribe(); }

void WriteLog::OnDestroy() { Unsubscribe(); }

void WriteLog::Update() {
    // At 60 frames a second this collects twice a second, so secrets that appear after OnEnable
    // get masked too.
    if (engine::Time::frameCount() % 30 == 0) LogScrub::CollectKnownSecrets();
}

void WriteLog::Unsubscribe() {
    if (subscription_ == 0) return;
    engine::Log::Unsubscribe(subscription_);
    subscription_ = 0;
}

void WriteLog::ResetStatics() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.line = 0;
    state.reportedFailure = false;
}

}  // namespace bingo

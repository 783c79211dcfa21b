// WriteLog: writes every message of the engine's log, while the component is active, as one entry into
// "LogFile.txt" in the persistent data folder; the first entry of a run replaces an older file.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <string>

namespace bingo {

class WriteLog : public engine::Cloneable<WriteLog> {
public:
    WriteLog() = default;
    WriteLog(const WriteLog& other) : Cloneable(other) {}
    ~WriteLog() override;

    // Entries written so far in this run.
    static std::int32_t line();

    // Builds the entry (credentials masked) and writes it. Any thread: the engine delivers log messages on
    // the thread that logged.
    void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);

    // Appends one entry to the file: the first call of a run creates the file anew with the line
    // "日志文件创建的时间" + the local date and time; each entry is a line with the local date and time
    // and "：", then info and a line end; the file is flushed and closed after each entry. info is also
    // written to the engine's log as information (on the main thread when called from a log handler); that
    // echo is not written again. A file that can't be written is a logged error, once a run. Any thread;
    // credentials in info are masked.
    static void MyWrite(const std::string& info);

    // The file: persistent data folder + "/LogFile.txt".
    static std::string FilePath();
    // The local date and time as written in the file: "MM/dd/yyyy HH:mm:ss".
    static std::string FormatDateTime(std::int64_t localTicks);

    static void ResetStatics();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Unsubscribe();
    std::uint64_t subscription_ = 0;
};
ENGINE_RESET_HOOK(WriteLog);

}  // namespace bingo

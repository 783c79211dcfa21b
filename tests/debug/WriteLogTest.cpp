// The log file: one entry a log message, the first entry of a run replaces the file, writes from any thread.
#include "debug/WriteLog.h"

#include "debug/LogScrub.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "base/Player.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using bingo::WriteLog;

// Checks the text log file under a frozen clock, so whole entries can be compared literally.
// Entries arrive by two paths: direct MyWrite calls, and engine log messages picked up by a
// WriteLog component, which end with the separator below. Both are echoed to the engine log, where
// the capture sees them. The writer keeps its state in statics, so the fixture resets it before
// and after each test.
const std::string kSeparator = "\t\t<——————分割线——————>\n";
// 2026-12-27 16:51:23 local, as ticks since 0001-01-01.
constexpr std::int64_t kNowTicks = 639'339'870'830'000'000;

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class WriteLogTest : public testsupport::EngineFixture {
protected:
    // The entry counter is static, so without the reset a test would carry on from the one before.
    // The zero offset keeps the expected times independent of the machine's time zone.
    WriteLogTest() {
        WriteLog::ResetStatics();
        engine::WallClock::SetUtcOffsetMinutes(0);
        engine::WallClock::SetSource([] { return kNowTicks; });
    }
    ~WriteLogTest() override {
        WriteLog::ResetStatics();
        bingo::Player::account.clear();
    }
    // Binary mode keeps line endings exactly as written. A missing file yields an empty string
    // rather than a failure.
    std::string File() const {
        std::ifstream in(WriteLog::FilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    testsupport::LogCapture capture_{true};
};

TEST_F(WriteLogTest, DateFormat) {
    EXPECT_EQ(WriteLog::FormatDateTime(kNowTicks), "12/27/2026 16:51:23");
    EXPECT_EQ(WriteLog::FormatDateTime(0), "01/01/0001 00:00:00");
    EXPECT_EQ(WriteLog::FormatDateTime(engine::DateTime::UnixEpochTicks), "01/01/1970 00:00:00");
    // 2024-02-29 23:59:59, a leap day.
    EXPECT_EQ(WriteLog::FormatDateTime(engine::DateTime::FromUnixSeconds(1709251199).Ticks), "02/29/2024 23:59:59");
}

// The creation line is written once and not counted: after the first entry the file has two lines
// but line() is 1. The text from the earlier run must be gone.
TEST_F(WriteLogTest, FirstEntryReplacesOldFileThenAppends) {
    EXPECT_EQ(WriteLog::FilePath(), persistentDir() + "/LogFile.txt");
    {
        std::ofstream old(WriteLog::FilePath());
        old << "left by an earlier run\n";
    }
    WriteLog::MyWrite("first");
    EXPECT_EQ(WriteLog::line(), 1);
    EXPECT_EQ(File(), "日志文件创建的时间12/27/2026 16:51:23\n12/27/2026 16:51:23：first\n");
    WriteLog::MyWrite("second");
    EXPECT_EQ(WriteLog::line(), 2);
    EXPECT_EQ(File(), "日志文件创建的时间12/27/2026 16:51:23\n12/27/2026 16:51:23：first\n"
                      "12/27/2026 16:51:23：second\n");
    // Each entry is echoed to the engine's log as information.
    EXPECT_TRUE(capture_.Contains("first", engine::LogType::Info));
    EXPECT_TRUE(capture_.Contains("second", engine::LogType::Info));
}

TEST_F(WriteLogTest, EveryLogMessageYieldsExactlyOneEntry) {
    auto* go = engine::GameObject::Create("Log");
    go->AddComponent<WriteLog>();
    engine::Log::Warning("x");
    // The stack text is split at each newline and every piece is ended with a tab and newline.
    // "a\nb\n" gives "a", "b" and an empty last piece, hence the lone tab line before the
    // separator.
    engine::Log::Write(engine::LogType::Error, "boom", "a\nb\n");
    Step(2);  // the echoes are logged on the main thread and are not written again
    EXPECT_EQ(WriteLog::line(), 2);
    const std::string file = File();
    EXPECT_EQ(CountOf(file, kSeparator), 2u);
    EXPECT_NE(file.find("16:51:23：【—<color=yellow>Warning</color>—】: \nx\n" + kSeparator), std::string::npos);
    EXPECT_NE(file.find("【—<color=red>Error</color>—】: \nboom\na\t\nb\t\n\t\n" + kSeparator), std::string::npos);
    EXPECT_TRUE(capture_.Contains("【—<color=yellow>Warning</color>—】", engine::LogType::Info));

    // An inactive object must stop recording, so the count stays at 2.
    go->SetActive(false);
    engine::Log::Info("not written");
    Step(1);
    EXPECT_EQ(WriteLog::line(), 2);
    EXPECT_EQ(File().find("not written"), std::string::npos);
}

// The account is masked wherever its value appears, even without a key in front of it, while the
// token is recognised by its label. Both the component path and MyWrite are covered.
TEST_F(WriteLogTest, SecretsNeverReachTheFile) {
    bingo::Player::account = "guest-acct-55aa77";
    engine::GameObject::Create("Log")->AddComponent<WriteLog>();
    engine::Log::Info("relogin account=guest-acct-55aa77");
    engine::Log::Info("raw guest-acct-55aa77 inside");
    WriteLog::MyWrite("script says token: abc.def.ghi");
    Step(1);
    const std::string file = File();
    EXPECT_EQ(file.find("guest-acct-55aa77"), std::string::npos);
    EXPECT_EQ(file.find("abc.def.ghi"), std::string::npos);
    EXPECT_NE(file.find("raw *** inside"), std::string::npos);
    // The echo has to be masked as well as the file.
    EXPECT_EQ(capture_.All().find("abc.def.ghi"), std::string::npos);
}

// Four threads with 25 messages each must give 100 entries and a single creation line at the very
// start, whichever thread writes first.
TEST_F(WriteLogTest, WritesFromManyThreadsAreWholeEntries) {
    engine::GameObject::Create("Log")->AddComponent<WriteLog>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) engine::Log::Info("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    }
    // Workers are joined before stepping, so every message has been issued when the frames run.
    for (auto& thread : threads) thread.join();
    Step(2);
    EXPECT_EQ(WriteLog::line(), 100);
    const std::string file = File();
    EXPECT_EQ(CountOf(file, kSeparator), 100u);
    EXPECT_EQ(CountOf(file, "日志文件创建的时间"), 1u);
    EXPECT_EQ(file.rfind("日志文件创建的时间", 0), 0u);
    for (int t = 0; t < 4; ++t) {
        // The newline in the search text makes sure the message was not cut off or mixed with
        // another.
        EXPECT_EQ(CountOf(file, "worker " + std::to_string(t) + " line 24\n"), 1u);
    }
}

// The parent folders do not exist, so both writes fail, but only the first may report it;
// otherwise every later entry would add another error.
TEST_F(WriteLogTest, UnwritableFolderIsOneLoggedError) {
    engine::Application::SetPersistentDataPath(persistentDir() + "/missing/folder");
    WriteLog::MyWrite("a");
    WriteLog::MyWrite("b");
    EXPECT_EQ(capture_.Count(engine::LogType::Error), 1u);
    EXPECT_FALSE(std::filesystem::exists(WriteLog::FilePath()));
}

}  // namespace

// Log entries, the on-screen console and credential masking.
#include "base/BuildSettings.h"
#include "debug/LogEntry.h"
#include "debug/LogScrub.h"
#include "debug/MyDebug.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/SecureStore.h"
#include "base/Player.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using bingo::BuildLogEntry;
using bingo::LogScrub;
using bingo::MyDebug;
using engine::LogType;

const std::string kSeparator = "\t\t<——————分割线——————>\n";

class LogConsoleTest : public testsupport::EngineFixture {
protected:
    LogConsoleTest() {
        bingo::Player::account.clear();
        bingo::Player::appleToken.clear();
    }
    ~LogConsoleTest() override {
        bingo::Player::account.clear();
        bingo::Player::appleToken.clear();
    }
    testsupport::LogCapture capture_{true};
};

TEST_F(LogConsoleTest, EntryForEachType) {
    struct Case {
        LogType type;
        std::string message;
        std::string trace;
        std::string expected;
    };
    const Case cases[] = {
        {LogType::Warning, "x", "at A\nat B", "【—<color=yellow>Warning</color>—】: \nx\n" + kSeparator},
        {LogType::Info, "hello", "ignored", "【—<color=white>Log</color>—】: \nhello\n" + kSeparator},
        {LogType::Error, "boom", "a\nb\n", "【—<color=red>Error</color>—】: \nboom\na\t\nb\t\n\t\n" + kSeparator},
        {LogType::Error, "no trace", "", "【—<color=red>Error</color>—】: \nno trace\n\t\n" + kSeparator},
        {LogType::Exception, "ex", "only", "【—Exception—】: \nex\nonly\t\n" + kSeparator},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(BuildLogEntry(c.message, c.trace, c.type), c.expected);
    }
}

TEST_F(LogConsoleTest, ScrubMasksKnownSecretsAndMarkedValues) {
    LogScrub::AddSecret("guest-account-1234");
    LogScrub::AddSecret("abc");  // too short to mask
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"login with guest-account-1234 ok", "login with *** ok"},
        {"token=eyJhbGciOi.x.y next", "token=*** next"},
        {"\"FB_AccessToken\": \"EAAB123\", more", "\"FB_AccessToken\": \"***\", more"},
        {"broker password: hunter22", "broker password: ***"},
        {"appleToken=", "appleToken="},
        {"abc stays, tokens counted", "abc stays, tokens counted"},
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(LogScrub::Scrub(c.in), c.out);
    }
}

TEST_F(LogConsoleTest, CollectsSessionCredentials) {
    bingo::Player::account = "guest-9f8e7d6c";
    bingo::Player::appleToken = "apple-identity-token-xyz";
    ASSERT_TRUE(engine::SecureStore::Set("FB_AccessToken", engine::Secret("EAAGfacebooktoken")));
    LogScrub::CollectKnownSecrets();
    const std::string scrubbed =
        LogScrub::Scrub("a guest-9f8e7d6c b apple-identity-token-xyz c EAAGfacebooktoken d");
    EXPECT_EQ(scrubbed, "a *** b *** c *** d");
}

TEST_F(LogConsoleTest, CollectsTheSdkAndDeepLinkKeysOfTheBuild) {
    const std::pair<const char*, const char*> keys[] = {
        {"AdMediationSdkKey", "mediation-key-0123456789"},
        {"DynamicLinkApiKey", "AIzaDeepLinkKey_0123456789-abcdefghijkl"},
        {"TokenAttributionAppToken", "abcdef123456"},
    };
    for (const auto& [key, value] : keys) bingo::BuildSettings::SetString(key, value);
    LogScrub::CollectKnownSecrets();
    for (const auto& [key, value] : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(LogScrub::Scrub(std::string("GET /v1/shortLinks?key=x ") + value + " end"),
                  "GET /v1/shortLinks?key=x *** end");
    }
}

TEST_F(LogConsoleTest, ConsoleCollectsWhileActiveAndMasksSecrets) {
    bingo::Player::account = "guest-0123456789";
    auto* go = engine::GameObject::Create("Debug");
    auto* console = go->AddComponent<MyDebug>();
    EXPECT_TRUE(console->isShowLog);
    engine::Log::Warning("x");
    engine::Log::Info("account guest-0123456789 signed in");
    const std::string logs = console->m_logs();
    EXPECT_NE(logs.find("【—<color=yellow>Warning</color>—】: \nx\n" + kSeparator), std::string::npos);
    EXPECT_EQ(logs.find("guest-0123456789"), std::string::npos);
    EXPECT_NE(logs.find("account *** signed in"), std::string::npos);

    go->SetActive(false);
    engine::Log::Info("while inactive");
    EXPECT_EQ(console->m_logs().find("while inactive"), std::string::npos);
    go->SetActive(true);
    engine::Log::Info("active again");
    EXPECT_NE(console->m_logs().find("active again"), std::string::npos);
}

TEST_F(LogConsoleTest, ConsoleEmptiesWhenFull) {
    auto* console = engine::GameObject::Create("Debug")->AddComponent<MyDebug>();
    // About 1050 characters (3100 bytes) an entry: the limit counts characters, so the tenth entry still
    // finds at most 10240 of them and is added.
    std::string chunk;
    for (int i = 0; i < 1000; ++i) chunk += "字";
    for (int i = 0; i < 10; ++i) engine::Log::Info(chunk);
    const std::string logs = console->m_logs();
    std::size_t entries = 0;
    for (auto at = logs.find(kSeparator); at != std::string::npos; at = logs.find(kSeparator, at + 1)) ++entries;
    EXPECT_EQ(entries, 10u);
    // The entry that finds the console over the limit empties it and is not kept.
    engine::Log::Info("this one clears");
    EXPECT_EQ(console->m_logs(), "");
    engine::Log::Info("next");
    EXPECT_NE(console->m_logs().find("next"), std::string::npos);
}

TEST_F(LogConsoleTest, KeyTogglesAndButtonClears) {
    auto* console = engine::GameObject::Create("Debug")->AddComponent<MyDebug>();
    console->labelStyle = "console";
    engine::Log::Info("line one");
    Step(1);
    ASSERT_TRUE(console->lastFrame().drawn);
    EXPECT_EQ(console->lastFrame().buttonText, "清空日志");
    EXPECT_EQ(console->lastFrame().labelStyle, "console");
    EXPECT_NE(console->lastFrame().label.find("line one"), std::string::npos);

    engine::Input::KeyDown(engine::KeyCode::O);
    Step(1);
    EXPECT_TRUE(console->isShowLog);  // a press alone does nothing; the release flips
    engine::Input::KeyUp(engine::KeyCode::O);
    Step(1);
    EXPECT_FALSE(console->isShowLog);
    EXPECT_FALSE(console->lastFrame().drawn);
    engine::Input::PressKey(engine::KeyCode::O);
    Step(2);
    EXPECT_TRUE(console->isShowLog);
    EXPECT_TRUE(console->lastFrame().drawn);

    console->Log = false;
    Step(1);
    EXPECT_FALSE(console->lastFrame().drawn);
    console->Log = true;

    console->m_scroll = {0, 120};
    console->PressClearButton();
    Step(1);
    EXPECT_EQ(console->m_logs(), "");
    EXPECT_EQ(console->lastFrame().label, "");
    EXPECT_FLOAT_EQ(console->lastFrame().scroll.y, 120);
}

TEST_F(LogConsoleTest, LogsFromOtherThreadsReachTheConsole) {
    auto* console = engine::GameObject::Create("Debug")->AddComponent<MyDebug>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) engine::Log::Info("t" + std::to_string(t));
        });
    }
    for (auto& thread : threads) thread.join();
    const std::string logs = console->m_logs();
    std::size_t count = 0;
    for (auto at = logs.find(kSeparator); at != std::string::npos; at = logs.find(kSeparator, at + 1)) ++count;
    EXPECT_EQ(count, 80u);
}

}  // namespace

// The application object's short-link request against a loopback HTTPS short-link server (answers, HTTP
// errors, a refused port, no callback, the API key kept out of the log), the advertising id from the
// advertising-id stand-in, and the pause and quit calls of the game-analytics and event-tracking services.
#include "support/LogCapture.h"
#include "support/RefusingPort.h"
#include "support/startup/AppFixture.h"
#include "support/web/ShortLinkServer.h"
#include "support/web/TestCertificates.h"

#include "base/BuildSettings.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "services/sdk/SdkRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

using namespace apptest;
using bingo::GameManager;
using bingo::sdk::SdkRecorder;

constexpr const char* kKey = "AIzaTestKey_0123456789-abcdefghijklmnopq";  // 39 characters

class ShortLinkTest : public AppFixture {
protected:
    // The extra CA file makes the client accept the loopback server's certificate, which is issued
    // for 127.0.0.1. The shipped settings load first, then the key and host are overridden, all
    // before the game manager is made.
    ShortLinkTest()
        : certs_(testsupport::MakeTestCertificates(Folder("certs"), {"IP:127.0.0.1"})),
          server_(certs_.certFile, certs_.keyFile) {
        engine::WebRequest::SetExtraCaFile(certs_.caFile);
        bingo::BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        bingo::BuildSettings::SetString("DynamicLinkApiKey", kKey);
        bingo::BuildSettings::SetString("DynamicLinkApiHost", server_.Url());
        gm_ = MakeGameManager();
        Step(1);
    }
    // Runs from the initializer list, which works because temp_ belongs to the base class and is
    // therefore built before this class's members.
    std::string Folder(const char* name) {
        const auto path = temp_.path() / name;
        std::filesystem::create_directories(path);
        return path.string();
    }

    // called is separate from success so that a timeout, where no callback came, can be told from
    // a reported failure.
    struct Answer {
        bool called = false;
        bool success = false;
        std::string text;
    };
    // Asks for a short link and steps frames until the callback ran (or 20 s passed).
    Answer Ask(const std::string& link) {
        // The callback holds its own share of the answer, so a reply arriving after the timeout
        // still writes to live memory rather than to a local of a finished call.
        auto answer = std::make_shared<Answer>();
        gm_->GetHTTPRequestShortLink(link, [answer](bool ok, const std::string& text) {
            answer->called = true;
            answer->success = ok;
            answer->text = text;
        });
        // The limit is real time, not frames: the server answers over a real socket, so the loop
        // steps a frame and then sleeps a millisecond to let the reply arrive.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer->called && std::chrono::steady_clock::now() < deadline) {
            Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return *answer;
    }

    // Keep certs_ ahead of server_: members are built in declaration order, and the server's
    // constructor reads the certificate and key file names from certs_.
    testsupport::CertificateFiles certs_;
    testsupport::ShortLinkServer server_;
    GameManager* gm_ = nullptr;
};

TEST_F(ShortLinkTest, AnswersCallBackWithTheShortLinkOrAFailureAndTheKeyIsNeverLogged) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool success;
        const char* text;  // null: any non-empty error text
    };
    // Status 200 is not enough for success: a missing, non-string or unparsable shortLink all end
    // in the same "no shortLink" text. For the 500 the wording is left open.
    const Case cases[] = {
        {"success", 200, R"({"shortLink":"https://bingo.link.invalid/Ab12","previewLink":"x"})", true,
         "https://bingo.link.invalid/Ab12"},
        {"no shortLink", 200, R"({"previewLink":"x"})", false, "no shortLink"},
        {"shortLink not a string", 200, R"({"shortLink":42})", false, "no shortLink"},
        {"not JSON", 200, "<html>", false, "no shortLink"},
        {"server error", 500, R"({"error":"internal"})", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.SetReply(c.status, c.body);
        testsupport::LogCapture log(true);
        // The server lives through all cases and its request list grows, so the count is compared
        // with the one before. Exactly one more also shows that a failed answer is not retried.
        const std::size_t before = server_.Requests().size();
        // The link has its own ?, = and & so that the comparison below shows it reaches the server
        // whole.
        const Answer a = Ask("https://store.bingo.invalid/app?invitedby=7&id=com.bingo.invalid");
        ASSERT_TRUE(a.called);
        EXPECT_EQ(a.success, c.success);
        if (c.text) EXPECT_EQ(a.text, c.text);
        else EXPECT_FALSE(a.text.empty());
        const auto requests = server_.Requests();
        // Stops the test before back() could be called on an empty list.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().key, kKey) << "the service gets its key";
        EXPECT_EQ(requests.back().longDynamicLink, "https://store.bingo.invalid/app?invitedby=7&id=com.bingo.invalid");
        EXPECT_EQ(log.All().find(kKey), std::string::npos) << "the key reached the log";
        // Proves that the request was logged at all; without it, the missing key above could just
        // mean an empty log.
        EXPECT_TRUE(log.Contains("/v1/shortLinks"));
    }
}

TEST_F(ShortLinkTest, ARefusedConnectionCallsBackWithTheErrorAndNoCallbackIsNoFault) {
    testsupport::RefusingPort refusing;
    ASSERT_TRUE(refusing.ok());
    // The host changes after the game manager was made, so this relies on the setting being read
    // when the request is sent.
    bingo::BuildSettings::SetString("DynamicLinkApiHost", "https://127.0.0.1:" + std::to_string(refusing.port()));
    testsupport::LogCapture log(true);
    const Answer a = Ask("https://store.bingo.invalid/app");
    ASSERT_TRUE(a.called);
    EXPECT_FALSE(a.success);
    EXPECT_FALSE(a.text.empty());
    // The callback's error text is checked as well as the log, since it is a second way for the
    // key to get out.
    EXPECT_EQ(a.text.find(kKey), std::string::npos);
    EXPECT_EQ(log.All().find(kKey), std::string::npos);

    // Without a callback the answer is only logged.
    bingo::BuildSettings::SetString("DynamicLinkApiHost", server_.Url());
    server_.SetReply(200, R"({"shortLink":"https://bingo.link.invalid/Zz"})");
    gm_->GetHTTPRequestShortLink("https://store.bingo.invalid/app", nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With no callback there is no Answer to wait for, so the loop watches the log for the
    // response line instead.
    while (!log.Contains("HTTP Response text: ") && std::chrono::steady_clock::now() < deadline) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(log.Contains(R"(HTTP Response text: {"shortLink":"https://bingo.link.invalid/Zz"})"));
    // The refused attempt never reached this server, so the request without a callback is the
    // single one it saw.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

class AdvertisingIdTest : public AppFixture {};

TEST_F(AdvertisingIdTest, TheIdNoneForAnEmptyIdAndEmptyWithALogLineOnFailure) {
    struct Case {
        const char* name;
        std::optional<std::string> id;  // none: the service fails
        const char* result;
    };
    // An empty id and a failing service must stay distinct: the first gives "none", the second an
    // empty string.
    const Case cases[] = {
        {"id", std::string("6f1c-ad-id"), "6f1c-ad-id"},
        {"empty", std::string(), "none"},
        {"failure", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = std::make_shared<bingo::sdk::RecordingAdvertisingId>();
        if (c.id) service->SetId(*c.id);
        else service->SetFailure("no advertising-id service");
        bingo::sdk::SdkServices::Install(service);
        testsupport::LogCapture log(true);
        EXPECT_EQ(GameManager::GetAdvertisingID(), c.result);
        // The result line is logged on failure too, where nothing follows the colon.
        EXPECT_TRUE(log.Contains(std::string("542行 _strAdvertisingID:") + c.result));
        // Compares both ways: the exception line must appear when the service fails and be absent
        // when it delivers an id, even an empty one.
        EXPECT_EQ(log.Contains("GetAdvertisingID()  ex:no advertising-id service"), !c.id.has_value());
    }
}

TEST_F(AdvertisingIdTest, PauseResumeAndQuitReachTheSessionCallsOnMobileOnly) {
    struct Case {
        engine::RuntimePlatform platform;
        std::vector<std::pair<std::string, std::string>> calls;
    };
    // The lists are compared in order, so on Android game analytics must come before event
    // tracking for both pause and resume. The desktop player expects no such calls.
    const Case cases[] = {
        {engine::RuntimePlatform::Android,
         {{"GameAnalytics", "OnStop"},
          {"EventTracking", "ApplicationWillResignActive"},
          {"GameAnalytics", "OnResume"},
          {"EventTracking", "ApplicationDidBecomeActive"}}},
        {engine::RuntimePlatform::WindowsPlayer, {}},
    };
    for (const auto& c : cases) {
        engine::Application::SetPlatform(c.platform);
        auto* gm = MakeGameManager();
        Step(1);
        // Cleared after the first frame so that calls made while starting up are not counted.
        SdkRecorder::Clear();
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& call : SdkRecorder::Calls()) {
            // Calls to other services are left out, so they can change without breaking this test.
            if (call.service == "GameAnalytics" || call.service == "EventTracking") seen.emplace_back(call.service, call.call);
        }
        EXPECT_EQ(seen, c.calls);
        // Removes this case's manager before the next one is made, so that two do not answer the
        // same pause.
        engine::DestroyImmediate(gm->gameObject());
        Step(1);
    }
    // Quitting on a phone stops the game-analytics session.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    // The loop destroyed its managers, so quitting needs a new one, made after the platform is set
    // back to Android.
    MakeGameManager();
    Step(1);
    SdkRecorder::Clear();
    engine::Engine::Shutdown();
    // Exactly one stop is expected: the record was cleared just before the shutdown and no pause
    // was sent in between.
    EXPECT_EQ(SdkRecorder::CallsOf("GameAnalytics", "OnStop").size(), 1u);
}

}  // namespace

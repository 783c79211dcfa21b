// The application object's SDK callbacks: the event-tracking start and its failure, the push token and
// message, the foreground time "T02" on a focus loss, and the dependency check finishing on a worker.
#include "support/LogCapture.h"
#include "support/startup/AppFixture.h"

#include "base/BuildSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace apptest;
using bingo::GameManager;
using bingo::sdk::SdkRecorder;

class GameManagerSdkTest : public AppFixture {};

TEST_F(GameManagerSdkTest, EventTrackingStartGivesTheFourParametersInOrderAndT01ToBothSinks) {
    bingo::BuildSettings::SetString("EventTrackingProductId", "123456");
    bingo::BuildSettings::SetString("EventTrackingChannelId", "54321");
    SdkRecorder::Clear();
    std::thread worker([] { GameManager::initSuccessCallback("ok"); });
    worker.join();
    EXPECT_TRUE(SdkRecorder::CallsOf("TokenAttribution", "Start").empty()) << "posted to the main thread";
    Step(1);
    const auto params = SdkRecorder::CallsOf("TokenAttribution", "AddSessionCallbackParameter");
    ASSERT_EQ(params.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"ta_product_id", "123456"}, {"ta_cid", "54321"}, {"ta_token", "ta-user-1"}, {"ta_openid", "ta-open-1"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i].args["key"], expected[i].first);
        EXPECT_EQ(params[i].args["value"], expected[i].second);
    }
    ASSERT_EQ(SdkRecorder::CallsOf("TokenAttribution", "Start").size(), 1u);
    EXPECT_EQ(SdkRecorder::CallsOf("TokenAttribution", "Start")[0].args["environment"], "production");
    EXPECT_EQ(SdkRecorder::CallsOf("EventTracking", "SetDistinctId")[0].args["id"], "attribution-device-1");
    EXPECT_EQ(SdkRecorder::CallsOf("EventTracking", "TrackKey")[0].args["event"], "T01");
    bool attributionT01 = false;
    for (const auto& c : SdkRecorder::CallsOf("Attribution", "TrackEvent")) attributionT01 |= c.args["event"] == "T01";
    EXPECT_TRUE(attributionT01);
}

TEST_F(GameManagerSdkTest, AFailedStartSendsNoT01AndStartsNoAttribution) {
    SdkRecorder::Clear();
    testsupport::LogCapture log(true);
    GameManager::initFailCallback("boom");
    Step(1);
    EXPECT_TRUE(log.Contains("tasdk initFailCallback ,message =boom"));
    EXPECT_TRUE(SdkRecorder::CallsOf("TokenAttribution").empty());
    EXPECT_TRUE(SdkRecorder::CallsOf("EventTracking", "TrackKey").empty());
    EXPECT_TRUE(SdkRecorder::CallsOf("Attribution").empty());
}

TEST_F(GameManagerSdkTest, FocusLostAfterTwelvePointSevenSecondsReportsTwelve) {
    bingo::Player::pid = 77;
    MakeGameManager();
    Step(1);
    GameManager::isFirebaseInitialized = true;
    engine::Engine::SendApplicationFocus(true);
    engine::Engine::Step(12.7f);
    SdkRecorder::Clear();
    engine::Engine::SendApplicationFocus(false);
    const auto t02 = SdkRecorder::CallsOf("EventTracking", "Track");
    ASSERT_EQ(t02.size(), 1u);
    EXPECT_EQ(t02[0].args["properties"]["U"], "77");
    EXPECT_EQ(t02[0].args["properties"]["T"], "12");
    const auto app = SdkRecorder::CallsOf("AppAnalytics", "LogEvent");
    ASSERT_EQ(app.size(), 1u);
    const double duration = std::stod(app[0].args["parameters"][0][1].get<std::string>());
    EXPECT_NEAR(duration, 12.7, 0.01);
}

TEST_F(GameManagerSdkTest, PushTokenIsPassedOnButNeverLoggedAndMessagesAreOnlyLogged) {
    testsupport::LogCapture log(true);
    const std::string token = "push-token-SECRET-42";
    GameManager::OnTokenReceived("sender", token);
    EXPECT_EQ(SdkRecorder::CallsOf("TokenAttribution", "SetPushToken").size(), 1u);
    EXPECT_EQ(log.All().find(token), std::string::npos);
    bingo::sdk::PushMessage m;
    m.messageId = "m-1";
    m.title = "Hi";
    m.data = {{"k", "v"}};
    GameManager::OnMessageReceived("sender", m);
    EXPECT_TRUE(log.Contains("380行 收到通知 MessageId:m-1"));
    EXPECT_TRUE(log.Contains("title: Hi"));
    EXPECT_TRUE(log.Contains("  k: v"));
}

}  // namespace

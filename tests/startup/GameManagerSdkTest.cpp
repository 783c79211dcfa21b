// The application object's SDK callbacks: the event-tracking start and its failure, the push token and
// message, the foreground time "T02" on a focus loss, and the dependency check finishing on a worker.
#include "support/LogCapture.h"
#include "support/startup/AppFixture.h"

#include "base/BuildSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace apptest;
using bingo::GameManager;
using bingo::sdk::SdkRecorder;

// Drives the SDK callbacks of GameManager with recording services and reads the resulting calls
// back from SdkRecorder. Callbacks may arrive on a foreign thread; their work is posted and takes
// effect with the next Step, so the tests check once before and once after stepping. The first
// group calls the static callbacks directly. PushMessagingStart below replaces three services
// before the application object exists and follows the start from the dependency check to the T01
// event. SdkRecorder is shared static state, so tests clear it where earlier calls would be
// counted too.
class GameManagerSdkTest : public AppFixture {};

TEST_F(GameManagerSdkTest, EventTrackingStartGivesTheFourParametersInOrderAndT01ToBothSinks) {
    bingo::BuildSettings::SetString("EventTrackingProductId", "123456");
    bingo::BuildSettings::SetString("EventTrackingChannelId", "54321");
    SdkRecorder::Clear();
    std::thread worker([] { GameManager::initSuccessCallback("ok"); });
    // Joining first makes the next check meaningful: the callback has returned by then, and still
    // nothing was started because the work is waiting for the main thread.
    worker.join();
    EXPECT_TRUE(SdkRecorder::CallsOf("TokenAttribution", "Start").empty()) << "posted to the main thread";
    Step(1);
    const auto params = SdkRecorder::CallsOf("TokenAttribution", "AddSessionCallbackParameter");
    ASSERT_EQ(params.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"ta_product_id", "123456"}, {"ta_cid", "54321"}, {"ta_token", "ta-user-1"}, {"ta_openid", "ta-open-1"}};
    // Compared by index, because the order in which the four parameters are added is part of the
    // expectation.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i].args["key"], expected[i].first);
        EXPECT_EQ(params[i].args["value"], expected[i].second);
    }
    ASSERT_EQ(SdkRecorder::CallsOf("TokenAttribution", "Start").size(), 1u);
    EXPECT_EQ(SdkRecorder::CallsOf("TokenAttribution", "Start")[0].args["environment"], "production");
    EXPECT_EQ(SdkRecorder::CallsOf("EventTracking", "SetDistinctId")[0].args["id"], "attribution-device-1");
    EXPECT_EQ(SdkRecorder::CallsOf("EventTracking", "TrackKey")[0].args["event"], "T01");
    // The attribution service may receive other events as well, so the calls are searched for T01
    // instead of being expected at a fixed place.
    bool attributionT01 = false;
    for (const auto& c : SdkRecorder::CallsOf("Attribution", "TrackEvent")) attributionT01 |= c.args["event"] == "T01";
    EXPECT_TRUE(attributionT01);
}

TEST_F(GameManagerSdkTest, AFailedStartSendsNoT01AndStartsNoAttribution) {
    SdkRecorder::Clear();
    testsupport::LogCapture log(true);
    // The failure callback must leave a log line and nothing else: no attribution start and no T01
    // to either sink.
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
    // Opened by hand because this test does not wait for the dependency check; the app-analytics
    // event depends on this flag.
    GameManager::isFirebaseInitialized = true;
    // Gaining focus starts the measured time, and the 12.7 second step is what the focus loss then
    // reports. The recorder is cleared in between so that only calls made by the loss are counted.
    engine::Engine::SendApplicationFocus(true);
    engine::Engine::Step(12.7f);
    SdkRecorder::Clear();
    engine::Engine::SendApplicationFocus(false);
    const auto t02 = SdkRecorder::CallsOf("EventTracking", "Track");
    ASSERT_EQ(t02.size(), 1u);
    EXPECT_EQ(t02[0].args["properties"]["U"], "77");
    // Event tracking gets whole seconds with the fraction cut off, 12.7 becoming "12", while app
    // analytics below gets the unrounded duration.
    EXPECT_EQ(t02[0].args["properties"]["T"], "12");
    const auto app = SdkRecorder::CallsOf("AppAnalytics", "LogEvent");
    ASSERT_EQ(app.size(), 1u);
    // Parameters are a list of name and value pairs with the values as text; [0][1] is the value
    // of the first pair.
    const double duration = std::stod(app[0].args["parameters"][0][1].get<std::string>());
    EXPECT_NEAR(duration, 12.7, 0.01);
}

TEST_F(GameManagerSdkTest, PushTokenIsPassedOnButNeverLoggedAndMessagesAreOnlyLogged) {
    testsupport::LogCapture log(true);
    const std::string token = "push-token-SECRET-42";
    GameManager::OnTokenReceived("sender", token);
    // The token has to reach the attribution service exactly once, while the whole captured log is
    // searched to prove that it was not written there.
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

// The app-analytics service as a real one answers: the dependency check completes on a worker thread.
class WorkerAppAnalytics : public bingo::sdk::RecordingAppAnalytics {
public:
    void CheckAndFixDependencies(std::function<void(const std::string&)> done) override {
        // The base class does its recording and its callback from the worker, and the join keeps
        // the test deterministic: this method returns only when the worker has ended.
        std::thread worker([this, done] { RecordingAppAnalytics::CheckAndFixDependencies(done); });
        worker.join();
    }
};

// Records on which thread the push token was passed on.
class ThreadCheckingTokenAttribution : public bingo::sdk::RecordingTokenAttribution {
public:
    void SetPushToken(const std::string& token) override {
        // The thread is noted before the call is passed on. The vector has no lock, so a test
        // reads it only after joining the thread that fired the token.
        onMainThread.push_back(engine::MainThread::IsMainThread());
        RecordingTokenAttribution::SetPushToken(token);
    }
    std::vector<bool> onMainThread;
};

// Installs the services in its constructor, before any test creates the application object, so
// that the start already uses them. The members have initializers and therefore exist when the
// constructor body runs. The fixture shares ownership, which lets a test fire tokens and messages
// through push and read the threads from tokens.
class PushMessagingStart : public AppFixture {
protected:
    PushMessagingStart() {
        bingo::sdk::SdkServices::Install(std::make_shared<WorkerAppAnalytics>());
        bingo::sdk::SdkServices::Install(push);
        bingo::sdk::SdkServices::Install(tokens);
    }
    // The calls of the app-analytics and push services, as "service.call".
    static std::vector<std::string> ServiceCalls() {
        // Other services are filtered out so that their calls cannot disturb the comparison of the
        // exact order.
        std::vector<std::string> out;
        for (const auto& c : SdkRecorder::Calls()) {
            if (c.service == "AppAnalytics" || c.service == "PushMessaging") out.push_back(c.service + "." + c.call);
        }
        return out;
    }
    std::shared_ptr<bingo::sdk::RecordingPushMessaging> push = std::make_shared<bingo::sdk::RecordingPushMessaging>();
    std::shared_ptr<ThreadCheckingTokenAttribution> tokens = std::make_shared<ThreadCheckingTokenAttribution>();
};

TEST_F(PushMessagingStart, TheReadyServiceSetsUpPushMessagingThenOpensTheGuardAndSendsT01) {
    GameManager* gm = MakeGameManager();
    auto* text = engine::GameObject::Create("TestText")->AddComponent<engine::Text>();
    gm->TestText = text;
    Step(2);
    // Both handlers are connected before the subscription and the permission request, so nothing
    // that those trigger can arrive without a receiver. T01 comes last, after the setup is
    // complete.
    const std::vector<std::string> expected = {
        "AppAnalytics.CheckAndFixDependencies",   "AppAnalytics.SetAnalyticsCollectionEnabled",
        "AppAnalytics.SetSessionTimeoutDuration", "PushMessaging.ConnectMessageReceived",
        "PushMessaging.ConnectTokenReceived",     "PushMessaging.SubscribeAsync",
        "PushMessaging.RequestPermissionAsync",   "AppAnalytics.LogEvent",
    };
    EXPECT_EQ(ServiceCalls(), expected);
    EXPECT_EQ(SdkRecorder::CallsOf("AppAnalytics", "SetAnalyticsCollectionEnabled")[0].args["enabled"], true);
    EXPECT_EQ(SdkRecorder::CallsOf("AppAnalytics", "SetSessionTimeoutDuration")[0].args["seconds"], 1800);
    EXPECT_EQ(SdkRecorder::CallsOf("PushMessaging", "SubscribeAsync")[0].args["topic"], "TestTopic");
    const auto t01 = SdkRecorder::CallsOf("AppAnalytics", "LogEvent");
    ASSERT_EQ(t01.size(), 1u);
    EXPECT_EQ(t01[0].args["event"], "T01");
    EXPECT_TRUE(t01[0].args["parameters"].empty());
    EXPECT_TRUE(GameManager::isFirebaseInitialized);
    EXPECT_EQ(text->text(), "InitializeFirebase 成功，添加链接回调函数成功");
}

TEST_F(PushMessagingStart, WithoutATestTextTheStartIsTheSame) {
    MakeGameManager();
    Step(2);
    EXPECT_TRUE(GameManager::isFirebaseInitialized);
    // The four calls are the two connections, the subscription and the permission request; a null
    // TestText must not cut the sequence short.
    EXPECT_EQ(SdkRecorder::CallsOf("PushMessaging").size(), 4u);
}

TEST_F(PushMessagingStart, MissingDependenciesLogTheStatusAndSetUpNothing) {
    SdkRecorder::SetDependencyStatus("unavailable-updating");
    testsupport::LogCapture log(true);
    MakeGameManager();
    Step(2);
    EXPECT_TRUE(log.Contains("unavailable-updating", engine::LogType::Error));
    EXPECT_FALSE(GameManager::isFirebaseInitialized);
    EXPECT_TRUE(SdkRecorder::CallsOf("PushMessaging").empty());
    EXPECT_TRUE(SdkRecorder::CallsOf("AppAnalytics", "SetAnalyticsCollectionEnabled").empty());
    EXPECT_TRUE(SdkRecorder::CallsOf("AppAnalytics", "LogEvent").empty());
    // A token that comes anyway reaches nobody.
    push->FireToken("sender", "tok");
    // A posted token would be handled in this step, so the empty result after it shows that no
    // handler was connected.
    Step(1);
    EXPECT_TRUE(SdkRecorder::CallsOf("TokenAttribution", "SetPushToken").empty());
}

TEST_F(PushMessagingStart, NotificationsFromTheServiceThreadAreHandledOnTheMainThread) {
    MakeGameManager();
    Step(2);
    testsupport::LogCapture log(true);
    const std::string token = "push-token-SECRET-77";
    bingo::sdk::PushMessage m;
    m.messageId = "m-9";
    m.body = "Come back";
    m.link = "https://example.invalid/x";
    m.data = {{"k", "v"}, {"n", "2"}};
    // Stands in for the service's own thread. Capturing by reference is fine because the thread is
    // joined before token and m go out of scope.
    std::thread service([&] {
        push->FireToken("sender", token);
        push->FireMessage("sender", m);
    });
    service.join();
    EXPECT_TRUE(tokens->onMainThread.empty()) << "posted, not run on the service's thread";
    EXPECT_FALSE(log.Contains("380行 收到通知"));
    Step(1);
    // Exactly one entry, and it is true: the token was passed on once, from the main thread.
    EXPECT_EQ(tokens->onMainThread, std::vector<bool>{true});
    EXPECT_EQ(log.All().find(token), std::string::npos);
    const char* lines[] = {"380行 收到通知 MessageId:m-9", "Received a new message", "body: Come back",
                           "link: https://example.invalid/x", "data:", "  k: v", "  n: 2"};
    for (const char* line : lines) EXPECT_TRUE(log.Contains(line)) << line;
    // The message has no title, and an empty field gets no line, unlike the body and the link that
    // were set.
    EXPECT_FALSE(log.Contains("title: "));
}

}  // namespace

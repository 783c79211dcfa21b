// SDK stand-ins: every call recorded in order, secrets masked, callbacks answered.
#include "services/sdk/SdkRecorder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace bingo::sdk;

namespace {
class SdkRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { SdkServices::ResetStatics(); }
    void TearDown() override { SdkServices::ResetStatics(); }
};
}  // namespace

TEST_F(SdkRecorderTest, CallsAreRecordedInOrderWithTheirArguments) {
    SdkServices::Attribution().TrackEvent("af_login", {});
    SdkServices::TokenAttribution().TrackEvent("tok1", {{"U", "5"}});
    SdkServices::ProductAnalytics().Login("12");
    SdkServices::ProductAnalytics().Track("UserLogin", {{"n", 3}});
    SdkServices::AppAnalytics().LogEvent("T07", {{"themeid", "4"}});
    SdkServices::EventTracking().Track("HotUpdate_Start", {{"fileCount", "3"}});
    SdkServices::AdMediation().ShowRewardedAd("Reward_daily");
    const auto calls = SdkRecorder::Calls();
    // Asserted rather than expected, because the indexed reads below would run past the end of a
    // shorter list.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].service, "Attribution");
    EXPECT_EQ(calls[0].args["event"], "af_login");
    EXPECT_EQ(calls[1].args["callbackParameters"]["U"], "5");
    EXPECT_EQ(calls[2].args["accountId"], "12");
    // Product analytics payloads keep their JSON types, so 3 comes back as a number, while the
    // event-tracking count below is the text "3".
    EXPECT_EQ(calls[3].args["properties"]["n"], 3);
    // App analytics parameters are recorded as an array of [name, value] pairs, so [0][1] is the
    // value of the first pair.
    EXPECT_EQ(calls[4].args["parameters"][0][1], "4");
    EXPECT_EQ(calls[5].args["properties"]["fileCount"], "3");
    EXPECT_EQ(SdkRecorder::CallsOf("AdMediation", "ShowRewardedAd").size(), 1u);
}

TEST_F(SdkRecorderTest, AdKeyIsNeverRecordedOrLogged) {
    testsupport::LogCapture log;
    bool initialised = false;
    auto& ads = SdkServices::AdMediation();
    // The callback has to be registered first: initialised is checked as soon as InitializeSdk
    // returns, with no step or wait in between.
    ads.SetInitializedCallback([&] { initialised = true; });
    ads.SetSdkKey("super-secret-key");
    ads.SetUserId("77");
    ads.InitializeSdk();
    EXPECT_TRUE(initialised);
    EXPECT_EQ(log.All().find("super-secret-key"), std::string::npos);
    EXPECT_EQ(SdkRecorder::CallsOf("AdMediation", "SetSdkKey")[0].args["key"], "***");
}

TEST_F(SdkRecorderTest, CallbacksAnswerWithTheScriptedReplies) {
    // Starts true so that a callback that is never invoked fails the test.
    bool available = true;
    SdkRecorder::SetDependenciesAvailable(false);
    SdkServices::AppAnalytics().CheckAndFixDependencies(
        [&](const std::string& status) { available = status == AppAnalyticsSdk::kDependenciesAvailable; });
    EXPECT_FALSE(available);
    std::string result, error;
    SdkRecorder::SetGraphReply("{\"data\":{}}", "");
    SdkServices::Social().GraphRequest("/me/picture", "GET", [&](const std::string& r, const std::string& e) {
        result = r;
        error = e;
    });
    EXPECT_EQ(result, "{\"data\":{}}");
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(SdkRecorder::CallsOf("Social")[0].args["path"], "/me/picture");
}

TEST_F(SdkRecorderTest, AnInstalledImplementationReplacesTheRecorder) {
    struct Mine : ProductAnalyticsSdk {
        int logins = 0;
        void Login(const std::string&) override { ++logins; }
        void EnableAutoTrack(int) override {}
        void Track(const std::string&, const nlohmann::ordered_json&) override {}
    };
    // The test keeps its own pointer so that the login count can be read after the object is
    // handed to the services.
    auto mine = std::make_shared<Mine>();
    SdkServices::Install(mine);
    SdkServices::ProductAnalytics().Login("1");
    EXPECT_EQ(mine->logins, 1);
    EXPECT_TRUE(SdkRecorder::Calls().empty());
    // Drops the installed object, so the same Login call reaches the recorder again.
    SdkServices::ResetStatics();
    SdkServices::ProductAnalytics().Login("1");
    EXPECT_EQ(SdkRecorder::Calls().size(), 1u);
}

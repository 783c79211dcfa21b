// The attribution recorder: both attribution services, the token map, the gameplay events and their order.
#include "services/RecordPush.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "services/UPTraceApiHelper.h"
#include "services/sdk/SdkRecorder.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "support/LogCapture.h"

#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bingo::Player;
using bingo::RecordPush;
using bingo::sdk::SdkRecorder;

// Checks which services each RecordPush event reaches, with which arguments and in what order.
// SdkRecorder keeps the calls, and this helper flattens them to text lines, so comparing the whole
// list catches a missing, extra or reordered call. What is sent depends on shared static state:
// tokens in BuildSettings, player values in Player and the app-analytics flag in AppState. The
// fixture therefore resets all of it around each test, and a test sets what it needs before
// sending.
std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const auto& c : SdkRecorder::Calls()) out.push_back(c.service + "." + c.call + " " + c.args.dump());
    return out;
}

class RecordPushTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // The clock is restored here as well, because the version test replaces both its source and
    // its UTC offset.
    void TearDown() override {
        Reset();
        engine::WallClock::ResetStatics();
    }
    // Run before and after each test, so that neither tokens nor recorded calls carry over. The
    // app-analytics flag ends up false, and tests that expect those calls must switch it on.
    static void Reset() {
        bingo::sdk::SdkServices::ResetStatics();
        SdkRecorder::Clear();
        bingo::BuildSettings::ResetStatics();
        RecordPush::ResetStatics();
        Player::ResetStatics();
        bingo::AppState::isFirebaseInitialized = false;
    }
    testsupport::LogCapture capture_{true};
};

TEST_F(RecordPushTest, EventsWithoutTokenReachOnlyTheFirstService) {
    // The setting's key is a fixed prefix plus the event name, so this gives T07 a token.
    bingo::BuildSettings::SetString("AttributionEventToken_T07", "ab12cd");
    RecordPush::SF_Custom("T07", {{"themeid", "3"}, {"a", "b"}});
    // Has no token, so only the first service gets it.
    RecordPush::SF_Custom("not_in_map", {{"x", "1"}});
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           R"(Attribution.TrackEvent {"event":"T07","values":{"themeid":"3","a":"b"}})",
                           R"(TokenAttribution.TrackEvent {"token":"ab12cd","callbackParameters":{"themeid":"3","a":"b"}})",
                           R"(Attribution.TrackEvent {"event":"not_in_map","values":{"x":"1"}})"}));
    // Every name of the fixed list can carry a token; others never do.
    bingo::BuildSettings::SetString("AttributionEventToken_bogus", "zz99zz");
    // The token map has to be built again with the bogus setting in place; otherwise its absence
    // would prove nothing.
    RecordPush::ResetStatics();
    const auto& tokens = RecordPush::Adjust_EventName_EventToken_Dic();
    EXPECT_EQ(tokens.count("T07"), 1u);
    EXPECT_EQ(tokens.count("bogus"), 0u);
}

TEST_F(RecordPushTest, GameplayEventsAndTheirAppAnalyticsParameters) {
    // The values differ from one another, so a swapped parameter shows up. In the expected texts
    // 77 appears as U, 6 as T, 2 as N, 150 as K, 9 as L and 1 as V.
    Player::pid = 77;
    Player::gameId = 6;
    Player::userChooseCardNum = 2;
    Player::ticket = 150;
    Player::level = 9;
    Player::vipLevel = 1;
    bingo::AppState::isFirebaseInitialized = true;
    struct Case {
        const char* name;
        std::function<void()> call;
        // A JSON object here, while the app-analytics parameters are a list of pairs.
        std::string values;      // the first service's values
        std::string parameters;  // the app-analytics parameters
    };
    // ChooseCard_MAIN_2 sends its own arguments, whereas MAIN_3 and MAIN_4 take the game id and
    // card count from Player. The shop time is capped at 200, so 350 becomes 200 and 45 stays, but
    // there is no lower limit: -3 goes out as it is. Gift id 4001 gives type 0; 4002 and an empty
    // id give 1.
    const std::vector<Case> cases = {
        {"T07", [] { RecordPush::ClickGame_MAIN_1(6); }, R"({"themeid":"6"})", R"([["themeid","6"]])"},
        {"T08", [] { RecordPush::ChooseCard_MAIN_2(3, 4); }, R"({"T":"3","N":"4"})", R"([["T","3"],["N","4"]])"},
        {"T09", [] { RecordPush::ChooseCard_MAIN_3(); }, R"({"T":"6","N":"2"})", R"([["T","6"],["N","2"]])"},
        {"T10", [] { RecordPush::OverGame_MAIN_4("win", 2, 95); },
         R"({"T":"6","N":"2","S":"win","B":"2","D":"95"})",
         R"([["T","6"],["N","2"],["S","win"],["B","2"],["D","95"]])"},
        {"T0C6", [] { RecordPush::InShopViewTime(350); }, R"({"T":"200"})", R"([["T","200"]])"},
        {"T0C6", [] { RecordPush::InShopViewTime(45); }, R"({"T":"45"})", R"([["T","45"]])"},
        {"T0C6", [] { RecordPush::InShopViewTime(-3); }, R"({"T":"-3"})", R"([["T","-3"]])"},
        {"T0N", [] { RecordPush::SendGiftWithId("4001"); }, R"({"type":"0"})", R"([["type","0"]])"},
        {"T0N", [] { RecordPush::SendGiftWithId("4002"); }, R"({"type":"1"})", R"([["type","1"]])"},
        {"T0N", [] { RecordPush::SendGiftWithId(""); }, R"({"type":"1"})", R"([["type","1"]])"},
        {"T0F", [] { RecordPush::EnterHall(); }, R"({"K":"150","L":"9","V":"1","U":"77"})",
         R"([["K","150"],["L","9"],["V","1"],["U","77"]])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must leave exactly two calls, so the earlier ones are dropped first. No tokens
        // are set here, which is why the token service does not appear.
        SdkRecorder::Clear();
        c.call();
        EXPECT_EQ(Calls(), (std::vector<std::string>{
                               std::string(R"(Attribution.TrackEvent {"event":")") + c.name + R"(","values":)" +
                                   c.values + "}",
                               std::string(R"(AppAnalytics.LogEvent {"event":")") + c.name + R"(","parameters":)" +
                                   c.parameters + "}"}));
    }
}

TEST_F(RecordPushTest, ProtectionAndRechargeLevelsSendToAllThreeInOrder) {
    bingo::AppState::isFirebaseInitialized = true;
    // Only T0Q_E gets a token. It therefore makes four calls, the token service coming second,
    // while T0Q_P makes three.
    bingo::BuildSettings::SetString("AttributionEventToken_T0Q_E", "e0e0e0");
    RecordPush::ReachTheProtectionLevel();
    RecordPush::ReachRechargeLevel();
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           R"(Attribution.TrackEvent {"event":"T0Q_E","values":{}})",
                           R"(TokenAttribution.TrackEvent {"token":"e0e0e0","callbackParameters":{}})",
                           R"(EventTracking.TrackKey {"event":"T0Q_E"})",
                           R"(AppAnalytics.LogEvent {"event":"T0Q_E","parameters":[]})",
                           R"(Attribution.TrackEvent {"event":"T0Q_P","values":{}})",
                           R"(EventTracking.TrackKey {"event":"T0Q_P"})",
                           R"(AppAnalytics.LogEvent {"event":"T0Q_P","parameters":[]})"}));
}

TEST_F(RecordPushTest, VersionEventAndAppAnalyticsGuard) {
    // The event carries local time: the instant set below is 16:51:23 UTC, and the 60 minutes make
    // it 17:51:23.
    engine::WallClock::SetUtcOffsetMinutes(60);
    engine::WallClock::SetSource([] { return engine::DateTime::FromUnixSeconds(1798390283).Ticks; });
    RecordPush::SF_ShowVersion();
    RecordPush::FirebaseAnalytics_Custom("ShopOpen");  // not initialised: dropped
    RecordPush::ClickGame_MAIN_1(1);                   // attribution still sent
    bingo::AppState::isFirebaseInitialized = true;
    RecordPush::FirebaseAnalytics_Custom("ShopOpen");
    // ShopOpen appears once, from the second call. The first was not held back for sending later,
    // and the T07 event sent while the flag was off has no app-analytics entry.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           R"(Attribution.TrackEvent {"event":"af_showVersion_1.0.0","values":{"time":"12/27/2026 17:51:23"}})",
                           R"(Attribution.TrackEvent {"event":"T07","values":{"themeid":"1"}})",
                           R"(AppAnalytics.LogEvent {"event":"ShopOpen","parameters":[]})"}));
}

}  // namespace

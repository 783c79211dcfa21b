// The analytics event catalogue: per operation, each sink's code and payload in order, and the sink order.
#include "services/UPTraceApiHelper.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "services/RecordPush.h"
#include "services/sdk/SdkRecorder.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bingo::Player;
using bingo::UPTraceApiHelper;
using bingo::sdk::SdkRecorder;

// Every recorded call as "Service.Call {args}", in order.
std::vector<std::string> Calls() {
    // The dump keeps the keys in the order they were added, so comparing these strings checks
    // payload order as well as content: U, L, M is not alphabetical and would fail if the keys
    // were sorted.
    std::vector<std::string> out;
    for (const auto& c : SdkRecorder::Calls()) out.push_back(c.service + "." + c.call + " " + c.args.dump());
    return out;
}

// Fixture over process-wide state: the recorder, build settings, push, helper and player are all
// static, so each test starts and ends with them reset. A test that needs a player calls
// SetUpPlayer itself; without it the bag is empty and app analytics stays off.
class UPTraceApiHelperTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        // Without this, an SDK object installed by one test would go on receiving the calls of the
        // next one.
        bingo::sdk::SdkServices::ResetStatics();
        SdkRecorder::Clear();
        bingo::BuildSettings::ResetStatics();
        bingo::RecordPush::ResetStatics();
        UPTraceApiHelper::ResetStatics();
        Player::ResetStatics();
        // App analytics events are sent only while this flag is true; the other sinks ignore it.
        bingo::AppState::isFirebaseInitialized = false;
    }
    // Gives the player recognisable values, so that a payload shows which field landed under which
    // key. The id needs more than 32 bits, so a narrowed conversion would show. The two bag
    // entries add up to 3 + 10 = 13, the total that T0F reports.
    void SetUpPlayer() {
        Player::pid = 1234567890123;
        Player::level = 12;
        Player::vipLevel = 3;
        Player::gameId = 5;
        Player::userChooseCardNum = 4;
        // Negative on purpose: the payloads must carry the sign, as "-7".
        Player::ticket = -7;
        Player::IsNewUser = 1;
        Player::itemDict = {{7, 3}, {9, 10}};
        bingo::AppState::isFirebaseInitialized = true;
        // Token attribution identifies an event by a token looked up from its code, so the rows
        // for T0Q and T0B below expect these values where the other sinks show the code.
        bingo::BuildSettings::SetString("AttributionEventToken_T0Q", "q1w2e3");
        bingo::BuildSettings::SetString("AttributionEventToken_T0B", "b1b2b3");
    }
    testsupport::LogCapture capture_{true};
};

TEST_F(UPTraceApiHelperTest, OperationsSendTheirCodesAndPayloadsToEachSink) {
    SetUpPlayer();
    // One row per operation: a name for failure messages, the call, and the complete list of
    // recorded calls in sending order. An extra, absent or reordered sink therefore fails the row.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    // The player id opens each payload that carries it, so this fragment is spliced in after the
    // opening brace. App analytics rows spell it out instead, because their parameters are pairs
    // in an array.
    const std::string U = R"("U":"1234567890123")";
    // A code has meaning only within its sink: TicketChange is T0G for event tracking but T0Q for
    // the others, while event tracking's own T0Q is UserLevelUp. Some values are derived.
    // ItemChange takes 5 from the 3 held of item 7 and reports A as 0, not -2. TicketChange
    // reports the player's current ticket, -7, as A, whereas CardChange passes on its argument,
    // 11. AdsBtnShow reports R as 0 because no readiness hook is set here.
    const std::vector<Case> cases = {
        {"GameStart", [] { UPTraceApiHelper::GameStart("1.5"); },
         {R"(EventTracking.Track {"event":"T08","properties":{)" + U +
          R"(,"L":"12","M":"0","G":"5","A":"4","MP":"1.5"}})"}},
        {"GameEnd", [] { UPTraceApiHelper::GameEnd(300, 25, 2, -1, 1, 0, "2"); },
         {R"(EventTracking.Track {"event":"T09","properties":{)" + U +
          R"(,"M":"0","G":"5","A":"4","D":"300","L":"12","R":"25","P":"2","S":"-1","F":"1","I":"0","MP":"2"}})"}},
        {"Guide", [] { UPTraceApiHelper::Guide("1"); },
         {R"(EventTracking.Track {"event":"T0A","properties":{)" + U + R"(,"I":"1"}})",
          R"(Attribution.TrackEvent {"event":"T0A","values":{"itemid":"1"}})",
          R"(AppAnalytics.LogEvent {"event":"T0A","parameters":[["itemid","1"]]})"}},
        {"GuideFinish", [] { UPTraceApiHelper::GuideFinish(); },
         {R"(EventTracking.TrackValue {"event":"T0A_F","value":"1234567890123"})"}},
        {"TicketChange", [] { UPTraceApiHelper::TicketChange("buy", "10", "0"); },
         {R"(EventTracking.Track {"event":"T0G","properties":{)" + U +
              R"(,"M":"0","G":"5","E":"buy","I":"2","C":"10","A":"-7","O":"0"}})",
          R"(Attribution.TrackEvent {"event":"T0Q","values":{)" + U +
              R"(,"T":"5","N":"4","E":"buy","I":"ticket","C":"10","A":"-7","O":"0"}})",
          R"(TokenAttribution.TrackEvent {"token":"q1w2e3","callbackParameters":{)" + U +
              R"(,"T":"5","N":"4","E":"buy","I":"ticket","C":"10","A":"-7","O":"0"}})",
          R"(AppAnalytics.LogEvent {"event":"T0Q","parameters":[["U","1234567890123"],["T","5"],["N","4"],)"
          R"(["E","buy"],["I","ticket"],["C","10"],["A","-7"],["O","0"]]})"}},
        {"ItemChange", [] { UPTraceApiHelper::ItemChange("use", "7", "5", "1"); },
         {R"(EventTracking.Track {"event":"T0H","properties":{)" + U +
              R"(,"M":"0","G":"5","E":"use","I":"7","C":"5","A":"0","O":"1"}})",
          R"(AppAnalytics.LogEvent {"event":"T0R","parameters":[["U","1234567890123"],["T","5"],["N","4"],)"
          R"(["E","use"],["I","7"],["C","5"],["A","0"],["O","1"]]})"}},
        {"CardChange", [] { UPTraceApiHelper::CardChange("win", "c9", "2", "11", "0"); },
         {R"(EventTracking.Track {"event":"T0CARD","properties":{)" + U +
          R"(,"M":"0","E":"win","I":"c9","C":"2","A":"11","O":"0"}})"}},
        {"UserLevelUp", [] { UPTraceApiHelper::UserLevelUp("12"); },
         {R"(EventTracking.Track {"event":"T0Q","properties":{)" + U + R"(,"L":"12"}})",
          R"(Attribution.TrackEvent {"event":"T0B","values":{)" + U + R"(,"A":"12"}})",
          R"(TokenAttribution.TrackEvent {"token":"b1b2b3","callbackParameters":{)" + U + R"(,"A":"12"}})",
          R"(AppAnalytics.LogEvent {"event":"T0B","parameters":[["U","1234567890123"],["A","12"]]})"}},
        {"UserTicketNotEnough", [] { UPTraceApiHelper::UserTicketNotEnough(); },
         {R"(EventTracking.Track {"event":"T0B","properties":{)" + U + R"(,"M":"0","G":"5","C":"-7"}})",
          R"(Attribution.TrackEvent {"event":"T0P","values":{"T":"5","K":"-7"}})",
          R"(AppAnalytics.LogEvent {"event":"T0P","parameters":[["T","5"],["K","-7"]]})"}},
        {"ClickHallIcon", [] { UPTraceApiHelper::ClickHallIcon("hallSetting"); },
         {R"(EventTracking.Track {"event":"T06","properties":{)" + U + R"(,"L":"hallSetting"}})"}},
        {"AdsBtnShow", [] { UPTraceApiHelper::AdsBtnShow("Reward_daily"); },
         {R"(EventTracking.Track {"event":"T0R","properties":{)" + U +
          R"(,"I":"Reward_daily","R":"0","E":"1","S":"1"}})"}},
        {"T0F", [] { UPTraceApiHelper::T0F(40, 3, 17); },
         {R"(EventTracking.Track {"event":"T0F","properties":{)" + U +
          R"(,"L":"12","V":"3","A":"-7","B":"13","F":"1","D":"40","K":"3","N":"17"}})"}},
        {"NoParameterUpload", [] { UPTraceApiHelper::NoParameterUpload("T0Q_E"); },
         {R"(EventTracking.TrackKey {"event":"T0Q_E"})"}},
        {"HotUpdate_Start", [] { UPTraceApiHelper::HotUpdate_Start("3"); },
         {R"(EventTracking.Track {"event":"HotUpdate_Start","properties":{"fileCount":"3"}})"}},
        {"HotUpdate_Over", [] { UPTraceApiHelper::HotUpdate_Over(); },
         {R"(EventTracking.TrackKey {"event":"HotUpdate_Over"})"}},
        {"HotUpdate_Error", [] { UPTraceApiHelper::HotUpdate_Error("File_LoadManager_Fun_CreateFile_Line_1364", "a.csv", "disk full"); },
         {R"(EventTracking.Track {"event":"HotUpdate_Error","properties":{"sign":"File_LoadManager_Fun_CreateFile_Line_1364","fileName":"a.csv","error":"disk full"}})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only this row's calls in the recorder for the comparison.
        SdkRecorder::Clear();
        // The player is set up once for all rows, so the table also relies on operations leaving
        // it alone: T0F still counts 13 items although ItemChange ran earlier.
        c.call();
        EXPECT_EQ(Calls(), c.expected);
    }
}

TEST_F(UPTraceApiHelperTest, ItemChangeCountAfterTheChange) {
    // Only item 7 is held; item 8 is absent and counts as 0, so adding 5 gives 5 and taking 5
    // gives 0.
    Player::itemDict = {{7, 3}};
    // Direction "0" adds and other text subtracts, so "x" gives 3 - 2 = 1. The change may itself
    // be negative: 3 - (-2) = 5. Surrounding spaces and a leading plus are accepted, giving 3 + 1
    // = 4. A result below zero becomes 0, and 3 + 2147483647 stops at the largest 32-bit value.
    const struct {
        const char* item;
        const char* change;
        const char* direction;
        std::int32_t expected;
    } cases[] = {
        {"7", "5", "1", 0},  {"7", "5", "0", 8}, {"8", "5", "0", 5}, {"8", "5", "1", 0},
        {"7", "2", "x", 1},  {"7", "-2", "1", 5}, {" 7 ", "+1", "0", 4},
        {"7", "2147483647", "0", 2147483647},  // kept in range instead of wrapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.change + " " + c.direction);
        EXPECT_EQ(UPTraceApiHelper::CountAfterChange(c.item, c.change, c.direction), c.expected);
    }
    EXPECT_EQ(Player::itemDict.at(7), 3);  // the bag itself is not changed
}

TEST_F(UPTraceApiHelperTest, ItemChangeWithNonIntegerArgumentsThrowsAndSendsNothing) {
    // With app analytics switched on as well, the empty list at the end covers that sink too.
    bingo::AppState::isFirebaseInitialized = true;
    // The rows cover a word, a decimal, empty text, trailing letters and a number too large for 32
    // bits. Item and change are both parsed strictly, and trailing characters are not ignored.
    for (const auto& [item, change] : std::vector<std::pair<std::string, std::string>>{
             {"seven", "1"}, {"7", "1.5"}, {"", "1"}, {"7", "5abc"}, {"7", "99999999999"}}) {
        SCOPED_TRACE(item + " " + change);
        EXPECT_ANY_THROW(UPTraceApiHelper::ItemChange("use", item, change, "0"));
    }
    // Callers can tell the two failures apart: malformed text is an invalid argument, a number too
    // large is out of range.
    EXPECT_THROW(UPTraceApiHelper::ItemChange("use", "x", "1", "0"), std::invalid_argument);
    EXPECT_THROW(UPTraceApiHelper::ItemChange("use", "7", "99999999999", "0"), std::out_of_range);
    // Both numbers have to be parsed before the first sink is called; otherwise event tracking,
    // which comes first, would already hold an event when the exception leaves.
    EXPECT_TRUE(SdkRecorder::Calls().empty());
}

TEST_F(UPTraceApiHelperTest, EmptyBagAndAdReadiness) {
    // SetUpPlayer is not called, so the bag is empty and its total must be sent as "0" rather than
    // left out.
    UPTraceApiHelper::T0F(0, 0, 0);
    // Ad readiness is asked through this replaceable hook; returning true turns R into "1", where
    // the AdsBtnShow row without a hook has "0".
    UPTraceApiHelper::rewardedAdReady = [] { return true; };
    UPTraceApiHelper::ClickAdsBtn("Reward_room");
    const auto calls = SdkRecorder::Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args["properties"]["B"], "0");
    EXPECT_EQ(calls[1].args["event"], "T0O");
    EXPECT_EQ(calls[1].args["properties"]["R"], "1");
    EXPECT_EQ(calls[1].args["properties"]["I"], "Reward_room");
}

TEST_F(UPTraceApiHelperTest, AppAnalyticsNotReadyDropsOnlyItsPart) {
    SetUpPlayer();
    // Has to follow SetUpPlayer, which turns the flag on.
    bingo::AppState::isFirebaseInitialized = false;
    UPTraceApiHelper::UserLevelUp("13");
    UPTraceApiHelper::ReconnectViewShow();
    std::vector<std::string> services;
    for (const auto& c : SdkRecorder::Calls()) {
        // Token attribution calls have no "event" entry, so the label falls back to the token, and
        // to empty text if neither is present.
        services.push_back(c.service + " " + c.args.value("event", c.args.value("token", std::string())));
    }
    // UserLevelUp keeps three of the four calls it makes in the table above, and ReconnectViewShow
    // keeps two. A sink that is not ready neither stops the rest nor changes their order.
    EXPECT_EQ(services, (std::vector<std::string>{"EventTracking T0Q", "Attribution T0B", "TokenAttribution b1b2b3",
                                                  "EventTracking T0OFF", "Attribution T0OFF"}));
    // The log line is still written while app analytics is off.
    EXPECT_TRUE(capture_.Contains("682行 上报 T0OFF"));
}

TEST_F(UPTraceApiHelperTest, ReconnectSuccessReachesAllThreeSinks) {
    SetUpPlayer();
    UPTraceApiHelper::ReconnectSuccess();
    std::vector<std::string> services;
    // Only service and call names are compared, so this test fixes which sinks are reached and in
    // what order, not their payloads.
    for (const auto& c : SdkRecorder::Calls()) services.push_back(c.service + "." + c.call);
    EXPECT_EQ(services, (std::vector<std::string>{"EventTracking.Track", "Attribution.TrackEvent",
                                                  "AppAnalytics.LogEvent"}));
    EXPECT_TRUE(capture_.Contains("705行 上报 T0REC"));
}

}  // namespace

namespace {

// An SDK of its own, installed where every caller looks services up.
struct OwnEventTracking : bingo::sdk::EventTrackingSdk {
    // Event codes in arrival order. All three tracking calls append here, so their order relative
    // to each other is checked; values and payloads are dropped.
    std::vector<std::string> events;
    // Neither callback is invoked, so code that waits for an answer from Init gets none from this
    // object.
    void Init(std::function<void(const std::string&)>, std::function<void(const std::string&)>) override {}
    void TrackKey(const std::string& e) override { events.push_back(e); }
    void TrackValue(const std::string& e, const std::string&) override { events.push_back(e); }
    void Track(const std::string& e, const bingo::sdk::NamedTexts&) override { events.push_back(e); }
};
// Flattens each event into one line, the code followed by " name=value" for each entry in the
// order given. A T05 event with T, A and U becomes "T05 T=1 A=0 U=9", so a reordered payload fails
// a plain string comparison.
struct OwnAttribution : bingo::sdk::AttributionSdk {
    std::vector<std::string> events;
    void TrackEvent(const std::string& e, const bingo::sdk::NamedTexts& values) override {
        std::string line = e;
        for (const auto& [k, v] : values) line += " " + k + "=" + v;
        events.push_back(line);
    }
    // A version of its own, which must turn up in the name of the show-version event below.
    std::string SdkVersion() const override { return "9.9"; }
};

TEST_F(UPTraceApiHelperTest, AnInstalledSdkGetsTheCatalogueAndTheAttributionRecorderAlike) {
    auto tracking = std::make_shared<OwnEventTracking>();
    auto attribution = std::make_shared<OwnAttribution>();
    // Each object replaces one service only; the others keep their recorder.
    bingo::sdk::SdkServices::Install(tracking);
    bingo::sdk::SdkServices::Install(attribution);
    SetUpPlayer();

    UPTraceApiHelper::ReconnectViewShow();
    UPTraceApiHelper::HotUpdate_Start("3");
    UPTraceApiHelper::HotUpdate_Over();
    UPTraceApiHelper::GuideFinish();
    // RecordPush looks its SDK up in the same place as the catalogue, so these three events must
    // reach the same installed object.
    bingo::RecordPush::SF_Login();
    bingo::RecordPush::SF_Custom("T05", {{"T", "1"}, {"A", "0"}, {"U", "9"}});
    bingo::RecordPush::SF_ShowVersion();

    // Exactly the four catalogue operations appear here; the RecordPush calls add nothing to event
    // tracking.
    EXPECT_EQ(tracking->events, (std::vector<std::string>{"T0OFF", "HotUpdate_Start", "HotUpdate_Over", "T0A_F"}));
    // One event comes from ReconnectViewShow and three from RecordPush. The two hot-update calls
    // and GuideFinish send nothing to attribution.
    ASSERT_EQ(attribution->events.size(), 4u);
    EXPECT_EQ(attribution->events[0], "T0OFF U=1234567890123 M=0 G=5");
    EXPECT_EQ(attribution->events[1], "af_login");
    EXPECT_EQ(attribution->events[2], "T05 T=1 A=0 U=9") << "the caller's order";
    // The time differs from run to run, so only the beginning is compared; rfind with position 0
    // returns 0 exactly when the text starts with the prefix.
    EXPECT_EQ(attribution->events[3].rfind("af_showVersion_9.9 time=", 0), 0u);
    EXPECT_TRUE(SdkRecorder::CallsOf("EventTracking").empty()) << "nothing went to the stand-ins";
    EXPECT_TRUE(SdkRecorder::CallsOf("Attribution").empty());
}

}  // namespace

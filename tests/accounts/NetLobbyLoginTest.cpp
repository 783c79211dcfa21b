// Hall connection logins against the loopback protocol server: the exact bytes of each form of request
// 100, the re-login after a reopen with each stored identity, the login reply 101 filling the player's
// state and the hall tables and running its steps in order, replies that are refused or ignored, and no
// credential in any log line.
#include "support/net/NetLobbyFixture.h"
#include "accounts/MaxAdsManager.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>

using namespace lobbytest;

namespace {

// Builds the expected request by hand: the kind as a 32-bit integer, then each text in the order
// given. The tests compare it with what the server received, so the order and the integer's width
// must match what the lobby writes.
Package LoginRequest(std::int32_t kind, std::initializer_list<std::string> texts) {
    Package p(PackCommand::CS_Login);
    p.Write(kind);
    for (const auto& t : texts) p.Write(t);
    return p;
}

// Flattens the recorded calls into "service.call" texts, with the event name added where there is
// one, such as "EventTracking.Track:T03", so one vector comparison checks both the set and the
// order of calls.
std::vector<std::string> CallNames() {
    std::vector<std::string> out;
    for (const auto& c : sdk::SdkRecorder::Calls()) {
        std::string name = c.service + "." + c.call;
        if (c.args.contains("event")) name += ":" + c.args["event"].get<std::string>();
        // The token is added for TokenAttribution alone, because login calls carry a "token"
        // argument as well, and their entries should stay plain names.
        if (c.args.contains("token") && c.service == "TokenAttribution") name += ":" + c.args["token"].get<std::string>();
        out.push_back(name);
    }
    return out;
}

// Returns the first call that matches, or null; an empty event matches a call with or without one.
// The result points into the vector passed in, so a caller that reads its arguments keeps that
// vector in a local first. Where the recorder's list is passed directly, the pointer is only
// tested for null.
const sdk::SdkCall* FindCall(const std::vector<sdk::SdkCall>& calls, const std::string& service,
                             const std::string& call, const std::string& event = {}) {
    for (const auto& c : calls) {
        if (c.service != service || c.call != call) continue;
        // contains() comes before the lookup because operator[] on a const json object must not be
        // used with a missing key.
        if (!event.empty() && (!c.args.contains("event") || c.args["event"] != event)) continue;
        return &c;
    }
    return nullptr;
}

class NetLobbyLoginTest : public NetLobbyFixture {
protected:
    NetLobbyLoginTest() {
        ads = engine::GameObject::Create("MaxAdsManager")->AddComponent<MaxAdsManager>();
        AppState::isFirebaseInitialized = true;
    }

    // The client's packages of one id as the server received them.
    static std::vector<PackagePtr> ReceivedOf(const LoopbackServer& server, PackCommand id) {
        // Filters by message id and keeps the order of arrival, so a test can look at logins alone
        // while markers or other packages share the connection.
        std::vector<PackagePtr> out;
        for (auto& p : server.Received()) {
            if (p->msgid == id) out.push_back(p);
        }
        return out;
    }

    // Two limited-time activities with hall buttons, and one that the table does not know.
    static void HallTables() {
        // Activity 7 leads to button 70 and activity 8 to button 80. The id left out is 99, which
        // the full reply test sends as well.
        for (auto [activity, sys] : {std::pair{7, 70}, std::pair{8, 80}}) {
            auto a = std::make_shared<ActivityModel>();
            a->Id = activity;
            a->sysId = sys;
            csvMod_Activity::dict.InsertOrAssign(activity, a);
            auto b = std::make_shared<SystemUIBtnModel>();
            b->Id = sys;
            // A start value that tells a countdown that was set from one left alone: after the
            // full reply, button 70 has 30 and button 80 still has -1.
            b->dayNum = -1;
            csvSystemUIBtnModel::dict.InsertOrAssign(sys, b);
        }
    }

    MaxAdsManager* ads = nullptr;
};

}  // namespace

// Sends four logins over one connection and compares the bodies in order of arrival. The call
// without arguments gives kind 0 with the account and the platform; the call with an id and a name
// gives kind 1 with id, name and platform.
TEST_F(NetLobbyLoginTest, EachFormOfTheLoginRequestHasItsExactBytes) {
    LoopbackServer server;
    Open(server);

    // Guest without a stored account: the device id becomes the account, and the next login sends it.
    lobby->SendLoginMessageToServer();
    // The first call had no stored account and this one finds the one just saved. Both requests
    // have the same bytes, so the checks of the two stores below are what show that the account
    // was kept, and where.
    lobby->SendLoginMessageToServer();
    ASSERT_TRUE(engine::SecureStore::Get(NetLobby::kAccountKey));
    EXPECT_EQ(engine::SecureStore::Get(NetLobby::kAccountKey)->reveal(), kDeviceId);
    EXPECT_FALSE(engine::Prefs::HasKey(NetLobby::kAccountKey)) << "a credential is not kept in the plain settings";

    lobby->SendLoginMessageToServer(std::string("fb-1001"), std::string("Ann"));
    lobby->SendLoginMessageToServer(std::string("apple.000123.abc"), std::string("Bo"));

    // The packages cross a real loopback connection, so the test waits for all four before it
    // reads the list.
    ASSERT_TRUE(server.WaitForPackages(4));
    const std::vector<Package> expected = {
        LoginRequest(0, {kDeviceId, "android"}),
        LoginRequest(0, {kDeviceId, "android"}),
        LoginRequest(1, {"fb-1001", "Ann", "android"}),
        LoginRequest(1, {"apple.000123.abc", "Bo", "android"}),
    };
    const auto got = server.Received();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(WireBody(*got[i]), BodyOf(expected[i])) << "request " << i;
}

// Sending a guest login is enough to move the account: the request carries the old value, the
// plain setting is gone afterwards and the secure store holds it.
TEST_F(NetLobbyLoginTest, AnAccountInThePlainSettingsMovesToTheSecureStoreAndIsSent) {
    LoopbackServer server;
    Open(server);
    engine::Prefs::SetString(NetLobby::kAccountKey, "older-guest-account-77");
    lobby->SendLoginMessageToServer();
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(WireBody(*server.Received()[0]), BodyOf(LoginRequest(0, {"older-guest-account-77", "android"})));
    EXPECT_FALSE(engine::Prefs::HasKey(NetLobby::kAccountKey));
    EXPECT_EQ(engine::SecureStore::Get(NetLobby::kAccountKey)->reveal(), "older-guest-account-77");
    // With the plain copy already removed, nothing is left that a later read could bring back, so
    // StoredAccount is empty after the delete.
    NetLobby::DeleteStoredAccount();
    EXPECT_FALSE(NetLobby::StoredAccount());
}

// Moving the account is part of StoredAccount itself, so no server is needed. The plain setting
// may be dropped only after the secure store has taken the value; otherwise a failed write would
// lose the guest's account.
TEST_F(NetLobbyLoginTest, AnAccountThatCannotMoveIntoTheSecureStoreStaysInThePlainSettings) {
    engine::Prefs::SetString(NetLobby::kAccountKey, "older-guest-account-78");
    // The secure store can't be written: a folder where its file should be.
    std::filesystem::create_directories(engine::SecureStore::FilePath() + "/inside");
    // Static state is reset after each change on disk, so that the store's next use does not rest
    // on what it held in memory before.
    engine::SecureStore::ResetStatics();
    ASSERT_TRUE(NetLobby::StoredAccount());
    // The second read in the failed state must still find the account, which shows that the failed
    // attempt of the first read took nothing away.
    EXPECT_EQ(NetLobby::StoredAccount()->reveal(), "older-guest-account-78");
    EXPECT_EQ(engine::Prefs::GetString(NetLobby::kAccountKey), "older-guest-account-78") << "not lost";
    std::filesystem::remove_all(engine::SecureStore::FilePath());
    engine::SecureStore::ResetStatics();
    // The path is free again, so this read repeats the move and succeeds; the checks below find
    // the value in the secure store and no longer in the plain settings.
    EXPECT_EQ(NetLobby::StoredAccount()->reveal(), "older-guest-account-78");
    EXPECT_FALSE(engine::Prefs::HasKey(NetLobby::kAccountKey)) << "moved once the secure store holds it";
    EXPECT_EQ(engine::SecureStore::Get(NetLobby::kAccountKey)->reveal(), "older-guest-account-78");
}

// One identity before a reopen and the login it should lead to. With both flags false the player
// is a guest.
struct ReloginCase {
    const char* what;
    bool fb, apple;
    const char* storedKey;  // setting stored before the reopen; null: none
    const char* storedValue;
    std::optional<std::vector<std::string>> sent;  // texts after the kind; none: nothing sent
    // The number written before the texts: 0 for the guest, 1 for Facebook and Apple. It is not
    // looked at when nothing should be sent.
    std::int32_t kind;
};

class NetLobbyReloginTest : public NetLobbyLoginTest, public ::testing::WithParamInterface<ReloginCase> {};

// Puts an open connection into a lost state, calls ReConnect, and checks that the reopen both
// clears that state and sends the login that fits the player's flags and the stored id.
TEST_P(NetLobbyReloginTest, AReopenLogsInAgainWithTheStoredIdentity) {
    const ReloginCase& c = GetParam();
    LoopbackServer server;
    // Counting starts before the first open, so that open is number 1 and the reopen is number 2,
    // the value waited for below.
    Count({PackCommand::CC_HallNet_Open});
    Open(server);
    Player::isFBLogin = c.fb;
    Player::isAppleIdLogin = c.apple;
    // The name is not stored with the id: the Facebook and Apple requests take it from the player,
    // which is why "Ann" is their second text.
    Player::name = "Ann";
    // The guest account belongs in the secure store, while the Facebook and Apple ids are plain
    // settings, so the key decides where the case's value goes.
    if (c.storedKey && std::string(c.storedKey) == NetLobby::kAccountKey) {
        engine::SecureStore::Set(c.storedKey, engine::Secret(c.storedValue));
    } else if (c.storedKey) {
        engine::Prefs::SetString(c.storedKey, c.storedValue);
    }
    // Lost for good: the watch's last stage, the device flag, a running overlay timer.
    AppState::GameNetStatu = GameNetStatu::HeartNetDisconnection;
    AppState::NetHasDisreconnecFromEngine = true;
    lobby->heartHasNet = false;
    overlay->BeginNetToSever();

    lobby->ReConnect();
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_HallNet_Open) == 2; }));
    // The reopen has to undo each of the three signs of loss set above; a leftover one would still
    // report the connection as lost.
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
    EXPECT_FALSE(AppState::NetHasDisreconnecFromEngine);
    EXPECT_TRUE(lobby->heartHasNet);
    EXPECT_FALSE(overlay->startNetToSever);

    // A marker after the reopen tells "nothing sent" from "not yet arrived".
    lobby->SendPacket(Package(PackCommand::CS_TestEdit));
    // Packages of one connection arrive in the order sent. Once the marker is there, a login sent
    // by the reopen before it would be there too, so an empty list really means that none was
    // sent.
    ASSERT_TRUE(StepUntil([&] { return !ReceivedOf(server, PackCommand::CS_TestEdit).empty(); }));
    const auto logins = ReceivedOf(server, PackCommand::CS_Login);
    if (!c.sent) {
        EXPECT_TRUE(logins.empty()) << c.what;
        return;
    }
    // Exactly one login also shows that the first open sent none by itself and that the reopen did
    // not send it twice.
    ASSERT_EQ(logins.size(), 1u) << c.what;
    Package expected(PackCommand::CS_Login);
    expected.Write(c.kind);
    for (const auto& t : *c.sent) expected.Write(t);
    EXPECT_EQ(WireBody(*logins[0]), BodyOf(expected)) << c.what;
}

// The first three cases each find their identity under their own key. In the last two there is no
// usable id, and the reopen must stay silent rather than log in as a guest.
INSTANTIATE_TEST_SUITE_P(
    Identities, NetLobbyReloginTest,
    ::testing::Values(
        ReloginCase{"guest", false, false, "account", "stored-guest-account-0001",
                    std::vector<std::string>{"stored-guest-account-0001", "android"}, 0},
        ReloginCase{"facebook", true, false, "UserFBId", "fb-777", std::vector<std::string>{"fb-777", "Ann", "android"}, 1},
        ReloginCase{"apple", false, true, "AppleUserId", "apple-42", std::vector<std::string>{"apple-42", "Ann", "android"},
                    1},
        ReloginCase{"facebook without a stored id", true, false, nullptr, nullptr, std::nullopt, 1},
        ReloginCase{"apple with an empty stored id", false, true, "AppleUserId", "", std::nullopt, 1}));

// Follows one full reply through everything it changes: the player's fields, the hall entries and
// countdowns, the gift popup, the calls to the services in their exact order, and the login on the
// social connection.
TEST_F(NetLobbyLoginTest, TheLoginReplyFillsThePlayerAndTheHallTablesAndRunsItsStepsInOrder) {
    LoopbackServer hall, socialServer;
    Open(hall);
    OpenSocial(socialServer);
    // The tables must be filled before the reply arrives, because the activities are matched to
    // their buttons while it is handled.
    HallTables();
    InstallPopupQueue();
    // Gives event T03 a token, which adds "TokenAttribution.TrackEvent:tok003" to the calls below.
    // T05 gets no such setting here, and no token call is expected for it.
    BuildSettings::SetString("AttributionEventToken_T03", "tok003");
    // Old values that the reply must replace: item 5 is gone afterwards, so the items are
    // exchanged as a whole and not merged, and the ticket count goes from 11 to 5000.
    Player::itemDict = {{5, 3}};
    Player::ticket = 11;
    lobby->bDisconnectionWithLogin = true;
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // reply is handled. Only the first line, without its line ending, should reach the
        // UserLogin event as "2.3.4".
        std::ofstream(persistentDir() + "/version.txt") << "2.3.4\r\nrest\r\n";
    }

    Reply r;
    // In each triple the second number is the activity, the first is the value stored for it and
    // the third is the minutes left. So {5, 7, 30} stores 7 -> 5 and gives button 70 a countdown
    // of 30 minutes.
    r.actives = {{5, 7, 30}, {2, 8, 0}, {9, 99, 10}};
    r.gift = "gift-1";
    Deliver(hall, BuildReply(r));

    EXPECT_FALSE(lobby->bDisconnectionWithLogin);
    EXPECT_EQ(panelHides, 1);
    EXPECT_EQ(Player::pid, r.uid);
    EXPECT_EQ(Player::name, "Ann");
    EXPECT_EQ(Player::level, 3);
    EXPECT_EQ(Player::exp, 120);
    EXPECT_EQ(Player::vipLevel, 2);
    EXPECT_EQ(Player::vipPoint, 77);
    EXPECT_EQ(Player::ticket, 5000);
    EXPECT_EQ(Player::oldTicketNum, -1);
    EXPECT_EQ(Player::oldItenNum, -1);
    EXPECT_EQ(Player::userPassNumber, 9);
    // The reply gives a duration, kept as a point in time: the fixture's fixed now plus 600
    // seconds. TargetAwardTime below is built the same way from 7200 seconds.
    EXPECT_EQ(Player::signTipsTime.Ticks, kNowTicks + 600 * engine::DateTime::TicksPerSecond);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{1, 10}, {2, 20}}));
    EXPECT_EQ(Player::head, 4);
    EXPECT_EQ(Player::iconId, 11);
    EXPECT_EQ(Player::ClubId, 31);
    EXPECT_EQ(Player::frist_login_time, "2024-01-01");
    EXPECT_TRUE(Player::bNovice_gift);
    EXPECT_EQ(Player::daily_award_time, 7200);
    EXPECT_EQ(Player::TargetAwardTime.Ticks, kNowTicks + 7200 * engine::DateTime::TicksPerSecond);
    EXPECT_EQ(Player::lobby_cache_host, "lobby.cache.invalid");
    EXPECT_EQ(Player::lobby_cache_port, 8123);
    EXPECT_TRUE(Player::hasOverGuide);
    EXPECT_EQ(Player::LoginIntervalEarlyWarning, 1);
    EXPECT_EQ(Player::WarningOfConsumptionInterval, 2);
    EXPECT_EQ(Player::userConsumptionAmountGrade, 3);
    EXPECT_EQ(Player::userConsumptionFrequencyGrade, 4);
    EXPECT_EQ(Player::userWorth, 5);
    EXPECT_DOUBLE_EQ(Player::lastConsumePrice, 4.99);
    EXPECT_DOUBLE_EQ(Player::totalRechargeNum, 19.5);
    EXPECT_EQ(Player::IsNewUser, 1);
    EXPECT_FALSE(Player::isFBLogin);
    EXPECT_EQ(AppState::hallHolidayId, 6);
    EXPECT_EQ(AppState::chatLoginName, "chat-user");
    EXPECT_EQ(AppState::chatLoginPwd.reveal(), r.chatPwd);
    EXPECT_EQ(engine::Prefs::GetInt("HasGetForTab"), 1);

    // The first entry is the daily award flag, 1 because 7200 seconds are left. The button ids
    // follow in the order of the reply; activity 99 has no table row and adds none.
    EXPECT_EQ(AppState::hallEntryIdArr, (std::vector<int>{1, 70, 80}));
    // Unlike the button list, this map takes activities that the table does not know, so 99 -> 9
    // is in it.
    EXPECT_EQ(AppState::hallLimitedTimeActiveDic, (std::map<int, int>{{7, 5}, {8, 2}, {99, 9}}));
    const auto b70 = csvSystemUIBtnModel::GetItemData(70);
    EXPECT_EQ(b70->dayNum, 30);
    // The minutes become 30 * 60 = 1800 seconds after now.
    EXPECT_EQ(b70->endTime.Ticks, kNowTicks + 30 * 60 * engine::DateTime::TicksPerSecond);
    EXPECT_EQ(csvSystemUIBtnModel::GetItemData(80)->dayNum, -1) << "no minutes: the countdown is left alone";

    ASSERT_EQ(popups.size(), 1u);
    const auto& push = popups[0];
    EXPECT_EQ(push.localPath, "UI/UIGIFT/uigift.abpack");
    EXPECT_EQ(push.prefabName, "GIFT");
    EXPECT_EQ(push.type, 1);
    EXPECT_EQ(push.msgId, 0);
    EXPECT_FALSE(push.doSth);
    EXPECT_EQ(popupShows, 0) << "the login gift waits for the hall to show the queue";

    // The whole list is compared, so an extra, missing or moved call fails the test. A new step in
    // the login has to be added here at its place.
    EXPECT_EQ(CallNames(), (std::vector<std::string>{
                               "EventTracking.StartDurationReport",
                               "EventTracking.GuestLogin",
                               "EventTracking.Track:T03",
                               "Attribution.TrackEvent:T03",
                               "TokenAttribution.TrackEvent:tok003",
                               "AppAnalytics.LogEvent:T03",
                               "Attribution.TrackEvent:T05",
                               "AppAnalytics.LogEvent:T05",
                               "ProductAnalytics.Track:userNetwork",
                               "AdMediation.SetInitializedCallback",
                               "AdMediation.SetSdkKey",
                               "AdMediation.SetUserId",
                               "AdMediation.InitializeSdk",
                               "AdMediation.LoadInterstitial",
                               "AdMediation.LoadRewardedAd",
                               "Attribution.TrackEvent:af_login",
                               "ProductAnalytics.Login",
                               "GameAnalytics.SetUser",
                               "ProductAnalytics.Track:UserLogin",
                           }));
    // A local copy, because the pointers from FindCall point into this vector.
    const auto calls = sdk::SdkRecorder::Calls();
    // Every service gets the values in the order they are given.
    EXPECT_EQ(FindCall(calls, "EventTracking", "Track", "T03")->args["properties"].dump(), R"({"U":"424242","I":"1"})");
    // "A" is "0" because no Facebook id is known here; the case with a pending Facebook token
    // expects that id in the same place.
    EXPECT_EQ(FindCall(calls, "Attribution", "TrackEvent", "T05")->args["values"].dump(),
              R"({"T":"1","A":"0","U":"424242"})");
    // array() is needed because a braced list of pairs that start with a string would otherwise
    // become a json object.
    EXPECT_EQ(FindCall(calls, "AppAnalytics", "LogEvent", "T05")->args["parameters"],
              (nlohmann::ordered_json::array({{"T", "1"}, {"A", "0"}, {"U", "424242"}})));
    EXPECT_EQ(FindCall(calls, "ProductAnalytics", "Track", "userNetwork")->args["properties"],
              (nlohmann::ordered_json{{"userId", "424242"}, {"networkState", "ipv4"}}));
    EXPECT_EQ(FindCall(calls, "ProductAnalytics", "Track", "UserLogin")->args["properties"],
              (nlohmann::ordered_json{{"parameter_string_1", "424242"},
                                      {"parameter_string_2", ""},
                                      {"parameter_string_3", "LoadScene_Login"},
                                      {"parameter_string_4", "2.3.4"}}));
    // This service gets the player id with the platform name in front; the others get the bare
    // number as text.
    EXPECT_EQ(FindCall(calls, "GameAnalytics", "SetUser")->args["id"], "android424242");
    EXPECT_EQ(FindCall(calls, "AdMediation", "SetUserId")->args["userId"], "424242");
    EXPECT_EQ(FindCall(calls, "ProductAnalytics", "Login")->args["accountId"], "424242");

    // The social-contact login carries the player id twice.
    ASSERT_TRUE(socialServer.WaitForPackages(1));
    Package social4000(PackCommand::CS_LogInSocialContact);
    social4000.Write(std::int64_t{424242});
    social4000.Write(std::int64_t{424242});
    EXPECT_EQ(WireBody(*socialServer.Received()[0]), BodyOf(social4000));
}

// The first reply fills the hall list, and the second one, with the connection still open, must
// take the player's values but not touch the list.
TEST_F(NetLobbyLoginTest, ALaterReplyOfTheRunReportsTheReconnectAndLeavesTheHallListAlone) {
    LoopbackServer hall;
    Open(hall);
    HallTables();
    Reply r;
    r.actives = {{5, 7, 30}};
    Deliver(hall, BuildReply(r));
    ASSERT_EQ(AppState::hallEntryIdArr, (std::vector<int>{1, 70}));
    // Drops the calls of the first reply, so that the searches below see only what the second one
    // caused.
    sdk::SdkRecorder::Clear();

    // If this were applied, button 80 would join the list and 8 -> 4 the map. Both comparisons
    // below expect the values of the first reply.
    r.actives = {{4, 8, 3}};
    r.grades[0] = 40;
    Deliver(hall, BuildReply(r));
    EXPECT_EQ(AppState::hallEntryIdArr, (std::vector<int>{1, 70}));
    EXPECT_EQ(AppState::hallLimitedTimeActiveDic, (std::map<int, int>{{7, 5}}));
    EXPECT_EQ(Player::LoginIntervalEarlyWarning, 40) << "the grades are still taken";
    const auto calls = sdk::SdkRecorder::Calls();
    EXPECT_FALSE(FindCall(calls, "EventTracking", "StartDurationReport")) << "same user";
    const auto* rec = FindCall(calls, "EventTracking", "Track", "T0REC");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->args["properties"], (nlohmann::ordered_json{{"U", "424242"}, {"M", "0"}, {"G", "1"}}));
    EXPECT_TRUE(FindCall(calls, "Attribution", "TrackEvent", "T0REC"));
    EXPECT_TRUE(FindCall(calls, "AppAnalytics", "LogEvent", "T0REC"));
}

// The flag is 1 for any time above zero and 0 for zero or less, read from the first hall entry.
TEST_F(NetLobbyLoginTest, TheDailyAwardFlagLooksAtTheWholeTimeLeft) {
    struct Case {
        std::int32_t seconds;
        int flag;
    };
    // Whole days are the telling cases: 86400 and 3 * 86400 seconds leave no hours, minutes or
    // seconds beside the days, so a check of those parts alone would wrongly give 0. 90000 seconds
    // are one day and one hour.
    const Case cases[] = {{0, 0}, {-30, 0}, {1, 1}, {7200, 1}, {86400, 1}, {90000, 1}, {3 * 86400, 1}};
    Open(*std::make_unique<LoopbackServer>());
    for (const auto& c : cases) {
        // A list that is already filled is left alone by later replies, so it is emptied before
        // each case to let the next reply fill it.
        AppState::hallEntryIdArr.clear();
        Reply r;
        r.dailyAwardSeconds = c.seconds;
        ASSERT_TRUE(lobby->ReadUserInfo(AsReceived(BuildReply(r)), false));
        ASSERT_FALSE(AppState::hallEntryIdArr.empty());
        EXPECT_EQ(AppState::hallEntryIdArr[0], c.flag) << c.seconds << " s left";
    }
}

// Runs one reply per kind of identity straight through ReadUserInfo and checks the flags, the
// stored ids and the reports that follow from it.
TEST_F(NetLobbyLoginTest, EachLoginKindStoresAndReportsItsIdentity) {
    struct Case {
        const char* what;
        bool apple;                  // Player::isAppleIdLogin before the reply
        bool pendingToken;           // a Facebook token waits in the application object
        const char* storedFBId;      // "UserFBId" before the reply
        std::int16_t kind;
        // fbAfter is also passed to ReadUserInfo as its second argument.
        bool fbAfter, appleAfter;
        const char* iconFBId;
        const char* login;           // the event-tracking login call
        const char* t03;             // "I" of T03
        bool avatar;                 // the Facebook avatar routine starts
    };
    // Facebook and Apple replies both have kind 1, so the flags and the argument tell them apart.
    // The first case starts with the Apple flag set and shows that a reply of kind 0 clears it.
    const Case cases[] = {
        {"guest", true, false, nullptr, 0, false, false, "", "GuestLogin", "1", false},
        {"guest with a stored Facebook id", false, false, "fb-5", 0, false, false, "fb-5", "GuestLogin", "1", true},
        {"facebook with a pending token", false, true, nullptr, 1, true, false, "fb-9001", "FacebookLogin", "0", true},
        {"facebook without a token", false, false, "fb-5", 1, true, false, "fb-5", "FacebookLogin", "0", true},
        {"apple", true, false, nullptr, 1, false, true, "", "CommonLogin", "2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything a former case may have left is cleared before this case's own values are set;
        // a stored id or token from the Facebook cases would otherwise change the later ones.
        Player::ResetStatics();
        sdk::SdkRecorder::Clear();
        engine::Prefs::DeleteAll();
        engine::SecureStore::Clear();
        AppState::FB_AccessToken.reset();
        Player::isAppleIdLogin = c.apple;
        Player::appleToken = "apple-identity-token";
        if (c.storedFBId) engine::Prefs::SetString("UserFBId", c.storedFBId);
        if (c.pendingToken) AppState::FB_AccessToken = AccessToken{"fb-9001", engine::Secret("fb-token-text"), {}};
        std::vector<std::string> avatars;
        // Stands in for the download and only notes the id it was started with. The co_return
        // makes the lambda a coroutine, as its return type needs.
        LobbyServices::DownloadFBHeadAndUpload = [&avatars](const std::string& id) -> engine::Routine {
            avatars.push_back(id);
            co_return;
        };

        Reply r;
        r.loginKind = c.kind;
        r.head = 0;
        ASSERT_TRUE(lobby->ReadUserInfo(AsReceived(BuildReply(r)), c.fbAfter));
        EXPECT_EQ(Player::isFBLogin, c.fbAfter);
        EXPECT_EQ(Player::isAppleIdLogin, c.appleAfter);
        EXPECT_EQ(Player::iconFBId, c.iconFBId);
        // Compares the whole list, so a second start of the routine fails as well as a missing
        // one.
        EXPECT_EQ(avatars, c.avatar ? std::vector<std::string>{c.iconFBId} : std::vector<std::string>{});
        const auto calls = sdk::SdkRecorder::Calls();
        const auto* login = FindCall(calls, "EventTracking", c.login);
        ASSERT_TRUE(login);
        if (std::string(c.login) == "CommonLogin") {
            EXPECT_EQ(login->args["kind"], "apple");
            EXPECT_EQ(login->args["token"], "***");
        }
        // "I" tells the kinds apart in the report: "1" for a guest, "0" for Facebook and "2" for
        // Apple.
        EXPECT_EQ(FindCall(calls, "EventTracking", "Track", "T03")->args["properties"]["I"], c.t03);
        if (c.pendingToken) {
            // The waiting token is used up by the reply: it leaves the application object, its id
            // and the reply's name go to the plain settings, and the token text goes to the secure
            // store alone.
            EXPECT_FALSE(AppState::FB_AccessToken);
            EXPECT_EQ(engine::Prefs::GetString("UserFBId"), "fb-9001");
            EXPECT_EQ(engine::Prefs::GetString("UserFBName"), "Ann");
            EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), "fb-token-text");
            EXPECT_FALSE(engine::Prefs::HasKey("FB_AccessToken"));
            EXPECT_EQ(login->args["token"], "***");
            EXPECT_EQ(FindCall(calls, "Attribution", "TrackEvent", "T05")->args["values"]["A"], "fb-9001");
        }
    }
}

// A login reply counts only when it comes from the hall connection. The test tries one from the
// social server, one that the client pushes itself, and one handed straight to ReadUserInfo with
// the wrong connection type.
TEST_F(NetLobbyLoginTest, RepliesOnAnotherConnectionOrFromTheClientItselfAreIgnored) {
    LoopbackServer hall, socialServer;
    Open(hall);
    OpenSocial(socialServer);
    // Counting the replies shows that each was dispatched before the state is checked; without it,
    // unchanged values could just mean that nothing had arrived yet.
    Count({PackCommand::SC_Login_Ret});
    socialServer.Send(-1, BuildReply(Reply{}));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Login_Ret) == 1; }));
    lobby->PushPackage(std::make_shared<Package>(BuildReply(Reply{})));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Login_Ret) == 2; }));
    EXPECT_EQ(Player::pid, -1);
    EXPECT_TRUE(AppState::hallEntryIdArr.empty());
    EXPECT_TRUE(sdk::SdkRecorder::Calls().empty());
    EXPECT_FALSE(lobby->ReadUserInfo(AsReceived(BuildReply(Reply{}), NetType::SocialContactNet), false));
    EXPECT_EQ(Player::pid, -1);
}

// Two replies with counts too large for their bodies must change nothing, and a reply that simply
// ends early is accepted with zeros for the rest.
TEST_F(NetLobbyLoginTest, AReplyWhoseCountsReachPastItIsRefusedAndAShortOneReadsZeros) {
    LoopbackServer hall;
    Open(hall);
    testsupport::LogCapture log;
    Player::itemDict = {{5, 3}};

    // 300 items announced, none there.
    Package tooMany(PackCommand::SC_Login_Ret);
    // The fields are read by position, so each has to be written with its proper width up to the
    // item count, or the 300 would be read as something else.
    tooMany.Write(std::int64_t{77});
    tooMany.Write(std::string("Eve"));
    tooMany.Write(std::int16_t{1});
    tooMany.Write(std::int32_t{0});
    tooMany.Write(std::int16_t{0});
    tooMany.Write(std::int32_t{0});
    tooMany.Write(std::int32_t{0});
    tooMany.Write(std::int32_t{0});
    tooMany.Write(std::uint16_t{0});
    tooMany.Write(std::uint16_t{300});
    EXPECT_FALSE(lobby->ReadUserInfo(AsReceived(tooMany), false));
    EXPECT_TRUE(log.Contains("items reach past the message", engine::LogType::Error));
    // The id 77 and the name come before the bad count, yet neither is taken: the player changes
    // only after the counts have been checked.
    EXPECT_EQ(Player::pid, -1);
    EXPECT_EQ(Player::name, "");
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{5, 3}}));
    EXPECT_TRUE(sdk::SdkRecorder::Calls().empty());

    // Limited-time activities announced past the end.
    Reply many;
    many.actives.assign(400, Triple{1, 2, 3});
    Package big = BuildReply(many);
    // Keep the body only up to the first few triples: the count says 400.
    auto bytes = big.GetBuffer();
    // A triple takes 6 bytes, so 390 * 6 = 2340 bytes are cut from the end, and what stays is too
    // short for the 400 triples announced.
    bytes.resize(bytes.size() - 390 * 6);
    auto truncated = std::make_shared<Package>(std::span<const std::uint8_t>(bytes), static_cast<int>(bytes.size()));
    // Set by hand because a package of another connection is refused anyway; the log check below
    // then shows that the count was the reason.
    truncated->netType = NetType::HallNet;
    EXPECT_FALSE(lobby->ReadUserInfo(truncated, false));
    EXPECT_TRUE(log.Contains("limited-time activities reach past the message", engine::LogType::Error));
    EXPECT_EQ(Player::pid, -1);

    // A reply that ends after the level: everything after it reads as zeros and the steps still run.
    Package shortReply(PackCommand::SC_Login_Ret);
    shortReply.Write(std::int64_t{88});
    shortReply.Write(std::string("Sam"));
    shortReply.Write(std::int16_t{2});
    // Counting starts after the two refused replies, so the one event waited for belongs to the
    // short reply.
    Count({PackCommand::CC_RefreshUserInfoShowUI});
    ASSERT_TRUE(hall.Send(-1, shortReply));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_RefreshUserInfoShowUI) == 1; }));
    EXPECT_EQ(Player::pid, 88);
    EXPECT_EQ(Player::name, "Sam");
    EXPECT_EQ(Player::level, 2);
    EXPECT_EQ(Player::ticket, 0);
    EXPECT_TRUE(Player::itemDict.empty());
    // No award time reads as 0 seconds, which gives the flag 0, and an activity count of 0 adds no
    // buttons.
    EXPECT_EQ(AppState::hallEntryIdArr, std::vector<int>{0});
    EXPECT_TRUE(FindCall(sdk::SdkRecorder::Calls(), "EventTracking", "GuestLogin"));
}

// No popup queue is installed at first, so the gift has nowhere to go; that must cost a warning
// and not the rest of the login.
TEST_F(NetLobbyLoginTest, WithoutAMidCanvasTheGiftPopupIsSkippedAndTheRestRuns) {
    LoopbackServer hall;
    Open(hall);
    testsupport::LogCapture log;
    Reply r;
    r.gift = "gift-2";
    Deliver(hall, BuildReply(r));
    EXPECT_TRUE(log.Contains("the login gift popup is skipped", engine::LogType::Warning));
    EXPECT_EQ(Player::Gift, "gift-2");
    // UserLogin is the last call in the order checked above, so finding it shows that the steps
    // ran to their end.
    EXPECT_TRUE(FindCall(sdk::SdkRecorder::Calls(), "ProductAnalytics", "Track", "UserLogin"));

    // An empty gift text queues nothing.
    InstallPopupQueue();
    r.gift = "";
    Deliver(hall, BuildReply(r));
    EXPECT_TRUE(popups.empty());
}

// Takes five secrets through a guest login, a Facebook reply, an Apple reply and a login after a
// reopen, then searches the whole log and the recorded arguments for each. The texts are
// distinctive, so a plain search cannot hit by chance.
TEST_F(NetLobbyLoginTest, NoLogLineOrRecordHoldsTheGuestAccountATokenOrTheBrokerPassword) {
    const std::string account = "guest-account-SECRET-0042";
    const std::string fbToken = "fb-access-token-SECRET-77";
    const std::string appleToken = "apple-identity-token-SECRET-5";
    const std::string brokerPwd = "broker-password-SECRET-1";
    const std::string adKey = "ad-mediation-key-SECRET-9";
    BuildSettings::SetString("AdMediationSdkKey", adKey);
    // The capture starts before the connections open, so the lines written while connecting are
    // searched too.
    testsupport::LogCapture log;
    LoopbackServer hall, socialServer;
    Open(hall);
    OpenSocial(socialServer);

    // A guest login with its stored account, then a Facebook and an Apple reply.
    engine::SecureStore::Set(NetLobby::kAccountKey, engine::Secret(account));
    lobby->SendLoginMessageToServer();
    ASSERT_TRUE(hall.WaitForPackages(1));
    Reply r;
    r.chatPwd = brokerPwd;
    r.loginKind = 1;
    r.head = 0;
    AppState::FB_AccessToken = AccessToken{"fb-31", engine::Secret(fbToken), {}};
    Deliver(hall, BuildReply(r));
    // The same reply is delivered twice; the flags changed here make the second one count as an
    // Apple login, which brings the Apple token into play.
    Player::isFBLogin = false;
    Player::isAppleIdLogin = true;
    Player::appleToken = appleToken;
    Deliver(hall, BuildReply(r));
    // The re-login after a reopen, as a guest again.
    Player::isAppleIdLogin = false;
    Player::isFBLogin = false;
    lobby->ReConnect();
    // The first login and the one after the reopen make at least two packages, so both had been
    // sent before the log is searched.
    ASSERT_TRUE(StepUntil([&] { return hall.ReceivedIds().size() >= 2; }));

    // This and the SetSdkKey check below show that the secrets were really in use; without them
    // the search could pass because nothing had happened.
    EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), fbToken) << "the token was stored";
    std::string records;
    for (const auto& c : sdk::SdkRecorder::Calls()) records += c.args.dump();
    ASSERT_TRUE(FindCall(sdk::SdkRecorder::Calls(), "AdMediation", "SetSdkKey"));
    for (const std::string& secret : {account, fbToken, appleToken, brokerPwd, adKey}) {
        EXPECT_EQ(log.All().find(secret), std::string::npos) << secret;
        EXPECT_EQ(records.find(secret), std::string::npos) << secret;
    }
    // The log may name the account by its last four characters, here 0042, so that logins can
    // still be told apart.
    EXPECT_TRUE(log.Contains("account:***0042")) << "a short masked form";
}


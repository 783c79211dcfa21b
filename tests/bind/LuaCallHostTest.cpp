// The script API's messages, threads and tasks, time, JSON and shared-state accessors, as the scripts call
// them (connections over real loopback sockets).
#include "support/lua/LuaTestFixture.h"

#include "config/csvAllVersionModel.h"
#include "config/csvBigMapModel.h"
#include "config/csvItemModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Application.h"
#include "bind/LuaCallHost.h"
#include "services/sdk/SdkRecorder.h"
#include "net/NetBase.h"
#include "base/Player.h"
#include "net/AppServices.h"
#include "startup/GameManager.h"
#include "support/net/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bingotest {
namespace {

using bingo::LuaCallHost;
using engine::DateTime;

// Calls the host functions for messages, threads, time, JSON, player state, tables and files as
// scripts do: a test sets static state from C++, runs a line of script, then reads the answer or
// the changed state. The fixture fixes the local time offset at the start and resets three table
// readers at the end, because both outlive a single test. Script callbacks from workers and
// connection progress are awaited by stepping frames, since a script may run only on the main
// thread.
class LuaCallHostTest : public LuaTest {
protected:
    LuaCallHostTest() {
        // Local and universal time agree unless a test sets another offset, so results do not
        // depend on the machine's time zone.
        engine::WallClock::SetUtcOffsetMinutes(0);
    }
    ~LuaCallHostTest() override {
        csvItemModel_Reset();
    }
    static void csvItemModel_Reset() {
        // The rows that tests insert live in static tables and would otherwise still be there for
        // the next test.
        bingo::csvItemModel::ResetStatics();
        bingo::csvAllVersionModel::ResetStatics();
        bingo::csvBigMapModel::ResetStatics();
    }

    // A connection component on its own object, not connected.
    bingo::NetBase* MakeNet(const char* name) {
        auto* go = engine::GameObject::Create(name);
        return go->AddComponent<bingo::NetBase>();
    }

    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Checked before stepping, so a condition that already holds costs no frame.
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A last look after the deadline counts a result that arrived during the final step or
        // sleep.
        return done();
    }

    void SetNow(DateTime t) {
        // The ticks are captured by value, so the source stays valid after this call returns. The
        // clock then stands still and gives the same time on each read.
        engine::WallClock::SetSource([t] { return t.Ticks; });
    }
};

TEST_F(LuaCallHostTest, LocalMessagesGoToTheQueueOfTheConnectionOfTheirType) {
    auto* hall = MakeNet("hall");
    auto* social = MakeNet("social");
    bingo::AppServices::HallNet = hall;
    bingo::AppServices::SocialNet = social;
    // The package stays a script global, because the calls with unknown types below use it again.
    Run("p = LuaCallHost.LuaNewPackage(5000); p:Write(7); LuaCallHost.LuaPushLocalMessage(1, p)");
    Run("LuaCallHost.LuaPushLocalMessage(2, LuaCallHost.LuaNewPackage(5001))");
    EXPECT_EQ(hall->QueueCount(), 1u);
    EXPECT_EQ(social->QueueCount(), 1u);
    // Other types select nothing and raise nothing, without a log line.
    log.Clear();
    // The types 0 and 3 lie just outside the two known ones, 1 and 2, so the range is tested at
    // both ends.
    Run("LuaCallHost.LuaPushLocalMessage(0, p); LuaCallHost.LuaPushLocalMessage(3, p); "
        "LuaCallHost.LuaSendPackage(3, p)");
    EXPECT_EQ(hall->QueueCount(), 1u);
    EXPECT_EQ(social->QueueCount(), 1u);
    EXPECT_TRUE(log.All().empty()) << log.All();
}

TEST_F(LuaCallHostTest, ALocalBingoZeroIsAnnouncedEvenWhenNoConnectionTakesIt) {
    auto* hall = MakeNet("hall");
    bingo::AppServices::HallNet = hall;
    Run("LuaCallHost.LuaPushLocalMessage(0, LuaCallHost.LuaNewPackage(1021))");
    EXPECT_TRUE(log.Contains("LuaPushLocalMessage  1021消息发给游戏场景了"));
    EXPECT_EQ(hall->QueueCount(), 0u);
    // Renumbering keeps mid: the announcement follows the id the package was built with.
    log.Clear();
    // The package is built with id 1021 and then renumbered to 5000. It is still announced as
    // 1021, and as type 1 it also lands in the hall queue.
    Run("q = LuaCallHost.LuaNewPackage(1021); q.msgid = 5000; LuaCallHost.LuaPushLocalMessage(1, q)");
    EXPECT_TRUE(log.Contains("1021消息发给游戏场景了"));
    EXPECT_EQ(hall->QueueCount(), 1u);
}

TEST_F(LuaCallHostTest, PackagesAndTheErrorReportReachTheServersOverTheWire) {
    // Each connection gets its own server, so a package sent over the wrong one is seen at once.
    testsupport::LoopbackServer hallServer(testsupport::LoopbackServer::Listen::IPv4);
    testsupport::LoopbackServer socialServer(testsupport::LoopbackServer::Listen::IPv4);
    auto* hall = MakeNet("hall");
    auto* social = MakeNet("social");
    bingo::AppServices::HallNet = hall;
    bingo::AppServices::SocialNet = social;
    hall->ConnectServer("127.0.0.1", hallServer.port());
    social->ConnectServer("127.0.0.1", socialServer.port());
    // Connecting takes several frames, and the sends below need both links up, so the test stops
    // here if either fails.
    ASSERT_TRUE(StepUntil([&] { return hall->bConnect && social->bConnect; })) << log.All();

    Run("p = LuaCallHost.LuaNewPackage(128); p:Write(42); LuaCallHost.LuaSendPackage(1, p)");
    // An empty table still makes a full report: the name followed by a pair count of 0.
    Run("LuaCallHost.SendClientErrorToServer('LuaError', {})");
    Run("LuaCallHost.SendClientErrorToServer('Crash', {where = 'hall', what = 'nil index'})");
    ASSERT_TRUE(hallServer.WaitForPackages(1));
    ASSERT_TRUE(socialServer.WaitForPackages(2));

    auto sent = hallServer.Received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->Id(), 128);
    EXPECT_EQ(sent[0]->ReadInt(), 42);

    auto reports = socialServer.Received();
    ASSERT_EQ(reports.size(), 2u);
    // Error reports travel over the social connection, while the type 1 package above went to the
    // hall.
    EXPECT_EQ(reports[0]->Id(), 4126);
    EXPECT_EQ(reports[0]->ReadString(), "LuaError");
    EXPECT_EQ(reports[0]->ReadInt(), 0);
    EXPECT_EQ(reports[1]->ReadString(), "Crash");
    // The body is the name, the number of pairs, then each key followed by its value; reads must
    // follow that order. The count is asserted because the loop below relies on two pairs.
    ASSERT_EQ(reports[1]->ReadInt(), 2);
    // A script table has no fixed order for string keys, so the pairs are gathered into a map
    // before comparing.
    std::map<std::string, std::string> got;
    for (int i = 0; i < 2; ++i) {
        std::string k = reports[1]->ReadString();
        got[k] = reports[1]->ReadString();
    }
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"where", "hall"}, {"what", "nil index"}}));

    // Compiled callers give the record in their own order, which the frame keeps.
    LuaCallHost::SendClientErrorToServer("Ordered", {{"z", "1"}, {"a", "2"}});
    // The server counts from the start of the test: two earlier reports plus this one make 3.
    ASSERT_TRUE(socialServer.WaitForPackages(3));
    auto last = socialServer.Received().back();
    EXPECT_EQ(last->ReadString(), "Ordered");
    EXPECT_EQ(last->ReadInt(), 2);
    EXPECT_EQ(last->ReadString(), "z");
    EXPECT_EQ(last->ReadString(), "1");
    EXPECT_EQ(last->ReadString(), "a");
}

TEST_F(LuaCallHostTest, ThreadAndTaskCallbacksFromScriptsRunOnTheMainThread) {
    Run("ran = {}; LuaCallHost.OpenNewThread(function() ran.thread = true end)");
    // The second argument says whether the task starts at once; with false it waits for Start.
    Run("task = LuaCallHost.CreateTask(function() ran.task = true end, false)");
    EXPECT_FALSE(Eval<bool>("task.IsStarted"));
    // Only the first Start succeeds. The second returns false and raises no error, so the callback
    // is not queued twice.
    Run("started = task:Start(); again = task:Start()");
    EXPECT_TRUE(Eval<bool>("started"));
    EXPECT_FALSE(Eval<bool>("again"));
    // The worker only hands the call over; the script runs at the start of a frame, on the main thread.
    ASSERT_TRUE(StepUntil([&] { return Eval<bool>("ran.thread == true and ran.task == true"); })) << log.All();
    EXPECT_TRUE(Eval<bool>("task.IsCompleted"));
    EXPECT_FALSE(log.Contains("refused")) << log.All();
}

TEST_F(LuaCallHostTest, CompiledTaskCallbacksRunOnAWorker) {
    // Starts as true, so the final check passes only if the callback really ran and found itself
    // off the main thread.
    std::atomic<bool> onMain{true};
    auto task = LuaCallHost::CreateTask([&] { onMain = engine::MainThread::IsMainThread(); }, true);
    // The callback writes to a local by reference, so the task has to be finished before this
    // scope can end.
    ASSERT_TRUE(task->Wait());
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_FALSE(onMain);

    std::atomic<int> threadRuns{0};
    LuaCallHost::OpenNewThread([&] { ++threadRuns; });
    // There is no task object to wait on here, so the counter is polled; it is atomic because
    // another thread raises it.
    ASSERT_TRUE(StepUntil([&] { return threadRuns == 1; }));
    auto unstarted = LuaCallHost::CreateTask([] {}, false);
    // Waiting on a task that was never started returns false, where blocking would hang the test.
    EXPECT_FALSE(unstarted->Wait());
}

TEST_F(LuaCallHostTest, DailyBonusLooksOnlyAtTheHoursMinutesAndSecondsLeft) {
    // A fixed moment, one million seconds after the epoch, gives each case an exact distance to
    // its target.
    const DateTime now{DateTime::UnixEpochTicks + 1'000'000 * DateTime::TicksPerSecond};
    SetNow(now);
    // The bonus shows when none of the hour, minute and second parts is above zero; the day part
    // is ignored. One day ahead has all three at 0 and shows, while one day and one hour has an
    // hour part of 1 and does not.
    struct Case {
        std::int64_t ticksAhead;
        bool shown;
    } cases[] = {
        {-5 * DateTime::TicksPerSecond, true},           // in the past
        {DateTime::TicksPerSecond / 2, true},            // less than one second ahead
        {DateTime::TicksPerSecond, false},               // one second ahead
        {DateTime::TicksPerDay, true},                   // exactly one day: every part is 0
        {DateTime::TicksPerDay + 3600LL * DateTime::TicksPerSecond, false},
    };
    for (const auto& c : cases) {
        bingo::Player::TargetAwardTime = {now.Ticks + c.ticksAhead};
        EXPECT_EQ(Eval<bool>("LuaCallHost.IsShowDailybonus()"), c.shown) << c.ticksAhead;
    }
    Run("LuaCallHost.AddSecond(90)");
    // The 90 seconds count from now and are not added to the old target, which was a day and an
    // hour ahead after the last case.
    EXPECT_EQ(bingo::Player::TargetAwardTime.Ticks, now.Ticks + 90 * DateTime::TicksPerSecond);
    EXPECT_FALSE(Eval<bool>("LuaCallHost.IsShowDailybonus()"));
}

TEST_F(LuaCallHostTest, TimeConversionsFollowTheUnixEpochAndTheLocalOffset) {
    // Padding fills up to two digits and cuts nothing off: 123 stays whole, and the minus sign is
    // not counted as a digit.
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetHallLeftTimeStr(5)"), "05");
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetHallLeftTimeStr(0)"), "00");
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetHallLeftTimeStr(123)"), "123");
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetHallLeftTimeStr(-5)"), "-05");

    // 1970-01-01 00:00:01.999 universal time is 1000 (whole seconds only).
    env().SetGlobal("t", DateTime{DateTime::UnixEpochTicks + 1999 * DateTime::TicksPerMillisecond});
    // 1999 ms are cut to 1 whole second and then given in milliseconds, which makes 1000.
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.ConvertDateTiemp(t)"), 1000);

    // A 13-digit millisecond stamp is read by its first 10 digits, as seconds.
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.GetTime('1700000000123').Ticks"),
              DateTime::UnixEpochTicks + 1'700'000'000LL * DateTime::TicksPerSecond);
    // Local time: with an offset of +8 h the same stamp reads 8 h later, and converts back.
    engine::WallClock::SetUtcOffsetMinutes(480);
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.GetTime('1700000000').Ticks"),
              DateTime::UnixEpochTicks + (1'700'000'000LL + 8 * 3600) * DateTime::TicksPerSecond);
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.ConvertDateTiemp(LuaCallHost.GetTime('1700000000'))"),
              1'700'000'000'000LL);
    // A stamp must be a number as a whole: no text, nothing empty, no trailing letter. Each
    // failure reaches the script as an error and not as a default date.
    for (const char* bad : {"LuaCallHost.GetTime('abc')", "LuaCallHost.GetTime('')", "LuaCallHost.GetTime('12x')"})
        EXPECT_FALSE(env().DoString(bad, "bad stamp").ok) << bad;

    // Back to zero, because the calendar checks below compare with midnight values that carry no
    // offset.
    engine::WallClock::SetUtcOffsetMinutes(0);
    // The first ten characters include the minus sign, so nine digits remain and the stamp reads
    // as -999,999,999 seconds.
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.GetTime('-99999999999').Ticks"),
              DateTime::UnixEpochTicks - 999'999'999LL * DateTime::TicksPerSecond);
    Run("w = LuaCallHost.GetDateTimeByWeekIndex(2)");
    // 719162 days lead from the first day of year 1 to the Unix epoch, and 18571 more to the start
    // of week 0.
    const std::int64_t nov5 = (719162LL + 18571) * DateTime::TicksPerDay;  // 2020-11-05 00:00
    // Week n begins 7 * n days after that start and its second entry is the beginning of the next
    // week: index 2 gives 14 and 21 days.
    EXPECT_EQ(Eval<std::int64_t>("w[1].Ticks"), nov5 + 14 * DateTime::TicksPerDay);
    EXPECT_EQ(Eval<std::int64_t>("w[2].Ticks"), nov5 + 21 * DateTime::TicksPerDay);
    EXPECT_EQ(Eval<std::int64_t>("LuaCallHost.GetDateTimeByWeekIndex(0)[1]:ToUnixMilliseconds()"),
              1604534400000LL);
    // Two billion weeks lie far beyond what the tick count can hold, so the call must fail and not
    // wrap round to some date.
    EXPECT_FALSE(env().DoString("LuaCallHost.GetDateTimeByWeekIndex(2000000000)", "far").ok);
    // The calendar parts the scripts show: 2020-11-05 was a Thursday.
    Run("d = LuaCallHost.GetDateTimeByWeekIndex(0)[1]");
    EXPECT_EQ(Eval<std::string>("d:ToString()"), "2020-11-05 00:00:00");
    EXPECT_EQ(Eval<int>("d.Year * 10000 + d.Month * 100 + d.Day"), 20201105);
    // Days are numbered from Sunday as 0, which makes Thursday 4.
    EXPECT_EQ(Eval<int>("d.DayOfWeek"), 4);
    // 3723.5 seconds are 1 h, 2 min and 3.5 s; the half second is dropped from the parts, giving 1
    // * 10000 + 2 * 100 + 3.
    EXPECT_EQ(Eval<int>("d:AddSeconds(3723.5).Hour * 10000 + d:AddSeconds(3723.5).Minute * 100 + d:AddSeconds(3723.5).Second"),
              10203);
    // The end of week 17 is 18 weeks, or 126 days, after 2020-11-05, and so crosses a year end and
    // a February of 28 days.
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetDateTimeByWeekIndex(17)[2]:ToString()"), "2021-03-11 00:00:00");
}

TEST_F(LuaCallHostTest, TimeSpansGiveTheirPartsTowardZero) {
    // Minus one day, two hours and three seconds. Rounding toward zero keeps the sign in each
    // part; rounding down would give -2 days with positive hours.
    bingo::TimeSpan s{-(DateTime::TicksPerDay + 2 * bingo::TimeSpan::TicksPerHour + 3 * DateTime::TicksPerSecond)};
    EXPECT_EQ(s.Days(), -1);
    EXPECT_EQ(s.Hours(), -2);
    EXPECT_EQ(s.Minutes(), 0);
    EXPECT_EQ(s.Seconds(), -3);
    SetNow(DateTime{DateTime::UnixEpochTicks});
    env().SetGlobal("t", DateTime{DateTime::UnixEpochTicks + 90 * DateTime::TicksPerSecond});
    EXPECT_EQ(Eval<int>("LuaCallHost.GetTimeSpanFromNowWithTime(t).Minutes"), 1);
    // The parts split the 90 seconds into 1 minute and 30 seconds, while the total below keeps
    // them as one number.
    EXPECT_EQ(Eval<int>("LuaCallHost.GetTimeSpanFromNowWithTime(t).Seconds"), 30);
    EXPECT_DOUBLE_EQ(Eval<double>("LuaCallHost.GetTimeSpanFromNowWithTime(t).TotalSeconds"), 90.0);
}

TEST_F(LuaCallHostTest, JsonObjectsBecomeTablesAndAnythingElseNothing) {
    Run("d = LuaCallHost.GetDic_String_Obj('{\"b\":1,\"a\":{\"x\":[1,2,\"s\"]},\"f\":1.5,\"t\":true}')");
    EXPECT_EQ(Eval<int>("d.b"), 1);
    // JSON arrays become script arrays counted from 1, so index 3 is the third element.
    EXPECT_EQ(Eval<std::string>("d.a.x[3]"), "s");
    EXPECT_DOUBLE_EQ(Eval<double>("d.f"), 1.5);
    EXPECT_TRUE(Eval<bool>("d.t"));
    // The keys come back in the order of the text, b before a, so the table keeps document order
    // and does not sort.
    Run("keys = {}; for k in pairs(d) do keys[#keys + 1] = k end");
    EXPECT_EQ(Eval<std::string>("table.concat(keys, ',')"), "b,a,f,t");
    // The lenient form answers nil both for valid JSON whose root is not an object and for text
    // that does not parse.
    for (const char* text : {"[1,2]", "3", "\"x\"", "{bad", ""})
        EXPECT_TRUE(Eval<bool>(std::string("LuaCallHost.GetDic_String_Obj('") + text + "') == nil")) << text;
    // The strict form gives the parser's error to the script.
    EXPECT_FALSE(env().DoString("LuaCallHost.GetJsonDic_String_Obj('{bad')", "strict").ok);
    // Strictness covers only parsing: a valid array still gives nil and no error.
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetJsonDic_String_Obj('[1]') == nil"));
    EXPECT_EQ(Eval<int>("LuaCallHost.GetJsonDic_String_Obj('{\"n\":2}').n"), 2);
    // Deep nesting is an error, not a crash.
    std::string deep(500, '[');
    deep = "{\"a\":" + deep + std::string(500, ']') + "}";
    // Handed over as a global, so the long text need not be quoted inside the script source.
    env().SetGlobal("deep", deep);
    EXPECT_FALSE(env().DoString("LuaCallHost.GetDic_String_Obj(deep)", "deep").ok);
}

TEST_F(LuaCallHostTest, PlayerAndRoundStateIsTheSharedState) {
    bingo::Player::itemDict = {{3, 1}};
    EXPECT_TRUE(Eval<bool>("LuaCallHost.UseOneItem(3)"));
    // Using the last item leaves its entry at 0 and does not erase it; the next use then fails on
    // the count.
    EXPECT_EQ(bingo::Player::itemDict.at(3), 0);
    EXPECT_FALSE(Eval<bool>("LuaCallHost.UseOneItem(3)"));
    EXPECT_FALSE(Eval<bool>("LuaCallHost.UseOneItem(4)"));
    // Asking for an unknown item must not create an entry for it.
    EXPECT_EQ(bingo::Player::itemDict.count(4), 0u);

    // Zero and negative choices both read as 0; positive ones pass unchanged.
    for (int n : {-1, 0}) {
        bingo::Player::userChooseCardNum = n;
        EXPECT_EQ(Eval<int>("LuaCallHost.GetUserChooseCardNum()"), 0);
    }
    bingo::Player::userChooseCardNum = 3;
    EXPECT_EQ(Eval<int>("LuaCallHost.GetUserChooseCardNum()"), 3);

    // The current level also decides which progress entry the checks further down look at.
    bingo::Player::gameId = 7;
    bingo::Player::bingoRankDict = {{1, 2}};
    bingo::Player::lastBingoRank = 4;
    EXPECT_EQ(Eval<int>("LuaCallHost.GetGameId()"), 7);
    EXPECT_EQ(Eval<int>("LuaCallHost.GetBingoRank()[1]"), 2);
    EXPECT_EQ(Eval<int>("LuaCallHost.GetLastRank()"), 4);
    Run("LuaCallHost.AddPetToArr(11); LuaCallHost.AddPetToArr(12)");
    EXPECT_EQ(bingo::Player::GetPetArrInJieSuan, (std::vector<std::int32_t>{11, 12}));

    // Progress counts as open below 100: 99 still shows it, 100 no longer does.
    bingo::Player::gameId_HalloweenProgressDic = {{7, 99}};
    EXPECT_TRUE(Eval<bool>("LuaCallHost.ShowOpenHalloweenProgress()"));
    bingo::Player::gameId_HalloweenProgressDic[7] = 100;
    EXPECT_FALSE(Eval<bool>("LuaCallHost.ShowOpenHalloweenProgress()"));

    // Without the application object: 0, nil and 0.
    EXPECT_EQ(Eval<int>("LuaCallHost.GetGameStatu()"), 0);
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetAllBalls() == nil"));
    EXPECT_DOUBLE_EQ(Eval<double>("LuaCallHost.GetGameHasStartTime()"), 0.0);
}

TEST_F(LuaCallHostTest, TableAccessorsAnswerFromTheReaders) {
    auto item = [](int id) {
        auto m = std::make_shared<bingo::ItemModel>();
        m->Id = id;
        return m;
    };
    bingo::csvItemModel::dict.InsertOrAssign(30, item(30));
    bingo::csvItemModel::dict.InsertOrAssign(10, item(10));
    // The ids come in the order of insertion, 30 before 10, not sorted.
    EXPECT_EQ(Eval<std::vector<int>>("LuaCallHost.GetAllItemsID()"), (std::vector<int>{30, 10}));

    auto row = std::make_shared<bingo::AllVersionModel>();
    row->Version = "1.2.3";
    bingo::csvAllVersionModel::dict.InsertOrAssign("Hall/hall.abpack", row);
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetAllVersionPrefabVersion('Hall/hall.abpack')"), "1.2.3");
    // A path without a version row answers "0.0.0", so scripts get a version string in either
    // case.
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetAllVersionPrefabVersion('missing')"), "0.0.0");

    auto level = std::make_shared<bingo::BigMapModel>();
    level->Id = 7;
    level->RowsAndColumns = {3, 4};
    bingo::BaseRewardModel reward;
    reward.InsertOrAssign("Type", 1);
    reward.InsertOrAssign("Id", 2);
    reward.InsertOrAssign("Num", 30);
    // The reward list may hold empty places; the script reads the first entry, which is filled.
    level->Complete_rewardArr = {reward, std::nullopt};
    bingo::csvBigMapModel::dict.InsertOrAssign(7, level);
    EXPECT_EQ(Eval<std::vector<int>>("LuaCallHost.GetPicRowsAndColumns(7)"), (std::vector<int>{3, 4}));
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetPicRowsAndColumns(8) == nil"));
    EXPECT_EQ(Eval<int>("LuaCallHost.GetCompleteRewardArr(7)[1].Num"), 30);
    EXPECT_TRUE(Eval<bool>("LuaCallHost.GetCompleteRewardArr(8) == nil"));
    // The next accessor takes no level argument, so the current level has to be set before it is
    // called.
    bingo::Player::gameId = 7;
    EXPECT_TRUE(Eval<bool>("LuaCallHost.ShowHalloweenScore()"));
    bingo::GameManager::hallEntryIdArr = {5, 9};
    EXPECT_TRUE(Eval<bool>("LuaCallHost.IsHallEntryArrContainItem(9)"));
    EXPECT_FALSE(Eval<bool>("LuaCallHost.IsHallEntryArrContainItem(6)"));
    // This list is not among the tables the fixture resets, so the test empties it itself.
    bingo::GameManager::hallEntryIdArr.clear();
    // A level's finished rows are sized by the map table's picture size.
    EXPECT_EQ(Eval<std::vector<int>>("LuaCallHost.GetFinshRow(7)").size(), bingo::Player::GetFinshRow(7).size());
    EXPECT_EQ(Eval<std::string>("LuaCallHost.LuaGetGameVersion(7)"), "");
}

TEST_F(LuaCallHostTest, LogsDeviceAndFiles) {
    Run("LuaCallHost.DebugLog('hello from a script')");
    EXPECT_TRUE(log.Contains("hello from a script"));
    Run("LuaCallHost.DubugLogNowTime('a.lua', 'f', 12)");
    EXPECT_TRUE(log.Contains("文件:a.lua -方法:f-  第12行： ")) << log.All();
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetPlatform()"), "android");
    EXPECT_EQ(Eval<std::string>("LuaCallHost.GetAssetsPath()"), persistentDir());
    EXPECT_FALSE(Eval<bool>("LuaCallHost.FileExists(LuaCallHost.GetAssetsPath() .. '/x.txt')"));
    EXPECT_FALSE(Eval<bool>("LuaCallHost.FileExists(LuaCallHost.GetAssetsPath())"));  // a folder is no file
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check.
    std::ofstream(persistentDir() + "/x.txt") << "x";
    EXPECT_TRUE(Eval<bool>("LuaCallHost.FileExists(LuaCallHost.GetAssetsPath() .. '/x.txt')"));

    // The crash-report calls reach the crash-report stand-in, the sleep value the platform's setting.
    EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::kSleepSystemSetting);
    Run("LuaCallHost.FirebaseCrash_Custom('scene', 'hall'); LuaCallHost.FirebaseCrash_Log('opened the shop');"
        "LuaCallHost.SetSleepTimeOut(-1)");
    const auto keys = bingo::sdk::SdkRecorder::CallsOf("CrashReport", "SetCustomKey");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].args["key"], "scene");
    EXPECT_EQ(keys[0].args["value"], "hall");
    const auto lines = bingo::sdk::SdkRecorder::CallsOf("CrashReport", "Log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args["text"], "opened the shop");
    // The script's -1 arrives as the platform's value for never sleeping.
    EXPECT_EQ(engine::Application::sleepTimeout(), engine::Application::kSleepNever);
}

TEST_F(LuaCallHostTest, TestRecordsAreWrittenOnlyOnTheWindowsEditorAndStayInTheShippedFolder) {
    // On the default platform the call returns without an error but writes no file.
    Run("LuaCallHost.SaveRecordJosnForTest('rec.txt', {{a = '1'}})");
    EXPECT_FALSE(std::filesystem::exists(shippedDir() + "/rec.txt"));
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsEditor);
    Run("LuaCallHost.SaveRecordJosnForTest('rec.txt', {{a = '1'}, {b = '2'}})");
    // An empty list still writes its heading, and it goes after the records already in the file.
    Run("LuaCallHost.SaveRecordJosnForTest('rec.txt', {})");
    std::ifstream in(shippedDir() + "/rec.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The match runs from the end of the first heading through both records, each followed by a
    // blank line, to the opening bracket of the second call. It can be found only if the second
    // call appended.
    EXPECT_NE(text.find("] \n{\"a\":\"1\"}\n\n{\"b\":\"2\"}\n\n["), std::string::npos) << text;
    // The name climbs out of the shipped folder, so it must be refused with a log line and leave
    // no file above.
    Run("LuaCallHost.SaveRecordJosnForTest('../escape.txt', {{a = '1'}})");
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "escape.txt"));
    EXPECT_TRUE(log.Contains("路径被拒绝"));

    // The map form needs the record switch too.
    bingo::Player::pid = 77;
    Run("LuaCallHost.SaveRecordJosnForTest({round = 3, cards = {1, 2}})");
    EXPECT_FALSE(std::filesystem::exists(shippedDir() + "/RecordData77.txt"));
    bingo::GameManager::IsOpenAutoGameRecord = true;
    Run("LuaCallHost.SaveRecordJosnForTest({round = 3, cards = {1, 2}})");
    // The switch is static, so it is turned off right after the one call that needs it.
    bingo::GameManager::IsOpenAutoGameRecord = false;
    std::ifstream rec(shippedDir() + "/RecordData77.txt");
    std::string recText((std::istreambuf_iterator<char>(rec)), {});
    EXPECT_NE(recText.find("\"cards\":[1,2]"), std::string::npos) << recText;
    // A table that contains itself would never end when written out, so it must raise an error.
    // The switch is off again by now, so the table is examined before the switch is considered.
    EXPECT_FALSE(env().DoString("t = {}; t.self = t; LuaCallHost.SaveRecordJosnForTest(t)", "loop").ok);
}

}  // namespace
}  // namespace bingotest

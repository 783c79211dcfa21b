// The application object: creation, the first frame (sound switches, handlers, addresses, SDK starts,
// tween capacity), the user-info messages, the once-a-second pass with the hall countdowns, and its small
// operations.
#include "support/startup/AppFixture.h"

#include "config/csvBigMapModel.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "content/BundleAssets.h"
#include "config/GameSetting.h"
#include "ui/UiHooks.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "lua/LuaEnv.h"
#include "base/BuildSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using apptest::AppFixture;
using bingo::GameManager;
using bingo::NetEventHandler;
using bingo::Package;
using bingo::PackageEventHandler;
using bingo::PackCommand;
using bingo::Player;

// Tests the application object from creation to destruction. A test prepares stored settings,
// files, tables or a recording hall connection, calls MakeGameManager and steps one frame, in
// which the start-up work is done; after that it dispatches packages, lets time pass or calls an
// operation directly. Results are read from the statics of GameManager and Player, from the hall's
// queue and from the log. Much of this state is static, so a test that builds several objects in a
// loop has to destroy the old one and clear Instance and NetEventHandler itself.
class GameManagerTest : public AppFixture {};

TEST_F(GameManagerTest, CreationSetsTheInstanceTheFrameRateAndTheModuleLoader) {
    // Starts from a different rate, so that the 30 read below must have been set by the creation.
    engine::Application::SetTargetFrameRate(60);
    GameManager* gm = MakeGameManager();
    EXPECT_EQ(GameManager::Instance.get(), gm);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_GE(GameManager::luaEnv().loaderCount(), 1u);
    EXPECT_EQ(GameManager::ApkBuildVersionCode, 210018);
    EXPECT_EQ(GameManager::hallHolidayId, -1);
    EXPECT_TRUE(gm->isTestFriendModel);
}

TEST_F(GameManagerTest, ASecondObjectDestroysItselfAndRegistersNothing) {
    GameManager* first = MakeGameManager();
    Step(1);
    const std::size_t loaders = GameManager::luaEnv().loaderCount();
    // Held as an engine::Ref and not as a raw pointer, because the second object is destroyed
    // during the steps and the Ref then tests false.
    engine::Ref<GameManager> second = MakeGameManager();
    Step(2);
    EXPECT_EQ(GameManager::Instance.get(), first);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::luaEnv().loaderCount(), loaders);
    // A count of 1 for each message shows both that the first object kept its handlers and that
    // the second one added none, which would have handled every message twice.
    for (int id : {129, 135, 169, 213}) EXPECT_EQ(NetEventHandler::Count(id), 1u) << id;
}

TEST_F(GameManagerTest, DestructionRemovesTheFourHandlers) {
    GameManager* gm = MakeGameManager();
    Step(1);
    engine::Destroy(gm->gameObject());
    Step(1);
    // A handler left behind would be bound to a destroyed object and be called with the next
    // message of that id.
    for (int id : {129, 135, 169, 213}) EXPECT_FALSE(NetEventHandler::HasEvent(id)) << id;
    EXPECT_FALSE(GameManager::Instance);
}

TEST_F(GameManagerTest, ItsHooksForTheLowerModulesComeAndGoWithIt) {
    GameManager* gm = MakeGameManager();
    EXPECT_EQ(bingo::AppObject::Current.get(), gm);
    EXPECT_EQ(bingo::AppAudio::Get(), gm);
    ASSERT_TRUE(bingo::UiHooks::LoadHallScene);
    ASSERT_TRUE(bingo::GameSetting::LoadFont);
    engine::SceneManager::RegisterScene("1Main", [] {});
    // The player is placed in the game scene because the way back to the hall does nothing while
    // the current scene is already the hall.
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtGameScene;
    testsupport::LogCapture log(true);
    bingo::UiHooks::LoadHallScene();
    Step(1);
    EXPECT_TRUE(log.Contains("load 1Main"));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "1Main");

    engine::Destroy(gm->gameObject());
    Step(1);
    EXPECT_FALSE(bingo::AppObject::Current);
    // The hooks call into this object, so they are emptied when it goes. Code that uses them must
    // test them first, as they are empty without an application object.
    EXPECT_FALSE(bingo::UiHooks::LoadHallScene);
    EXPECT_FALSE(bingo::GameSetting::LoadFont);
}

TEST_F(GameManagerTest, StoredSoundSwitchesOnTheFirstFrame) {
    struct Case {
        const char* music;
        const char* sound;
        const char* voice;
        bool createdMuted;
        bool expected[3];
    };
    // "1" unmutes and "2" mutes a channel, each channel on its own. An absent or different text
    // changes nothing, so createdMuted decides: "3" on a muted object leaves it muted.
    const Case cases[] = {
        {"1", "1", "1", true, {false, false, false}},
        {"2", "2", "2", false, {true, true, true}},
        {"2", "1", "x", false, {true, false, false}},
        {nullptr, nullptr, nullptr, true, {true, true, true}},   // never stored: as the scene made them
        {nullptr, nullptr, nullptr, false, {false, false, false}},
        {"", "0", "3", true, {true, true, true}},                 // any other text leaves them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.music ? c.music : "<none>") + "/" + (c.sound ? c.sound : "<none>") + "/" +
                     (c.voice ? c.voice : "<none>") + (c.createdMuted ? " muted" : " unmuted"));
        // Stored settings outlive a round, and the cases with nullptr need a setting that was
        // never stored.
        engine::Prefs::DeleteAll();
        if (c.music) engine::Prefs::SetString("Music_Off_ON", c.music);
        if (c.sound) engine::Prefs::SetString("MSound_Off_ON", c.sound);
        if (c.voice) engine::Prefs::SetString("Voice_Off_ON", c.voice);
        GameManager* gm = MakeGameManager(c.createdMuted);
        Step(1);
        ASSERT_EQ(gm->audio.size(), 4u);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(gm->audio[ch]->mute, c.expected[ch]) << "channel " << ch;
        EXPECT_EQ(gm->audio[3]->mute, c.createdMuted) << "channel 3 is not touched at start";
        // Immediate destruction and the two resets prepare the next round: with Instance still
        // set, the new object would count as a second one and destroy itself.
        engine::DestroyImmediate(gm->gameObject());
        GameManager::Instance = nullptr;
        NetEventHandler::ResetStatics();
    }
}

TEST_F(GameManagerTest, FirstFrameSetsTheTweenCapacityAndTheStartTime) {
    // The clock always answers five seconds after the epoch, and the offset of zero keeps local
    // time equal to UTC. This allows an exact comparison of the start time.
    engine::WallClock::SetSource([] { return engine::DateTime::UnixEpochTicks + 5 * engine::DateTime::TicksPerSecond; });
    engine::WallClock::SetUtcOffsetMinutes(0);
    MakeGameManager();
    Step(1);
    EXPECT_EQ(engine::Tweens::tweenCapacity(), 1000);
    EXPECT_EQ(engine::Tweens::sequenceCapacity(), 500);
    EXPECT_EQ(GameManager::UploadGameTime.Ticks, engine::DateTime::UnixEpochTicks + 5 * engine::DateTime::TicksPerSecond);
}

TEST_F(GameManagerTest, FirstFrameDeletesTheStaleNextVersionImages) {
    // The images must be there before the first frame, which does the deleting. Number 3 is left
    // out, so the run ends there and a004 survives.
    temp_.Write("persistent/a001.jpg", "x");
    temp_.Write("persistent/a002.jpg", "x");
    temp_.Write("persistent/a004.jpg", "x");
    MakeGameManager();
    Step(1);
    EXPECT_FALSE(std::filesystem::exists(persistentDir() + "/a001.jpg"));
    EXPECT_FALSE(std::filesystem::exists(persistentDir() + "/a002.jpg"));
    EXPECT_TRUE(std::filesystem::exists(persistentDir() + "/a004.jpg"));
}

TEST_F(GameManagerTest, SdksStartOnMobileIdentitiesOnlyAndKeysAreNeverLogged) {
    for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor}) {
        SCOPED_TRACE(static_cast<int>(platform));
        engine::Application::SetPlatform(platform);
        bingo::sdk::SdkRecorder::Clear();
        bingo::BuildSettings::SetString("GameAnalyticsClientKey", "abcdefgh12345678");
        testsupport::LogCapture log(true);
        GameManager* gm = MakeGameManager();
        Step(1);
        // Event tracking and game analytics start only on the mobile platform, whereas the
        // app-analytics check is expected once on both.
        const bool mobile = platform == engine::RuntimePlatform::Android;
        EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("EventTracking", "Init").size(), mobile ? 1u : 0u);
        EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("GameAnalytics").size(), mobile ? 1u : 0u);
        EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("AppAnalytics", "CheckAndFixDependencies").size(), 1u);
        // The key was set to a recognisable text above, so one search through the whole log shows
        // whether any start-up line printed it.
        EXPECT_EQ(log.All().find("abcdefgh12345678"), std::string::npos);
        engine::DestroyImmediate(gm->gameObject());
        GameManager::Instance = nullptr;
        NetEventHandler::ResetStatics();
    }
}

TEST_F(GameManagerTest, AppAnalyticsReadyOnTheMainThreadAfterItsCheck) {
    bingo::sdk::SdkRecorder::SetDependenciesAvailable(true);
    MakeGameManager();
    // Two frames, because the result of the check comes back to the main thread by a post and is
    // not there when the start returns.
    Step(2);
    EXPECT_TRUE(GameManager::isFirebaseInitialized);
    EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("AppAnalytics", "LogEvent").size(), 1u);
}

// --- Server addresses.

const char* kIpHeader =
    "Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,ChatChannel,"
    "ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl\r\n";

TEST_F(GameManagerTest, AddressesComeFromRowOneOfTheAddressTable) {
    // Row 2 stands first in the file, so these values are found only if the row is chosen by its
    // Id of 1 and not by its position.
    temp_.Write("persistent/config/Mod_Ip.csv",
                std::string(kIpHeader) + "2,http://two,10.0.0.2,2,,,,,,,,,,\r\n" +
                    "1,http://res.example,10.0.0.1,7001,,10.0.0.9,7002,,,,,,,\r\n");
    auto* hall = MakeHall();
    auto* social = engine::GameObject::Create("NetSocialContact")->AddComponent<apptest::QueueOnlyNet>();
    bingo::AppServices::SocialNet = social;
    MakeGameManager();
    Step(1);
    EXPECT_EQ(GameManager::HostUrl, "http://res.example");
    EXPECT_EQ(hall->host, "10.0.0.1");
    EXPECT_EQ(hall->port, 7001);
    EXPECT_EQ(social->host, "10.0.0.9");
    EXPECT_EQ(social->port, 7002);
}

TEST_F(GameManagerTest, WithoutTheTableOrItsRowOneTheDefaultsStay) {
    bingo::BuildSettings::SetString("HostUrl", "http://default.example");
    // Two ways of having no row 1: no file at all, and a file with only row 2. Neither may
    // overwrite the defaults with empty or foreign values.
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        if (withFile) temp_.Write("persistent/config/Mod_Ip.csv", std::string(kIpHeader) + "2,http://two,h,2,,,,,,,,,,\r\n");
        // HostUrl is static and would still hold the value of the previous round, hiding a start
        // that does not set it.
        GameManager::HostUrl.clear();
        auto* hall = MakeHall();
        hall->host = "default-hall";
        GameManager* gm = MakeGameManager();
        testsupport::LogCapture log(true);
        Step(1);
        EXPECT_EQ(GameManager::HostUrl, "http://default.example");
        EXPECT_EQ(hall->host, "default-hall");
        // Only the absent file is expected to be logged; the check is not made for a table that
        // merely lacks the row.
        if (!withFile) {
            EXPECT_TRUE(log.Contains("不存在"));
        }
        engine::DestroyImmediate(gm->gameObject());
        GameManager::Instance = nullptr;
        NetEventHandler::ResetStatics();
    }
}

// --- Messages.

Package UserInfo(std::int32_t icon, std::int16_t level, std::int32_t exp, std::int32_t tickets,
                 std::vector<std::pair<std::int16_t, std::int16_t>> items) {
    Package p(PackCommand::SC_GetUserInfo_Ret);
    p.Write(icon);
    p.Write(level);
    p.Write(exp);
    p.Write(tickets);
    // The count is 16 bits wide here and in the item update, but 32 bits in the base update. The
    // casts and parameter types pick the Write overload, so changing one of them changes the
    // message layout.
    p.Write(static_cast<std::int16_t>(items.size()));
    for (auto [id, n] : items) {
        p.Write(id);
        p.Write(n);
    }
    return p;
}

TEST_F(GameManagerTest, UserInfo129UpdatesThePlayerAndPosts1004) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    // Message 129 merges into the map: item 1 goes from 5 to 10, item 2 is new and item 7 stays
    // although the message does not name it. itemNum is the number of pairs in the message, 2, and
    // not the map's size of 3.
    Player::itemDict = {{7, 70}, {1, 5}};
    auto pack = Received(UserInfo(12, 8, 3400, 99, {{1, 10}, {2, 20}}));
    pack->m_iPosition = 20;  // somewhere else: 129 rewinds
    NetEventHandler::DispatchEvent(pack);
    EXPECT_EQ(Player::iconId, 12);
    EXPECT_EQ(Player::level, 8);
    EXPECT_EQ(Player::exp, 3400);
    EXPECT_EQ(Player::ticket, 99);
    EXPECT_EQ(Player::itemNum, 2);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{1, 10}, {2, 20}, {7, 70}}));
    // The one queued package is the 1004 event posted to the hall connection; QueueCount is used
    // in this way throughout the message tests.
    EXPECT_EQ(hall->QueueCount(), 1u);
}

TEST_F(GameManagerTest, UserInfo129WithoutItemsStillUpdatesAndPosts) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    // A count of zero must not end the handler early: the plain values are still taken over and
    // the post is still made.
    NetEventHandler::DispatchEvent(Received(UserInfo(3, 2, 1, 5, {})));
    EXPECT_EQ(Player::level, 2);
    EXPECT_EQ(Player::ticket, 5);
    EXPECT_EQ(Player::itemNum, 0);
    EXPECT_EQ(hall->QueueCount(), 1u);
}

Package BaseUpdate(std::int32_t tickets, std::int32_t count, std::vector<std::pair<std::int16_t, std::int16_t>> items) {
    Package p(PackCommand::SC_BaseUpdate_Ret);
    p.Write(tickets);
    // The count is given separately from the items, so that a test can announce more pairs than
    // the message holds.
    p.Write(count);
    for (auto [id, n] : items) {
        p.Write(id);
        p.Write(n);
    }
    return p;
}

Package ItemUpdateMsg(std::int16_t count, std::vector<std::pair<std::int16_t, std::int16_t>> items) {
    Package p(PackCommand::SC_ItemUpdate_Ret);
    p.Write(count);
    for (auto [id, n] : items) {
        p.Write(id);
        p.Write(n);
    }
    return p;
}

TEST_F(GameManagerTest, BaseUpdate135ReplacesTheItemMapWithoutAPost) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    Player::ticket = 40;
    Player::itemDict = {{1, 3}, {9, 4}};
    // The old values are saved before they are replaced: 40 tickets, and 3 + 4 = 7 as the sum of
    // all old item amounts. Items 1 and 9 vanish because 135 replaces the map where 129 merges.
    NetEventHandler::DispatchEvent(Received(BaseUpdate(55, 2, {{2, 6}, {3, 1}})));
    EXPECT_EQ(Player::oldTicketNum, 40);
    EXPECT_EQ(Player::ticket, 55);
    EXPECT_EQ(Player::oldItenNum, 7);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{2, 6}, {3, 1}}));
    EXPECT_EQ(hall->QueueCount(), 0u);
}

TEST_F(GameManagerTest, ItemUpdate169ReplacesTheItemMapAndPosts) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    Player::itemDict = {{1, 3}};
    NetEventHandler::DispatchEvent(Received(ItemUpdateMsg(1, {{4, 8}})));
    // The old sum, 3, has to be taken before the map is replaced. Unlike 135, this message also
    // posts to the hall.
    EXPECT_EQ(Player::oldItenNum, 3);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{4, 8}}));
    EXPECT_EQ(hall->QueueCount(), 1u);
}

TEST_F(GameManagerTest, NegativeCountsReadNoPairs) {
    MakeGameManager();
    Step(1);
    Player::itemDict = {{1, 3}};
    // A count of -2 gives a loop without rounds, so no pair is read, but the map is still replaced
    // and ends up empty.
    NetEventHandler::DispatchEvent(Received(ItemUpdateMsg(-2, {})));
    EXPECT_TRUE(Player::itemDict.empty());
}

TEST_F(GameManagerTest, MalformedItemCountsLeaveTheOldStateInPlace) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    Player::ticket = 40;
    Player::itemDict = {{1, 3}};
    testsupport::LogCapture log(true);
    // The message announces 50 pairs and carries one. The count has to be checked before the map
    // is touched, otherwise the items would be lost to a message that cannot be read to its end.
    NetEventHandler::DispatchEvent(Received(BaseUpdate(55, 50, {{2, 6}})));
    NetEventHandler::DispatchEvent(Received(ItemUpdateMsg(300, {{2, 6}})));
    NetEventHandler::DispatchEvent(Received(UserInfo(1, 1, 1, 1, {{2, 6}})) /* well-formed control */);
    EXPECT_EQ(Player::ticket, 1);
    // Item 1 is still present after the two rejected messages, since both would have replaced the
    // map. Item 2 comes from the control message, which merges.
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{1, 3}, {2, 6}}));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    EXPECT_EQ(hall->QueueCount(), 1u) << "only the well-formed 129 posts 1004";
}

TEST_F(GameManagerTest, LevelUp213SetsLevelAndTheGameSceneFlag) {
    auto* hall = MakeHall();
    MakeGameManager();
    Step(1);
    for (auto scene : {bingo::PlayerCurrentScene::PlayerAtHallScene, bingo::PlayerCurrentScene::PlayerAtGameScene}) {
        // Cleared in each round, so that the flag seen afterwards was set by this message and not
        // by an earlier one.
        Player::showLevelUpModel = false;
        Player::currentScene = scene;
        Package p(PackCommand::SC_GetLevelUpMessage);
        p.Write(static_cast<std::int16_t>(21));
        p.Write(static_cast<std::int32_t>(777));
        NetEventHandler::DispatchEvent(Received(p));
        EXPECT_EQ(Player::level, 21);
        EXPECT_EQ(Player::exp, 777);
        EXPECT_EQ(Player::showLevelUpModel, scene == bingo::PlayerCurrentScene::PlayerAtGameScene);
    }
    // One post for each of the two messages: the scene decides about the flag but not about the
    // post.
    EXPECT_EQ(hall->QueueCount(), 2u);
}

// The handlers of 135 and 169 read without rewinding, so they must run first: a later handler sees the
// package after them, and a handler registered before the first frame moves behind.
struct Reader {
    std::vector<std::int32_t> firstInts;
    void Read(const bingo::PackagePtr& p) {
        // Rewinds before reading, so the first value is found wherever an earlier handler stopped.
        // It also leaves the position after that value and would disturb a handler that runs later
        // without rewinding.
        p->Reset();
        firstInts.push_back(p->ReadInt());
    }
};

TEST_F(GameManagerTest, HandlersOf135And169RunFirst) {
    Reader early, late;
    // Registered before the object exists and thus first in the chain; the first frame has to
    // place the object's own handlers in front of it.
    NetEventHandler::AddNetEvent(135, PackageEventHandler::Bind(&early, &Reader::Read));
    NetEventHandler::AddNetEvent(169, PackageEventHandler::Bind(&early, &Reader::Read));
    GameManager* gm = MakeGameManager();
    Step(1);
    NetEventHandler::AddNetEvent(135, PackageEventHandler::Bind(&late, &Reader::Read));
    for (int id : {135, 169}) {
        const auto chain = NetEventHandler::ChainOf(id);
        ASSERT_TRUE(chain);
        EXPECT_EQ((*chain)[0].target(), gm) << id;
    }
    // If the early reader ran first, the position would stand behind the 55, and the object's
    // handler would take the next number, the count of 1, for the tickets.
    NetEventHandler::DispatchEvent(Received(BaseUpdate(55, 1, {{2, 6}})));
    EXPECT_EQ(Player::ticket, 55);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{2, 6}}));
    EXPECT_EQ(early.firstInts, std::vector<std::int32_t>{55});
    EXPECT_EQ(late.firstInts, std::vector<std::int32_t>{55});
}

// --- Once-a-second pass and countdowns.

std::shared_ptr<bingo::SystemUIBtnModel> Entry(int id, float countdown) {
    auto m = std::make_shared<bingo::SystemUIBtnModel>();
    m->Id = id;
    // Seconds left, as a fraction; the pass lowers this value in place and readers get it as a
    // whole number.
    m->countDownTime = countdown;
    return m;
}

TEST_F(GameManagerTest, HallCountdownsRunOnceASecond) {
    GameManager* gm = MakeGameManager();
    // The null entry in the middle must be skipped, since entry 6 behind it is still asked for
    // below. The array is static and is filled after creation.
    GameManager::hallEntryModelArr = {Entry(5, 10.0f), nullptr, Entry(6, 0.0f)};
    Step(1);
    std::vector<int> seen;
    for (int s = 0; s < 12; ++s) {
        StepSeconds(1.0f);
        seen.push_back(gm->GetHallEntryModelCountDownTimeWithId(5));
    }
    // Counting down from 10 in whole seconds, never below 0 in the reading.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
    // Either 8 or 9 is accepted, because the reading depends on how the passes fall between the
    // first frame and the first full second.
    EXPECT_GE(seen.front(), 8);
    EXPECT_LE(seen.front(), 9);
    EXPECT_EQ(seen.back(), 0);
    for (int v : seen) EXPECT_GE(v, 0);
    EXPECT_EQ(gm->GetHallEntryModelCountDownTimeWithId(6), 0);
    // An unknown id reads as 0, the same as an expired countdown, so the result does not tell the
    // two apart.
    EXPECT_EQ(gm->GetHallEntryModelCountDownTimeWithId(99), 0);
    // The stored value may fall below zero although the reading does not. It stays above -1 even
    // after twelve seconds from a start of 10, so an entry is no longer lowered once it has run
    // out.
    EXPECT_LT(GameManager::hallEntryModelArr[0]->countDownTime, 0.0f) << "countdowns are not clamped";
    EXPECT_GT(GameManager::hallEntryModelArr[0]->countDownTime, -1.0f);
}

TEST_F(GameManagerTest, ThePassRunsOnceASecondNotEveryFrame) {
    MakeGameManager();
    GameManager::hallEntryModelArr = {Entry(5, 100.0f)};
    Step(1);
    const float afterFirst = GameManager::hallEntryModelArr[0]->countDownTime;
    Step(10);  // a third of a second
    // Exact equality of the floats is intended: between two passes the value must not be touched
    // at all.
    EXPECT_EQ(GameManager::hallEntryModelArr[0]->countDownTime, afterFirst);
    EXPECT_GT(GameManager::NextRefreshTime, static_cast<float>(engine::Time::time()));
}

TEST_F(GameManagerTest, CountdownReadsRoundTowardZero) {
    GameManager* gm = MakeGameManager();
    GameManager::hallEntryModelArr = {Entry(5, -0.4f), Entry(6, 2.9f)};
    // The conversion cuts off the fraction: -0.4 reads as 0, where rounding down would give -1,
    // and 2.9 reads as 2.
    EXPECT_EQ(gm->GetHallEntryModelCountDownTimeWithId(5), 0);
    EXPECT_EQ(gm->GetHallEntryModelCountDownTimeWithId(6), 2);
}

TEST_F(GameManagerTest, AMissingProgressTemplateNeverStopsTheCountdowns) {
    // The stored "init" flag and a bundle file on disk are both needed before the pass tries to
    // create the progress views. Here they are present, but the loader delivers nothing.
    engine::Prefs::SetString("init", "true");
    temp_.Write("persistent/Common/Prefab/prefab.abpack", "not a bundle");
    bingo::BundleAssets::SetLoader([](const std::string&, const std::string&, const std::string&) { return nullptr; });
    GameManager* gm = MakeGameManager();
    GameManager::hallEntryModelArr = {Entry(5, 5.0f)};
    testsupport::LogCapture log(true);
    StepSeconds(3.5f);
    // At least three passes took place, 5 - 3 = 2, so the failed template did not end the pass
    // before the countdowns or before the next refresh time was set.
    EXPECT_LE(gm->GetHallEntryModelCountDownTimeWithId(5), 2);
    EXPECT_GT(GameManager::NextRefreshTime, 3.0f);
    int missing = 0;
    // Adds 1 for each line that names the template. The pass runs several times in 3.5 seconds, so
    // a total of 1 shows that the failure is not logged again.
    for (const auto& line : log.Lines()) missing += line.message.find("ActiveProgressModel") != std::string::npos;
    EXPECT_EQ(missing, 1) << "logged once";
}

TEST_F(GameManagerTest, ProgressViewsAreCreatedOnceWhenTheirManagersHaveNone) {
    engine::Prefs::SetString("init", "true");
    temp_.Write("persistent/Common/Prefab/prefab.abpack", "present");
    std::vector<std::string> asked;
    bingo::BundleAssets::SetLoader([&asked](const std::string& path, const std::string& name, const std::string&) {
        asked.push_back(path + ":" + name);
        return std::make_shared<engine::ViewTemplate>(nlohmann::json{{"name", name}}, nullptr);
    });
    MakeGameManager();
    StepSeconds(3.5f);
    // Several passes run in this time, but each view is requested once, in this order, because its
    // manager has it after the first creation.
    EXPECT_EQ(asked, (std::vector<std::string>{"Common/Prefab/prefab.abpack:ActiveProgressModel",
                                               "Common/Prefab/prefab.abpack:MiNiGameProgressModel"}));
    EXPECT_TRUE(engine::GameObject::Find("ActiveProgressModel(Clone)"));
    EXPECT_TRUE(engine::GameObject::Find("MiNiGameProgressModel(Clone)"));
}

TEST_F(GameManagerTest, NoProgressViewsBeforeTheShippedContentIsUnpacked) {
    // The bundle file is there but the "init" flag was not stored, so the flag alone keeps the
    // loader from being asked.
    temp_.Write("persistent/Common/Prefab/prefab.abpack", "present");
    int asked = 0;
    bingo::BundleAssets::SetLoader([&asked](const std::string&, const std::string&, const std::string&) {
        ++asked;
        return nullptr;
    });
    MakeGameManager();
    StepSeconds(2.0f);
    EXPECT_EQ(asked, 0);
}

// --- Operations.

TEST_F(GameManagerTest, RankNumRollShowsTheValueAndUsesTheAbsoluteDifference) {
    GameManager* gm = MakeGameManager();
    auto* text = engine::GameObject::Create("num")->AddComponent<engine::Text>();
    struct Case {
        int from, to;
        float time;
        float duration;
    };
    // The time argument is an upper limit: a difference of 5 takes 0.5 seconds although 3 are
    // allowed, while a difference of 40 fills the given 2 seconds. Each pair is run in both
    // directions, since a negative difference must not give a negative duration.
    for (const Case c : {Case{0, 5, 3.0f, 0.5f}, Case{5, 0, 3.0f, 0.5f}, Case{0, 40, 2.0f, 2.0f}, Case{40, 0, 2.0f, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        auto seq = gm->rank_num_roll(c.from, c.to, text, "x", " pts", c.time);
        EXPECT_FLOAT_EQ(seq.Duration(), c.duration);
        StepSeconds(c.duration + 0.1f);
        EXPECT_EQ(text->text(), "x" + std::to_string(c.to) + " pts");
        EXPECT_TRUE(seq.IsActive()) << "not killed when it completes";
        // The sequence stays active after its end, so the caller has to kill it; here that also
        // keeps it from working on the text in the next round.
        seq.Kill();
    }
    auto seq = gm->rank_num_roll(0, 30, text, "", "!", 3.0f);
    StepSeconds(1.5f);
    // std::stoi stops at the "!", so the suffix need not be removed. Halfway through the 3 seconds
    // the number must lie strictly between the two ends.
    const int mid = std::stoi(text->text());
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 30);
    EXPECT_EQ(text->text(), std::to_string(mid) + "!");
}

TEST_F(GameManagerTest, RankNumRollWithMainSeqAppendsToTheGivenSequence) {
    GameManager* gm = MakeGameManager();
    auto* text = engine::GameObject::Create("num")->AddComponent<engine::Text>();
    auto seq = engine::Tweens::CreateSequence();
    seq.AppendInterval(0.5f);
    gm->rank_num_rollWithMainSeq(seq, 100, 0, text, "#");
    // The 0.5 second interval already in the sequence plus 1 second for the roll from 100 to 0.
    // The roll is appended behind it and does not start alongside.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
    StepSeconds(1.7f);
    EXPECT_EQ(text->text(), "#0");
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(GameManagerTest, StringWidthIsTheSumOfTheAdvances) {
    // Without a font the default advances apply, as fractions of the size: 0.55 * 20 * 2 = 22. In
    // the next line "i", the space and "m" have widths of their own, 3 + 2.5 + 8 = 13.5 at size
    // 10.
    EXPECT_FLOAT_EQ(GameManager::GetStringWid(nullptr, "ab", 20), 0.55f * 20 * 2);
    EXPECT_FLOAT_EQ(GameManager::GetStringWid(nullptr, "i m", 10), 3.0f + 2.5f + 8.0f);
    EXPECT_FLOAT_EQ(GameManager::GetStringWid(nullptr, "", 10), 0.0f);
    engine::Font font("Custom");
    // An advance far from the defaults shows that the given font is used: 2.0 * 10 for each of two
    // letters is 40.
    font.advances['a'] = 2.0f;
    EXPECT_FLOAT_EQ(GameManager::GetStringWid(&font, "aa", 10), 40.0f);
}

TEST_F(GameManagerTest, SelfUserInfo) {
    GameManager* gm = MakeGameManager();
    Player::pid = 123456;
    Player::name = "Ann";
    Player::level = 7;
    Player::iconFBId = "fb1";
    Player::loginTime = engine::DateTime::FromUnixSeconds(1700000000);  // 2023-11-14 UTC
    const auto dic = gm->GetSelfUserInfoDic();
    EXPECT_EQ(dic.at("uid"), "123456");
    EXPECT_EQ(dic.at("name"), "Ann");
    EXPECT_EQ(dic.at("level"), "7");
    // The date is written as year, month and day without the time.
    EXPECT_EQ(dic.at("loginTime"), "20231114");
    EXPECT_EQ(dic.at("online"), "0");
    // The dictionary leaves out the iconFBId that the model below carries, so the two forms of the
    // user info are not interchangeable.
    EXPECT_EQ(dic.count("iconFBId"), 0u);
    EXPECT_EQ(dic.size(), 10u);
    const auto model = gm->GetSelfUserInfoModel();
    EXPECT_EQ(model.iconFBId, "fb1");
    EXPECT_TRUE(model.clubId.empty());
}

TEST_F(GameManagerTest, LevelsWithAllPictures) {
    temp_.Write("persistent/config/x.csv", "");
    GameManager* gm = MakeGameManager();
    auto level = [](int id, std::vector<int> rc) {
        auto m = std::make_shared<bingo::BigMapModel>();
        m->RowsAndColumns = std::move(rc);
        bingo::csvBigMapModel::dict.InsertOrAssign(id, m);
    };
    level(1, {3, 3});
    level(2, {2, 2});
    level(3, {2});
    // Level 1 needs 3 * 3 = 9 pictures and has them, level 2 needs 4 and has 3. Level 3 has only
    // one of the two dimensions and level 4 has no entry in the table, so neither counts, however
    // many pictures they have.
    Player::pictureCountDict = {{1, 9}, {2, 3}, {3, 5}, {4, 100}};
    EXPECT_EQ(gm->GetNumWhichGamePointGetAllPic(), 1);
    // The table is static; the levels entered here would otherwise still be there for later tests.
    bingo::csvBigMapModel::ResetStatics();
}

TEST_F(GameManagerTest, BackToHallSwitchesUnlessInTheHall) {
    engine::SceneManager::RegisterScene("1Main", [] {});
    engine::SceneManager::RegisterScene("Ready", [] {});
    engine::SceneManager::LoadScene("Ready");
    GameManager* gm = MakeGameManager();
    Step(1);
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;
    // In the hall the call does nothing. Ready is still active although the scene change had a
    // frame to happen.
    gm->BackToHall();
    Step(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Ready");
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    Player::hasGetSettlement = true;
    gm->BackToHall();
    Step(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "1Main");
    // Going back also clears the settlement flag, so that the next game does not begin with the
    // result of the last one marked as received.
    EXPECT_FALSE(Player::hasGetSettlement);
    EXPECT_EQ(GameManager::Instance.get(), gm) << "the application object survives";
}

TEST_F(GameManagerTest, LoadGameSceneFromTheKeptBundleAtOnce) {
    engine::SceneManager::RegisterScene("Game1", [] {});
    GameManager* gm = MakeGameManager();
    Step(1);
    PackBundle("Game/Game1/Game1Scene/game1scene.abpack", {{"a.txt", "x"}});
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    gm->LoadGameScene();
    // The first load takes several frames because the bundle is read first; once GameSceneAB is
    // set, the scene change needs a few more.
    ASSERT_TRUE(StepUntil([] { return static_cast<bool>(GameManager::GameSceneAB); }));
    Step(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game1");
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtGameScene);
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    Player::bingoRankDict = {{1, 2}};
    Player::lastBingoRank = 4;
    // No Step follows this call: with the bundle kept in GameSceneAB, the rank data is cleared and
    // the scene marked as the game scene before the call returns.
    gm->LoadGameScene();
    EXPECT_TRUE(Player::bingoRankDict.empty());
    EXPECT_EQ(Player::lastBingoRank, 0);
    EXPECT_EQ(Player::currentScene, bingo::PlayerCurrentScene::PlayerAtGameScene);
}

TEST_F(GameManagerTest, LoadGameSceneWithoutItsBundleClearsTheFlag) {
    GameManager* gm = MakeGameManager();
    Step(1);
    // Set by hand to see that the failed load takes it back. If it stayed true, the object would
    // go on looking as if a scene change were under way.
    gm->hasPushGameScene = true;
    Player::currentScene = bingo::PlayerCurrentScene::PlayerAtReadyScene;
    testsupport::LogCapture log(true);
    gm->LoadGameScene();
    EXPECT_TRUE(StepUntil([gm] { return !gm->hasPushGameScene; }));
    EXPECT_FALSE(gm->hasPushGameScene);
    EXPECT_TRUE(log.Contains("准备跳场景，load场景AB包失败"));
}

TEST_F(GameManagerTest, WaitAndDoCallsOnceAfterTheWait) {
    GameManager* gm = MakeGameManager();
    Step(1);
    int calls = 0;
    gm->WaitAndDoSthWithStartCoroutine(0.5f, [&calls] { ++calls; });
    // 0.3 seconds lie before the 0.5 second wait and 0.7 behind it; the further second shows that
    // the action is not repeated.
    StepSeconds(0.3f);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.4f);
    EXPECT_EQ(calls, 1);
    StepSeconds(1.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace

// This test stands outside the unnamed namespace, but the fixture and its names are still found,
// because an unnamed namespace is visible in the rest of its own source file.
TEST_F(GameManagerTest, TheLanguagesFontsComeFromItsFontBundle) {
    temp_.Write("persistent/config/Mod_Language.csv", "Id,Name,DisplayName\r\n10,english,english\r\n22,japanese,japanese\r\n");
    // The device language selects the row named japanese in the table above, and that name then
    // appears twice in the bundle path.
    engine::Device::SetSystemLanguage("Japanese");
    std::vector<std::string> asked;
    bingo::BundleAssets::SetLoader([&asked](const std::string& path, const std::string& name, const std::string& type) {
        asked.push_back(path + ":" + name + ":" + type);
        return name == "Main" ? std::make_shared<engine::Font>("Main") : nullptr;
    });
    // The object must exist before the language is set up, because it installs the
    // GameSetting::LoadFont hook through which the fonts are requested.
    MakeGameManager();
    bingo::GameSetting::InitLuanguage();
    // Main is requested before Chat from the same bundle. The loader answers only for Main, and
    // the failed Chat request leaves ChatFont empty without affecting MainFont.
    EXPECT_EQ(asked, (std::vector<std::string>{"Common/Font/japanese/japanese.abpack:Main:Font",
                                               "Common/Font/japanese/japanese.abpack:Chat:Font"}));
    ASSERT_TRUE(bingo::GameSetting::MainFont);
    EXPECT_FALSE(bingo::GameSetting::ChatFont);
}

// Hall requests and replies: the request bodies on the wire, the local messages for the screens (also from
// worker threads), the replies handled by the hall connection (test edit, compensation, daily task, ads,
// the reward offer and the guest-account bind) and the kept rank award.
#include "net/BIRecord.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "support/net/NetLobbyFixture.h"

#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "support/LogCapture.h"

#include <set>
#include <thread>

using namespace lobbytest;

namespace {

// Replies go straight into the handler table through Dispatch, while messages the hall connection
// posts itself are collected frame by frame with NextLocal. Only the tests that look at outgoing
// requests need a loopback server.
class NetLobbyHallTest : public NetLobbyFixture {
protected:
    NetLobbyHallTest() { Step(); }  // the hall connection registers its handlers

    // A reply as the hall connection's receive thread queues it, dispatched through the handler table.
    static void Dispatch(const Package& reply, NetType on = NetType::HallNet) {
        // AsReceived marks the package with the connection it came from. The default is the hall;
        // another value lets a test check that the hall handlers ignore foreign replies.
        NetEventHandler::DispatchEvent(AsReceived(reply, on));
    }

    // The next queued local message of the hall connection, dispatched and caught.
    PackagePtr NextLocal(PackCommand id) {
        Count({id});
        // seen may already hold packages with this id from an earlier call, so a new arrival is
        // recognised by a growing count. After ten frames without one the result is null.
        const std::size_t before = SeenCount(id);
        for (int i = 0; i < 10 && SeenCount(id) == before; ++i) Step();
        // Equality looks at owner and key, not at the callable, so a null callable is enough to
        // name the counting handler. Without the removal a second call for the same id would count
        // each package twice.
        NetEventHandler::RomoveNetEvent(id, PackageEventHandler::Keyed(this, 7, nullptr));
        if (SeenCount(id) == before) return nullptr;
        // Searched from the back, so the newest package with this id is returned and not one from
        // an earlier call.
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if ((*it)->msgid == id) return *it;
        }
        return nullptr;
    }


};

Package Pack(PackCommand id, const std::function<void(Package&)>& fields = {}) {
    Package p(id);
    // An empty std::function throws when called, so a message without fields skips this step and
    // consists of its id alone.
    if (fields) fields(p);
    return p;
}

}  // namespace

TEST_F(NetLobbyHallTest, RequestsGoOutWithTheirFieldsInOrder) {
    LoopbackServer server;
    Open(server);
    // Has to be set before the requests are sent, because SubmitData takes no arguments; the 12
    // comes back as the first field of its expected body.
    Player::gameId = 12;
    Player::userChooseHardLevelId = 1;
    Player::ticket = 40;

    // The expected packages are built together with the table, but the requests go out later, in
    // the loop. Player values that a request reads must therefore stay unchanged until then.
    struct Case {
        const char* name;
        std::function<void()> send;
        Package expected;
    };
    const Case cases[] = {
        {"test edit", [&] { lobby->SendTestEditMessage(1, 2, 3, 4); },
         Pack(PackCommand::CS_TestEdit, [](Package& p) { for (std::int32_t v : {1, 2, 3, 4}) p.Write(v); })},
        {"submit data", [&] { lobby->SubmitData(); },
         Pack(PackCommand::CS_SubmitDataForJieSuan,
              [](Package& p) {
                  p.Write(std::int32_t{12});
                  // The widths count as much as the values: a 32-bit field, five 16-bit ones and
                  // two more 32-bit ones give, with the message id, 4 + 4 + 10 + 8 = 26 bytes.
                  // Writing one of these as another width would shift everything behind it.
                  for (std::int16_t v : {1, 2, 3, 4, 1}) p.Write(v);
                  p.Write(std::int32_t{2001});
                  p.Write(std::int32_t{5});
              })},
        {"user info", [&] { lobby->GetUserInfo(); }, Pack(PackCommand::CS_GetUserInfo)},
        {"choose card: the bet is not sent", [&] { lobby->UserChooseCardGetBoolAllowChoose(3, 2, 50); },
         Pack(PackCommand::CS_UserChooseCard, [](Package& p) { for (std::int32_t v : {3, 2, 1}) p.Write(v); })},
        {"challenge progress", [&] { lobby->GetChangleProgressInHall(); }, Pack(PackCommand::CS_GetChangleProgress)},
        {"compensate", [&] { lobby->SendUserCompensateToServer(25); },
         Pack(PackCommand::CS_UserCompensate, [](Package& p) { p.Write(std::int32_t{25}); })},
        {"bind", [&] { lobby->TouristFBLogin("fb-1", "Ann", 1); },
         Pack(PackCommand::CS_TouristFBLogin,
              [](Package& p) {
                  p.Write("fb-1");
                  p.Write("Ann");
                  p.Write(std::int32_t{1});
              })},
        {"rank list", [&] { lobby->GetRankListInfo(); }, Pack(PackCommand::CS_RankInfo_Ret)},
        {"halloween", [&] { lobby->GetHalloweenProgress(9); },
         Pack(PackCommand::CS_GetHalloweenProgress, [](Package& p) { p.Write(std::int32_t{9}); })},
        {"click record", [] { BIRecord::Log(BIClick::Shop); },
         Pack(static_cast<PackCommand>(182), [](Package& p) { p.Write(std::int32_t{3}); })},
        {"push token", [&] { lobby->SendFireBaseTokenToServer("tok"); },
         Pack(PackCommand::CS_SendFireBaseTokenToServer, [](Package& p) { p.Write("tok"); })},
        {"ads source", [&] { lobby->SendGetAdsSourceMsg(); }, Pack(PackCommand::CS_GetAdsSource)},
        {"video reward", [&] { lobby->SendGetVideoRewardMsg("Reward_main"); },
         Pack(PackCommand::CS_GetVideoReward, [](Package& p) { p.Write("Reward_main"); })},
        {"reward offer", [&] { lobby->VideoRewardWillGetInfo("Reward_room"); },
         Pack(PackCommand::CS_VideoRewardWillGetInfo, [](Package& p) { p.Write("Reward_room"); })},
        {"ad shown", [&] { lobby->SendShowAdAndReduceTimesMsg("Reward_daily"); },
         Pack(PackCommand::CS_ShowAdAndReduceTimes, [](Package& p) { p.Write("Reward_daily"); })},
    };
    // All requests use one connection, which keeps their order, so the package received at index i
    // belongs to case i.
    for (const auto& c : cases) c.send();
    lobby->SendMessageToGetPlayInformation(1);  // sends nothing

    ASSERT_TRUE(server.WaitForPackages(std::size(cases)));
    const auto got = server.Received();
    // An exact count keeps the index below within got and fails on a surplus request that has
    // already arrived.
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(WireBody(*got[i]), BodyOf(cases[i].expected)) << cases[i].name;
    }
    // Sending the compensation also keeps the amount on the client, here the 25 from the table.
    EXPECT_EQ(Player::ShowTextCompensateNum, 25);
}

TEST_F(NetLobbyHallTest, ATextTooLongForTheWireIsNotSent) {
    LoopbackServer server;
    testsupport::LogCapture log;
    Open(server);
    // A text is sent with a 16-bit length, at most 65535, so 70000 characters cannot be described
    // on the wire.
    lobby->SendGetVideoRewardMsg(std::string(70000, 'x'));
    // Serves as a marker. Requests arrive in the order they were sent, so if the long one had gone
    // out, it would stand before 128 in the list. It also shows that the refused request leaves
    // the connection usable.
    lobby->GetUserInfo();
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(server.ReceivedIds(), std::vector<std::int32_t>{128});
    EXPECT_TRUE(log.Contains("271 not sent", engine::LogType::Error));
}

TEST_F(NetLobbyHallTest, LocalMessagesCarryTheirFields) {
    struct Case {
        PackCommand id;
        std::function<void()> post;
        std::function<void(Package&)> fields;
    };
    // Each entry pairs the call that posts a message with the fields expected in it.
    // DeleteHallEntry(70001) shows a narrowing: the id is written with 16 bits, and 70001 - 65536
    // leaves 4465.
    const Case cases[] = {
        {PackCommand::CC_NetBadShowProgressUI, [&] { lobby->PushLocalThatNetBad(); }, {}},
        {PackCommand::CC_NetDisconnection, [&] { lobby->PushLocalThatNetDisconnection(); }, {}},
        {PackCommand::CC_RefreshHallLeftActiveBtns, [&] { lobby->RefreshHallLeftActiveBtns(); }, {}},
        {PackCommand::CC_HideGuideToDefult, [&] { lobby->HideGuideToDefult(); }, {}},
        {PackCommand::CC_RefreshUserTicketAndItemWithoutRall,
         [&] { lobby->RefreshClientUserTicketAndItemUIWithOutRall(7, -8); },
         [](Package& p) {
             p.Write(std::int32_t{7});
             p.Write(std::int32_t{-8});
         }},
        {PackCommand::CC_PayOutChange, [&] { lobby->PayOutChange(); }, {}},
        {PackCommand::CC_RefreshHallMapIsDownload, [&] { lobby->RefreshHallMapIsDownload(); }, {}},
        {PackCommand::CC_RefreshHallLeftActiveBtnsSetPos, [&] { lobby->RefreshHallLeftActiveBtnsSetPos(); }, {}},
        {PackCommand::CC_RefreshMapDownLoadProgressWhenCloseMidCanvasPush,
         [&] { lobby->RefreshMapDownLoadProgressWhenCloseMidCanvasPush(); }, {}},
        {PackCommand::CC_RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush,
         [&] { lobby->RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush(); }, {}},
        {PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList,
         [&] { lobby->RefreshUpdateRoomInformationShowUserRankList(); }, {}},
        {PackCommand::CC_LocalDeleteHallEntryId, [&] { lobby->DeleteHallEntry(70001); },
         [](Package& p) { p.Write(std::int16_t{4465}); }},
        {PackCommand::CC_LuaReadCsv, [&] { lobby->LuaReadCsv(); }, {}},
        {PackCommand::CC_ShowHallMsg, [&] { lobby->ShowHalloweenMsg("boo"); }, [](Package& p) { p.Write("boo"); }},
        {PackCommand::CC_ReconnectBtnClick, [&] { lobby->ReconnectBtnClick(); }, {}},
        {PackCommand::CC_GetAnyChatMsg, [&] { lobby->GetAnyChatMsg("global"); }, [](Package& p) { p.Write("global"); }},
        {PackCommand::CC_GetAnyClubMQMsg, [&] { lobby->GetAnyClubMQMsg("ClubCallBall_1", "12"); },
         [](Package& p) {
             p.Write("ClubCallBall_1");
             p.Write("12");
         }},
    };
    for (const auto& c : cases) {
        c.post();
        // Fetched before the next case posts, so that each message is matched with the call that
        // produced it. A null result stops the test ahead of the dereference below.
        PackagePtr got = NextLocal(c.id);
        ASSERT_NE(got, nullptr) << static_cast<int>(c.id);
        // Compares the whole body, so a missing, additional or differently sized field fails as
        // well as a wrong value.
        EXPECT_EQ(BodyOf(*got), BodyOf(Pack(c.id, c.fields))) << static_cast<int>(c.id);
        EXPECT_FALSE(got->netType.has_value());
    }
}

TEST_F(NetLobbyHallTest, ChatMessagesPostedFromBrokerThreadsAreDispatchedOnTheMainThread) {
    // The counting handler has to be in place before the first frame dispatches any of the posted
    // messages.
    Count({PackCommand::CC_GetAnyChatMsg});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            // Gives each message its own text: thread 0 writes 0 to 24, thread 3 writes 300 to
            // 324. Four threads with 25 messages each make 100.
            for (int i = 0; i < 25; ++i) lobby->GetAnyChatMsg("family", std::to_string(t * 100 + i));
        });
    }
    // After the join all 100 messages are posted, so the count below does not depend on how fast
    // the threads ran.
    for (auto& t : threads) t.join();
    // As many frames as there are messages, so one dispatched message per frame is enough to empty
    // the queue.
    Step(100);
    ASSERT_EQ(SeenCount(PackCommand::CC_GetAnyChatMsg), 100u);
    // A set drops repeats, so 100 entries together with the count of 100 mean that no message was
    // lost, doubled or mixed up with another.
    std::set<std::string> texts;
    for (const auto& p : seen) {
        p->ResetLocalMessage();
        EXPECT_EQ(p->ReadString(), "family");
        texts.insert(p->ReadString());
    }
    EXPECT_EQ(texts.size(), 100u);
}

TEST_F(NetLobbyHallTest, HideGuideSetsTheSpotlightOnlyAfterTheTutorial) {
    std::vector<engine::GameObject*> targets;
    LobbyServices::SetGuideTarget = [&](engine::GameObject* go) { targets.push_back(go); };
    // Before the tutorial is over the call still posts its message but leaves the spotlight alone.
    // After it, the same call does both, which gives one target and two queued messages.
    lobby->HideGuideToDefult();
    EXPECT_TRUE(targets.empty());
    Player::hasOverGuide = true;
    lobby->HideGuideToDefult();
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_EQ(lobby->QueueCount(), 2u);
}

TEST_F(NetLobbyHallTest, TheTestEditReplyReplacesItemsLevelAndTickets) {
    Player::itemDict = {{1, 5}, {2, 6}};
    Player::ticket = 30;
    Dispatch(Pack(PackCommand::SC_TestEdit_Ret, [](Package& p) {
        // In wire order: level 4, experience 250, tickets 900, then the number of pairs and the
        // pairs themselves, (7, 70), (8, 80) and (7, 71). The second pair for id 7 replaces the
        // first.
        for (std::int32_t v : {4, 250, 900, 3, 7, 70, 8, 80, 7, 71}) p.Write(v);
    }));
    // The sum of the old item counts, 5 + 6, so it has to be taken before the dictionary is
    // replaced.
    EXPECT_EQ(Player::oldItenNum, 11);
    EXPECT_EQ(Player::itemDict, (Player::IntMap{{7, 71}, {8, 80}})) << "a repeated id is held once";
    EXPECT_EQ(Player::level, 4);
    EXPECT_EQ(Player::exp, 250);
    // The earlier ticket number is kept aside before 900 takes its place.
    EXPECT_EQ(Player::oldTicketNum, 30);
    EXPECT_EQ(Player::ticket, 900);
    // Holds the number of pairs the reply announced, not the two entries left in the dictionary.
    EXPECT_EQ(Player::itemNum, 3);
    EXPECT_NE(NextLocal(PackCommand::CC_RefreshUserInfoShowUI), nullptr);
}

TEST_F(NetLobbyHallTest, ATestEditReplyWhoseCountDoesNotFitChangesNothing) {
    testsupport::LogCapture log;
    Player::itemDict = {{1, 5}};
    Player::ticket = 30;
    // Three ways for the count to be wrong: negative, far too large, and just one more than the
    // single pair that follows.
    for (std::int32_t n : {-1, 5000, 2}) {
        Dispatch(Pack(PackCommand::SC_TestEdit_Ret, [n](Package& p) {
            for (std::int32_t v : {4, 250, 900, n, 7, 70}) p.Write(v);  // one pair only
        }));
        EXPECT_EQ(Player::itemDict, (Player::IntMap{{1, 5}})) << n;
        // The tickets stand before the count in the reply, so the handler may store nothing until
        // the count has been checked; otherwise 900 would show up here.
        EXPECT_EQ(Player::ticket, 30) << n;
    }
    // One error for each of the three replies, and below, no refresh message for the screens.
    EXPECT_EQ(log.Count(engine::LogType::Error), 3u);
    EXPECT_EQ(lobby->QueueCount(), 0u);
}

TEST_F(NetLobbyHallTest, RepliesFromAnotherConnectionAreIgnored) {
    // Both start values differ from those in the replies, 3 and 9, so an applied reply would be
    // visible.
    Player::RewardVideoCount = 100;
    Player::ticket = 30;
    Dispatch(Pack(PackCommand::SC_GetAdsSource_Ret, [](Package& p) { p.Write(std::int16_t{3}); }),
             NetType::SocialContactNet);
    Dispatch(Pack(PackCommand::SC_TestEdit_Ret, [](Package& p) { for (std::int32_t v : {4, 0, 9, 0}) p.Write(v); }),
             NetType::GameNet);
    // Holds the leading tag and nothing behind it. The connection has to be checked before the
    // fields are read, or the handler would run out of data.
    Dispatch(Pack(PackCommand::SC_TouristFBLogin_Ret, [](Package& p) { p.Write(std::uint8_t{1}); }),
             NetType::SocialContactNet);
    EXPECT_EQ(Player::RewardVideoCount, 100);
    EXPECT_EQ(Player::ticket, 30);
    EXPECT_EQ(lobby->QueueCount(), 0u);
}

TEST_F(NetLobbyHallTest, AdCountsAndTheCompensationSetting) {
    engine::Prefs::SetInt("compensate", 40);
    Dispatch(Pack(PackCommand::SC_UserCompensate_Ret));
    // The default of -1 tells a stored 0 from a setting that is missing.
    EXPECT_EQ(engine::Prefs::GetInt("compensate", -1), 0);
    Dispatch(Pack(PackCommand::SC_GetAdsSource_Ret, [](Package& p) { p.Write(std::int16_t{6}); }));
    EXPECT_EQ(Player::RewardVideoCount, 6);
    Dispatch(Pack(PackCommand::SC_ShowAdAndReduceTimes_Ret, [](Package& p) { p.Write(std::int16_t{5}); }));
    EXPECT_EQ(Player::RewardVideoCount, 5);
    // Has no expectation of its own: the test passes if dispatching this reply does not throw.
    Dispatch(Pack(PackCommand::SC_Puzzle_Ret, [](Package& p) { p.Write(std::int32_t{1}); }));
}

TEST_F(NetLobbyHallTest, DailyTaskNoticeShowsInTheHallOnceAndWaitsElsewhere) {
    int notices = 0;
    LobbyServices::ShowDailyProgressWithDownAnimation = [&] { ++notices; };
    // Both fields are 16 bits wide, the finished count first and the mission id second.
    const auto reply = [](std::int16_t finished, std::int16_t mission) {
        return Pack(PackCommand::SC_DailyTaskFinish_Ret, [=](Package& p) {
            p.Write(finished);
            p.Write(mission);
        });
    };

    // During a game the notice waits: the numbers are taken over and the flag is set, but the
    // mission is not entered in taskCompleted, so it still counts as not shown.
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    Dispatch(reply(2, 31));
    EXPECT_TRUE(Player::hasDailyTaskToShow);
    EXPECT_TRUE(Player::taskCompleted.empty());
    EXPECT_EQ(Player::missionID, 31);
    EXPECT_EQ(Player::userOverNum, 2);
    EXPECT_EQ(notices, 0);

    // Mission 31 is not yet noted, so in the hall its next reply shows the notice and enters it
    // with the count 3.
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
    Dispatch(reply(3, 31));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(Player::taskCompleted, (Player::IntMap{{31, 3}}));

    // The ready scene allows notices too, as mission 32 shows further down. That 31 stays quiet
    // here is due to its entry in taskCompleted, which also keeps the old 3 while userOverNum
    // moves on to 4.
    Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
    Dispatch(reply(4, 31));
    EXPECT_EQ(notices, 1) << "a mission already noted only updates the numbers";
    EXPECT_EQ(Player::taskCompleted, (Player::IntMap{{31, 3}}));
    EXPECT_EQ(Player::userOverNum, 4);
    Dispatch(reply(1, 32));
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(Player::missionID, 32);
}

TEST_F(NetLobbyHallTest, RewardOffersQueueTheRightPopup) {
    struct Case {
        const char* place;
        std::int16_t tickets, items;
        std::int32_t level;
        const char* prefab;  // nullptr: nothing queued; "": the ad wrapper's action
    };
    // The first row offers nothing, the second is a bingo offer at level 1, the third an unknown
    // place; none of them queues a popup. Daily, main and room offers use the ad wrapper even at
    // level 1. Bingo, level and part offers name a prefab, and the bingo place does so at level 2
    // but not at level 1.
    const Case cases[] = {
        {"Reward_daily", 0, 0, 5, nullptr},   {"Reward_bingo", 1, 0, 1, nullptr}, {"Reward_other", 1, 1, 5, nullptr},
        {"Reward_daily", 0, 1, 1, ""},        {"Reward_main", 2, 0, 1, ""},       {"Reward_room", 1, 1, 1, ""},
        {"Reward_bingo", 1, 0, 2, "Adv_2"},   {"Reward_level", 0, 3, 2, "Adv_3"}, {"Reward_part", 4, 4, 9, "Adv_4"},
    };
    InstallPopupQueue();
    for (const auto& c : cases) {
        // The list and the counter belong to the fixture and would otherwise carry over from the
        // previous case.
        popups.clear();
        popupShows = 0;
        Player::level = c.level;
        Dispatch(Pack(PackCommand::SC_VideoRewardWillGetInfo_Ret, [&](Package& p) {
            p.Write(c.place);
            p.Write(c.tickets);
            p.Write(c.items);
        }));
        // The offered amounts are stored in every case, even when no popup follows, so this is
        // checked before the branch.
        EXPECT_EQ(Player::get_ticketForRewardVideo, c.tickets);
        EXPECT_EQ(Player::get_item_numForRewardVideo, c.items);
        if (!c.prefab) {
            EXPECT_TRUE(popups.empty()) << c.place << " level " << c.level;
            EXPECT_EQ(popupShows, 0) << c.place;
            // Nothing was queued, so there is no popups[0] for the checks below.
            continue;
        }
        ASSERT_EQ(popups.size(), 1u) << c.place;
        const QueuedPopup& m = popups[0];
        EXPECT_EQ(m.type, 3);
        EXPECT_EQ(m.prefabName, c.prefab);
        EXPECT_EQ(m.localPath, std::string(c.prefab).empty() ? "" : "UI/Adv/adv.abpack");
        // A popup has either an action or a prefab: doSth is set exactly when the prefab name is
        // empty.
        EXPECT_EQ(static_cast<bool>(m.doSth), std::string(c.prefab).empty());
        EXPECT_EQ(m.msgId, std::string(c.prefab).empty() ? 0 : -1) << "no package is kept";
        EXPECT_EQ(popupShows, 1) << "the queue is asked to show";
    }
}

TEST_F(NetLobbyHallTest, ARewardOfferWithNoPopupOnShowIsShownAtOnce) {
    int offers = 0;
    LobbyServices::ShowUIadvertising = [&] { ++offers; };
    InstallPopupQueue();
    // Set after InstallPopupQueue so that this version is the one in effect. It plays a screen
    // with no popup on show and runs the queued actions at once, so the offer has to be in the
    // queue before the hook is called.
    LobbyServices::ShowPushIfIdle = [this] {
        ++popupShows;
        for (auto& p : popups) if (p.doSth) p.doSth();
        popups.clear();
    };
    Dispatch(Pack(PackCommand::SC_VideoRewardWillGetInfo_Ret, [](Package& p) {
        p.Write("Reward_main");
        p.Write(std::int16_t{1});
        p.Write(std::int16_t{0});
    }));
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(popupShows, 1);
}

TEST_F(NetLobbyHallTest, TheKeptRankAwardIsPostedOnceAs1015WithTheServersFields) {
    auto award = AsReceived(Pack(PackCommand::SC_GetRankAward, [](Package& p) {
        p.Write(std::int32_t{3});
        p.Write("gold");
    }));
    award->ReadInt();  // an earlier reader moved the read position

    // Of the two ids tried here, 171 is passed over and 170 is forwarded.
    lobby->PushServerInfoToGameWithIdAndPackage(171, award);
    EXPECT_EQ(lobby->QueueCount(), 0u);
    lobby->PushServerInfoToGameWithIdAndPackage(170, award);
    PackagePtr got = NextLocal(PackCommand::CC_PushRankAward);
    // Compares pointers: the award is posted as the same package under a new msgid, not as a copy.
    // The server's id remains available in mid.
    ASSERT_EQ(got, award);
    EXPECT_EQ(got->mid, 170);
    EXPECT_EQ(got->ReadInt(), 3) << "rewound";
    EXPECT_EQ(got->ReadString(), "gold");
    EXPECT_EQ(lobby->QueueCount(), 0u);

    auto other = AsReceived(Pack(PackCommand::SC_Puzzle_Ret, [](Package& p) { p.Write(std::int32_t{9}); }));
    // This call takes no id and posts whatever package it is given, here a puzzle reply, under the
    // same local message.
    lobby->PushRankAwardInfo(other);
    got = NextLocal(PackCommand::CC_PushRankAward);
    ASSERT_EQ(got, other);
    EXPECT_EQ(got->ReadInt(), 9);
}

TEST_F(NetLobbyHallTest, ABindToAnExistingAccountReadsTheUserInfoFirstThenTheLoginType) {
    // Starts as a Facebook login so that the change to Apple becomes visible.
    Player::isFBLogin = true;
    // Filled by BuildReply with the values it writes, which are compared with Player after the
    // dispatch.
    Reply r;
    Package reply = BuildReply(r, PackCommand::SC_TouristFBLogin_Ret);
    // The tag goes first: build it again with the tag in front.
    Package bind(PackCommand::SC_TouristFBLogin_Ret);
    // The tag chooses the layout of the rest: 1 is followed by the full user info and then the
    // login type, 0 by the short bind reply used in the tests below.
    bind.Write(std::uint8_t{1});
    const auto body = BodyOf(reply);
    // BodyOf begins with the 4-byte message id, which bind already has. Copying from offset 4
    // takes the fields alone; with the id included, every later read would be off by four bytes.
    bind.m_Buffer.WriteBuffer(std::span<const std::uint8_t>(body.data() + 4, body.size() - 4));
    // Login type 2 stands for Apple, as the two flags below show, and is also reported as the text
    // "2". It comes last, so it is read correctly only if the user info was consumed exactly.
    bind.Write(std::int32_t{2});
    Dispatch(bind);

    EXPECT_EQ(Player::pid, r.uid);
    EXPECT_EQ(Player::name, r.name);
    EXPECT_FALSE(Player::isFBLogin);
    EXPECT_TRUE(Player::isAppleIdLogin);
    const auto track = sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    ASSERT_FALSE(track.empty());
    const auto& props = track.back().args["properties"];
    EXPECT_EQ(props["parameter_3"], "HallScene_Bind_ThirdPartLogin_1");
    EXPECT_EQ(props["parameter_5"], "2");
    EXPECT_EQ(props["parameter_4"], "0.0.0");
}

TEST_F(NetLobbyHallTest, BindingTheGuestAccountStoresTheTokenAndDropsTheGuestAccount) {
    testsupport::LogCapture log;
    Player::pid = 55;
    // Stored beforehand so that its removal by the bind can be observed.
    ASSERT_TRUE(engine::SecureStore::Set("account", engine::Secret("guest-account-secret-77")));
    AppState::FB_AccessToken = AccessToken{"fb-900", engine::Secret("EAAB-token-secret-0001"), {}};
    std::vector<std::string> avatarFetches;
    // The hook has to return a Routine, and co_return is what makes this lambda a coroutine that
    // yields one.
    LobbyServices::DownloadFBHeadAndUpload = [&](const std::string& id) -> engine::Routine {
        avatarFetches.push_back(id);
        co_return;
    };
    // After the tag 0 come the account id, the name, the head number 0 and the login type 1, which
    // selects Facebook.
    Dispatch(Pack(PackCommand::SC_TouristFBLogin_Ret, [](Package& p) {
        p.Write(std::uint8_t{0});
        p.Write("fb-900");
        p.Write("Cleo");
        p.Write(std::int32_t{0});
        p.Write(std::int32_t{1});
    }));

    EXPECT_EQ(Player::name, "Cleo");
    EXPECT_EQ(Player::head, 0);
    EXPECT_TRUE(Player::isFBLogin);
    EXPECT_FALSE(Player::isAppleIdLogin);
    EXPECT_EQ(engine::Prefs::GetString("UserFBId"), "fb-900");
    EXPECT_EQ(engine::Prefs::GetString("UserFBName"), "Cleo");
    ASSERT_TRUE(engine::SecureStore::Get("FB_AccessToken"));
    EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), "EAAB-token-secret-0001");
    // The token moves: once it is in the secure store, the copy in AppState is cleared.
    EXPECT_FALSE(AppState::FB_AccessToken.has_value());
    EXPECT_EQ(Player::iconFBId, "fb-900");
    EXPECT_EQ(avatarFetches, std::vector<std::string>{"fb-900"});
    EXPECT_FALSE(NetLobby::StoredAccount().has_value()) << "the guest account is gone";
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("EventTracking", "FacebookLogin").size(), 1u);
    // The two counts are added because the login may be reported through either SDK, but just once
    // in total.
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("TA").size() + sdk::SdkRecorder::CallsOf("ProductAnalytics", "Login").size(),
              1u);
    EXPECT_NE(NextLocal(PackCommand::CC_RefreshUserInfoShowUI), nullptr);
    EXPECT_TRUE(log.Contains("1034行 NetLobby  FBId:fb-900  Player.name:Cleo  Player.head:0"));
    // The capture has been running since the start of the test, so these two checks cover
    // everything logged while the token was stored and the guest account dropped.
    EXPECT_EQ(log.All().find("EAAB-token-secret-0001"), std::string::npos);
    EXPECT_EQ(log.All().find("guest-account-secret-77"), std::string::npos);
}

TEST_F(NetLobbyHallTest, BindingTheGuestAccountToAppleKeepsItAnAppleLogin) {
    Player::pid = 56;
    // The same short layout as for Facebook, with head 3 and login type 2. Only that last field
    // decides which flag is set and which login event is recorded.
    Dispatch(Pack(PackCommand::SC_TouristFBLogin_Ret, [](Package& p) {
        p.Write(std::uint8_t{0});
        p.Write("apple-1");
        p.Write("Dan");
        p.Write(std::int32_t{3});
        p.Write(std::int32_t{2});
    }));
    EXPECT_FALSE(Player::isFBLogin);
    EXPECT_TRUE(Player::isAppleIdLogin);
    EXPECT_TRUE(sdk::SdkRecorder::CallsOf("EventTracking", "FacebookLogin").empty());
    // An Apple bind is counted as a common login, and the Facebook event must stay out.
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("EventTracking", "CommonLogin").size(), 1u);
}

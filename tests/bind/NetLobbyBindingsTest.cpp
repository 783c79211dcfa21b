// The hall connection, the social-contact connection, the click record and the scrambles as the scripts
// reach them: scripts call the bound names against a real hall connection on a loopback server, and the
// frames the server receives and the local messages the connection posts are checked.
#include "support/lua/ScriptCalls.h"
#include "support/net/NetLobbyFixture.h"

#include "lua/LuaEnv.h"
#include "net/NetGame.h"
#include "net/NetSocialContact.h"
#include "support/LogCapture.h"

#include <set>
#include <string>
#include <vector>

using namespace lobbytest;

namespace {

// Joins a script environment to the lobby fixture, so one test can call a bound name and watch
// both ways out. Requests are checked on the loopback server, and local messages are checked in
// seen after the engine has been stepped.
class NetLobbyBindings : public luatest::WithScripts<NetLobbyFixture> {
protected:
    NetLobbyBindings() { Step(); }  // the hall connection registers its handlers



    // Steps until the connection has dispatched n packages of the ids counted.
    void StepUntilSeen(std::size_t n) {
        // A failed ASSERT leaves only this helper and not the test, so callers check the size
        // again before they index. The wait accepts more than n, which makes that second check the
        // exact one.
        ASSERT_TRUE(StepUntil([&] { return seen.size() >= n; })) << seen.size();
    }

};

// Without a fields function the package has an id and an empty body, which is what requests
// without arguments are compared with.
Package Pack(PackCommand id, const std::function<void(Package&)>& fields = {}) {
    Package p(id);
    if (fields) fields(p);
    return p;
}

// Writes each value as four bytes. Shorter fields must be written with their own type, since the
// width is part of the body being compared.
void Ints(Package& p, std::initializer_list<std::int32_t> values) {
    for (std::int32_t v : values) p.Write(v);
}

}  // namespace

TEST_F(NetLobbyBindings, EveryNamedMemberIsReachableFromLua) {
    // Cleared before the component is created, so that the script's Instance is the one made on
    // the next line. The same is done for NetGame below.
    NetSocialContact::Instance = nullptr;
    auto* contact = engine::GameObject::Create("NetSocialContact")->AddComponent<NetSocialContact>();
    NetGame::Instance = nullptr;
    auto* game = engine::GameObject::Create("NetGame")->AddComponent<NetGame>();
    struct Case {
        // Joined to each name with a dot, so it can be a table such as BIClick or a live object
        // such as NetLobby.Instance.
        const char* owner;  // a Lua expression
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"NetLobby", {"Instance", "hallNetHasOpen"}},
        {"NetLobby.Instance",
         {// heartbeat, network state and login
          "heart_pack", "heartHasNet", "total_ticks", "bInstability", "bDisconnection", "bDisconnectionWithLogin",
          "ConnectHall", "SendLoginMessageToServer", "HallNetHasOpen", "HeardPackage", "Command_Login2",
          "ReadUserInfo", "RefreshClientUserInfoUI",
          // requests
          "SendTestEditMessage", "SubmitData", "GetUserInfo", "UserChooseCardGetBoolAllowChoose",
          "GetChangleProgressInHall", "SendUserCompensateToServer", "TouristFBLogin", "GetRankListInfo",
          "GetHalloweenProgress", "SendFireBaseTokenToServer", "SendGetAdsSourceMsg", "SendGetVideoRewardMsg",
          "VideoRewardWillGetInfo", "SendShowAdAndReduceTimesMsg", "SendMessageToGetPlayInformation",
          // local messages
          "PushLocalThatNetBad", "PushLocalThatNetDisconnection", "RefreshHallLeftActiveBtns", "HideGuideToDefult",
          "RefreshClientUserTicketAndItemUIWithOutRall", "PayOutChange", "RefreshHallMapIsDownload",
          "RefreshHallLeftActiveBtnsSetPos", "RefreshMapDownLoadProgressWhenCloseMidCanvasPush",
          "RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush", "RefreshUpdateRoomInformationShowUserRankList",
          "DeleteHallEntry", "LuaReadCsv", "ShowHalloweenMsg", "ReconnectBtnClick", "GetAnyChatMsg",
          "GetAnyClubMQMsg",
          // replies and the kept rank award
          "GetTestEditRetMessage", "Command_Puzzle", "GetUserCompensateRet", "TouristFBLoginRet",
          "Command_DailyTaskFinish", "GetAdsSourcRet", "VideoRewardWillGetInfoRet", "ShowAdAndReduceTimesRet",
          "PushServerInfoToGameWithIdAndPackage", "PushRankAwardInfo",
          // the connection base
          "host", "port", "bConnect", "NetType", "lStop", "NetSocialContact_RecTimer", "IsIpv6", "ConnectServer",
          "SendPacket", "PushPackage", "UpdatePackage", "ReConnect", "Close", "Destory"}},
        {"NetSocialContact", {"Instance", "SocialContactNetHasOpen", "isBadNetAndClose"}},
        {"NetSocialContact.Instance",
         {"heart_pack", "total_ticks", "ConnectionServer", "SendLogInSocialContactMsg", "Command_NetOpen",
          "LogInSocialContact", "SendPacket", "Close"}},
        {"NetGame.Instance", {"SendPacket", "PushPackage", "Close", "ReConnect", "NetType"}},
        {"BIRecord", {"Log"}},
        {"BIClick",
         {"Game_Begin", "TimeLimit_Activity", "Gift", "Shop", "WeekMonthCard", "ItemShop", "Exted1", "Exted2",
          "Exted3", "Exted4", "Exted5", "Exted6", "Exted7", "Exted8"}},
        {"CryptologyHelper", {"EncryptByteArr", "DecryptByteArr", "LuaFileEncrypt", "LuaFileDecrypt"}},
    };
    // The test is against nil and not for truth, so flags that are false at this point, such as a
    // connection that is not open, still count as reachable.
    for (const auto& c : cases) {
        for (const char* name : c.names) {
            EXPECT_TRUE(Eval<bool>(std::string(c.owner) + "." + name + " ~= nil")) << c.owner << "." << name;
        }
    }
    // The fourteen click names count up from 0 in the order listed, so Exted8 is 13 and Shop,
    // logged in a later test, is 3.
    EXPECT_EQ(Eval<int>("BIClick.Exted8"), 13);
    EXPECT_EQ(Eval<int>("NetLobby.Instance.heart_pack.msgid"), 4);
    // Both components were made by this test and not by the fixture, so the test ends them itself.
    contact->Destory();
    game->Destory();
}

TEST_F(NetLobbyBindings, ScriptRequestsGoOutOnTheHallConnection) {
    LoopbackServer server;
    Open(server);
    // These two are not arguments of any call in the script: the requests pick them up from
    // Player, so they have to be set before it runs.
    Player::gameId = 12;
    Player::userChooseHardLevelId = 1;
    // The calls are made in the order of the expected list, since the frames are compared by
    // index.
    Run(R"(
        local hall = NetLobby.Instance
        hall:SubmitData()
        hall:UserChooseCardGetBoolAllowChoose(3, 2, 50)
        hall:GetChangleProgressInHall()
        hall:SendUserCompensateToServer(25)
        hall:GetRankListInfo()
        hall:GetHalloweenProgress(9)
        BIRecord.Log(BIClick.Shop)
        hall:VideoRewardWillGetInfo("Reward_room")
        hall:TouristFBLogin("fb-1", "Ann", 2)
        hall:SendLoginMessageToServer("apple-7", "Bo")
        hall:SendMessageToGetPlayInformation(3)
    )");
    // The bodies show what the host adds or leaves out. UserChooseCardGetBoolAllowChoose(3, 2, 50)
    // sends 3, 2 and the hard level 1 but not the 50, and the login gets a leading 1 and a closing
    // "android". The click record goes out as id 182 with the click's number. The script's last
    // call, SendMessageToGetPlayInformation, has no entry.
    const Package expected[] = {
        Pack(PackCommand::CS_SubmitDataForJieSuan,
             [](Package& p) {
                 p.Write(std::int32_t{12});
                 // These five are two bytes each, unlike the four-byte values around them, so Ints
                 // cannot write them.
                 for (std::int16_t v : {1, 2, 3, 4, 1}) p.Write(v);
                 Ints(p, {2001, 5});
             }),
        Pack(PackCommand::CS_UserChooseCard, [](Package& p) { Ints(p, {3, 2, 1}); }),
        Pack(PackCommand::CS_GetChangleProgress),
        Pack(PackCommand::CS_UserCompensate, [](Package& p) { Ints(p, {25}); }),
        Pack(PackCommand::CS_RankInfo_Ret),
        Pack(PackCommand::CS_GetHalloweenProgress, [](Package& p) { Ints(p, {9}); }),
        Pack(static_cast<PackCommand>(182), [](Package& p) { Ints(p, {3}); }),
        Pack(PackCommand::CS_VideoRewardWillGetInfo, [](Package& p) { p.Write("Reward_room"); }),
        Pack(PackCommand::CS_TouristFBLogin,
             [](Package& p) {
                 p.Write("fb-1");
                 p.Write("Ann");
                 Ints(p, {2});
             }),
        Pack(PackCommand::CS_Login,
             [](Package& p) {
                 Ints(p, {1});
                 p.Write("apple-7");
                 p.Write("Bo");
                 p.Write("android");
             }),
    };
    // Frames cross a real socket, so the test has to wait for them before it looks.
    ASSERT_TRUE(server.WaitForPackages(std::size(expected)));
    const auto got = server.Received();
    // Stops the test on a wrong count, because the loop indexes both lists together.
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(WireBody(*got[i]), BodyOf(expected[i])) << i;
    }
    // The compensation request also keeps its amount on the host, besides sending it.
    EXPECT_EQ(Player::ShowTextCompensateNum, 25);
}

TEST_F(NetLobbyBindings, ScriptLocalMessagesArePostedInOrderWithTheirFields) {
    // DeleteHallEntry takes 70001 but its message holds an int16, so the value wraps: 70001 -
    // 65536 = 4465. GetAnyChatMsg writes only the texts it is given, one field for "global" and
    // two for "family" with "hi".
    const Package expected[] = {
        Pack(PackCommand::CC_LocalDeleteHallEntryId, [](Package& p) { p.Write(std::int16_t{4465}); }),
        Pack(PackCommand::CC_ShowHallMsg, [](Package& p) { p.Write("boo"); }),
        Pack(PackCommand::CC_RefreshHallLeftActiveBtns),
        Pack(PackCommand::CC_RefreshHallMapIsDownload),
        Pack(PackCommand::CC_RefreshMapDownLoadProgressWhenCloseMidCanvasPush),
        Pack(PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList),
        Pack(PackCommand::CC_RefreshUserTicketAndItemWithoutRall, [](Package& p) { Ints(p, {7, -8}); }),
        Pack(PackCommand::CC_RefreshUserInfoShowUI),
        Pack(PackCommand::CC_GetAnyChatMsg, [](Package& p) { p.Write("global"); }),
        Pack(PackCommand::CC_GetAnyChatMsg,
             [](Package& p) {
                 p.Write("family");
                 p.Write("hi");
             }),
        Pack(PackCommand::CC_GetAnyClubMQMsg,
             [](Package& p) {
                 p.Write("ClubCallBall_1");
                 p.Write("12");
             }),
    };
    // Chat messages appear twice in the list, and the set makes sure that Count is called once for
    // each id.
    std::set<PackCommand> ids;
    for (const auto& p : expected) ids.insert(p.msgid);
    for (PackCommand id : ids) Count({id});
    Run(R"(
        local hall = NetLobby.Instance
        hall:DeleteHallEntry(70001)
        hall:ShowHalloweenMsg("boo")
        hall:RefreshHallLeftActiveBtns()
        hall:RefreshHallMapIsDownload()
        hall:RefreshMapDownLoadProgressWhenCloseMidCanvasPush()
        hall:RefreshUpdateRoomInformationShowUserRankList()
        hall:RefreshClientUserTicketAndItemUIWithOutRall(7, -8)
        hall:RefreshClientUserInfoUI()
        hall:GetAnyChatMsg("global")
        hall:GetAnyChatMsg("family", "hi")
        hall:GetAnyClubMQMsg("ClubCallBall_1", "12")
    )");
    // The calls above only post. The packages reach seen when the engine is stepped.
    StepUntilSeen(std::size(expected));
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(BodyOf(*seen[i]), BodyOf(expected[i])) << i;
        // A message posted inside the program belongs to no connection, so its netType stays
        // empty.
        EXPECT_FALSE(seen[i]->netType.has_value()) << i;
    }
}

TEST_F(NetLobbyBindings, ScriptsHandRepliesAndTheRankAwardBack) {
    Count({PackCommand::CC_PushRankAward});
    // A rank award as it arrived from the hall server, and a reply the script hands to its handler.
    env().SetGlobal("award", AsReceived(Pack(PackCommand::SC_GetRankAward, [](Package& p) {
        Ints(p, {5});
        p.Write("gold");
    })));
    // A reply of another kind, used to show that the forwarding call is selective.
    env().SetGlobal("other", AsReceived(Pack(PackCommand::SC_Puzzle_Ret, [](Package& p) { Ints(p, {1}); })));
    env().SetGlobal("ads", AsReceived(Pack(PackCommand::SC_GetAdsSource_Ret, [](Package& p) {
        p.Write(std::int16_t{6});
    })));
    // The puzzle reply goes in first under 171 and the award second under 170. Only the award may
    // come out as CC_PushRankAward, so a forward of both would give a count of two.
    Run(R"(
        local hall = NetLobby.Instance
        hall:PushServerInfoToGameWithIdAndPackage(171, other)
        hall:PushServerInfoToGameWithIdAndPackage(170, award)
        hall:GetAdsSourcRet(ads)
    )");
    // Readable before any step, so the handler works during the script's call and not through the
    // queue.
    EXPECT_EQ(Player::RewardVideoCount, 6);
    StepUntilSeen(1);
    // The wait above ends at the first package, so these further steps give an unwanted second one
    // time to appear.
    Step(5);
    ASSERT_EQ(SeenCount(PackCommand::CC_PushRankAward), 1u);
    PackagePtr got = seen.back();
    // The package is passed on under a new id, but mid still tells which server message it came
    // from.
    EXPECT_EQ(got->mid, static_cast<std::int32_t>(PackCommand::SC_GetRankAward));
    // Puts the position at the first field before reading, wherever an earlier reader left it.
    got->Reset();
    EXPECT_EQ(got->ReadInt(), 5);
    EXPECT_EQ(got->ReadString(), "gold");
}

TEST_F(NetLobbyBindings, ScriptsReadAndSetTheConnectionState) {
    LoopbackServer server;
    Open(server);
    EXPECT_TRUE(Eval<bool>("NetLobby.hallNetHasOpen"));
    EXPECT_TRUE(Eval<bool>("NetLobby.Instance.heartHasNet"));
    EXPECT_TRUE(Eval<bool>("NetLobby.Instance.bConnect"));
    // The hall connection is type 0; the social-contact connection in the next test is type 2.
    EXPECT_EQ(Eval<int>("NetLobby.Instance.NetType"), 0);
    EXPECT_EQ(Eval<int>("NetLobby.Instance.port"), server.port());
    // One assignment goes to a field of the live object and the other to a static of the type;
    // both must reach the host's own variables.
    Run("NetLobby.Instance.heartHasNet = false; NetSocialContact.isBadNetAndClose = true");
    EXPECT_FALSE(lobby->heartHasNet);
    EXPECT_TRUE(NetSocialContact::isBadNetAndClose);
    // A script-built heartbeat sent through the base, and the connection closed by the script.
    Run("NetLobby.Instance:SendPacket(NetLobby.Instance.heart_pack)");
    // Waiting here, before the script closes the connection, makes sure that the heartbeat has
    // arrived.
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(server.ReceivedIds(), std::vector<std::int32_t>{4});
    Run("NetLobby.Instance:Close()");
    // The server notices the close on its own side and in its own time, so this waits, while the
    // client's flag is read directly.
    EXPECT_TRUE(server.WaitForOpenConnections(0));
    EXPECT_FALSE(Eval<bool>("NetLobby.Instance.bConnect"));
}

TEST_F(NetLobbyBindings, ScriptsLogInOnTheSocialContactConnection) {
    LoopbackServer server;
    NetSocialContact::Instance = nullptr;
    auto* contact = engine::GameObject::Create("NetSocialContact")->AddComponent<NetSocialContact>();
    Step();  // registers its handlers
    // The component was created here, so its address must be pointed at the loopback server before
    // the script connects.
    contact->host = "127.0.0.1";
    contact->port = server.port();
    Run("NetSocialContact.Instance:ConnectionServer()");
    // The flag is raised while the engine is stepped, so waiting without stepping would not get
    // there.
    ASSERT_TRUE(StepUntil([] { return NetSocialContact::SocialContactNetHasOpen; }));
    ASSERT_TRUE(server.WaitForConnections(1));
    EXPECT_TRUE(Eval<bool>("NetSocialContact.SocialContactNetHasOpen"));
    EXPECT_EQ(Eval<int>("NetSocialContact.Instance.NetType"), 2);
    // The login frame has two 64-bit fields, and here the player's own id and the script's
    // argument are both 31. The check therefore fixes the width and number of the fields, but not
    // which value comes first.
    Player::pid = 31;
    Run("NetSocialContact.Instance:SendLogInSocialContactMsg(31)");
    ASSERT_TRUE(server.WaitForPackages(1));
    Package expected(PackCommand::CS_LogInSocialContact);
    expected.Write(std::int64_t{31});
    expected.Write(std::int64_t{31});
    EXPECT_EQ(WireBody(*server.Received()[0]), BodyOf(expected));
    contact->Destory();
}

TEST_F(NetLobbyBindings, BadArgumentsAreScriptErrorsAndSendNothing) {
    LoopbackServer server;
    Open(server);
    // Each call fails for its own reason: text for a number, a value beyond 32 bits, a missing
    // argument, a dot where the colon would pass the object, nil for a click, and a table for
    // bytes. DeleteHallEntry(2^40) is refused although 70001 is accepted elsewhere, because 70001
    // still fits an int.
    const char* bad[] = {
        "NetLobby.Instance:GetHalloweenProgress('x')",
        "NetLobby.Instance:DeleteHallEntry(2^40)",
        "NetLobby.Instance:SendUserCompensateToServer()",
        "NetLobby.GetRankListInfo()",  // without self
        "BIRecord.Log(nil)",
        "CryptologyHelper.LuaFileEncrypt({})",
    };
    for (const char* code : bad) EXPECT_TRUE(RunFails(code)) << code;
    // A handler given no package does nothing.
    Run("NetLobby.Instance:HeardPackage(nil); NetLobby.Instance:GetAdsSourcRet(nil)");
    // One good request ends the test. Frames on a connection arrive in order, so if 128 is the
    // only id received, none of the refused calls sent anything before it.
    Run("NetLobby.Instance:GetUserInfo()");
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(server.ReceivedIds(), std::vector<std::int32_t>{128});
    // An empty queue shows that no local message was left behind either.
    EXPECT_EQ(lobby->QueueCount(), 0u);
}

TEST_F(NetLobbyBindings, ScriptScramblesMatchTheHost) {
    const std::string text = "local a = 1\nreturn a + 41 -- scrambled every tenth byte";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    CryptologyHelper::LuaFileEncrypt(bytes);
    env().SetGlobal("text", text);
    // The host function changes its vector in place, while the script gets a new string back,
    // since Lua strings cannot be changed. That is why the calls can be nested on the next line.
    EXPECT_EQ(Eval<std::string>("CryptologyHelper.LuaFileEncrypt(text)"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Eval<std::string>("CryptologyHelper.LuaFileDecrypt(CryptologyHelper.LuaFileEncrypt(text))"), text);

    Package p(PackCommand::CS_GetVideoReward);
    // Sixty characters give the scramble enough bytes to work on.
    p.Write(std::string(60, 'r'));
    auto frame = p.GetBuffer();
    auto scrambled = frame;
    CryptologyHelper::EncryptByteArr(scrambled);
    // Guards the comparisons below: if the host's scramble left this frame as it was, a binding
    // that did nothing would pass them.
    ASSERT_NE(scrambled, frame);
    env().SetGlobal("frame", frame);
    EXPECT_EQ(Eval<std::vector<std::uint8_t>>("CryptologyHelper.EncryptByteArr(frame)"), scrambled);
    EXPECT_EQ(Eval<std::vector<std::uint8_t>>("CryptologyHelper.DecryptByteArr(CryptologyHelper.EncryptByteArr(frame))"),
              frame);
}

// Game connection against a loopback protocol server: the room requests' bodies, the 3 s room refresh,
// the first open and the reopen request 510, the local message 1002, and no reconnect of its own.
#include "net/NetGame.h"
#include "support/net/ConnectionFixture.h"

#include "support/LogCapture.h"

using namespace lobbytest;

namespace {

// The template arguments give the shared fixture the connection class under test and the local
// message that announces its opening; the constructor passes the object name.
class NetGameTest : public ConnectionFixture<NetGame, PackCommand::CC_GameNet_Open> {
protected:
    NetGameTest() : ConnectionFixture("NetGame") {}

    // Steps frames and notes the frame numbers at which a refresh request went out.
    std::vector<int> StepCountingRefreshes(int frames) {
        std::vector<int> at;
        for (int i = 1; i <= frames; ++i) {
            // A rise of timer across one frame is taken as the mark of a sent refresh. Frames
            // count from 1, so an entry of 1 means the very next frame.
            const float before = game->timer;
            Step();
            if (game->timer > before) at.push_back(i);
        }
        return at;
    }

    // A reference to the fixture's own pointer, not a copy: assigning to game changes conn as
    // well.
    NetGame*& game = conn;
};

}  // namespace

TEST_F(NetGameTest, TheRoomRequestsCarryTheirFieldsInOrder) {
    LoopbackServer server;
    OpenOn(server);
    // Larger than 32 bits can hold, so a player id cut to 32 bits on its way out would show.
    Player::pid = 123456789012LL;
    Player::bingo_num = 7;
    Player::name = "Bea";
    Player::iconFBId = "";
    Player::iconId = 0x12345;  // only the low 16 bits go out

    game->SendGetRoomMessageToServer();
    game->ChooseCardAndHardToServer(2, 1);
    game->UpdatePeopleAndCard();
    // The packages cross a real socket, so the test has to wait for all three before it indexes
    // the received list.
    ASSERT_TRUE(server.WaitForPackages(3));
    const auto got = server.Received();

    Package room(PackCommand::CG_RequestRoomInfo);
    room.Write(std::int64_t{123456789012LL});
    EXPECT_EQ(WireBody(*got[0]), BodyOf(room));

    const std::vector<std::uint8_t> choice = WireBody(*got[1]);
    // Spelled out as bytes instead of built with Package, so widths and byte order are checked
    // independently. Values are big-endian: 508 is 0x01FC. A text has a 16-bit length in front, so
    // "Bea" starts with 00 03 and the empty id is just 00 00. Of 0x12345 the bytes 23 45 remain.
    const std::vector<std::uint8_t> expected = {0x00, 0x00, 0x01, 0xFC,  // id 508
                                                0x00, 0x02, 0x00, 0x01,  // cards, level
                                                0x00, 0x07,              // bingo number
                                                0x00, 0x03, 'B',  'e', 'a',
                                                0x00, 0x00,  // no Facebook id
                                                0x23, 0x45};
    EXPECT_EQ(choice, expected);

    EXPECT_EQ(WireBody(*got[2]), BodyOf(Package(PackCommand::CG_UpdatePeopleAndCard)));
}

TEST_F(NetGameTest, TheRefreshSendsOnTheNextFrameThenEveryThreeSecondsUntilStopped) {
    LoopbackServer server;
    OpenOn(server);
    // The interval is about 90 frames, so 120 frames are long enough for an unwanted refresh to
    // appear.
    EXPECT_TRUE(StepCountingRefreshes(120).empty()) << "no refresh before it is started";

    game->StartRefreshRoomInformation();
    // With sends near frames 1, 91 and 181, 200 frames hold exactly three; the fourth would fall
    // near 271.
    auto at = StepCountingRefreshes(200);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], 1);
    // Leaves one frame of play for rounding in the summed frame times.
    EXPECT_NEAR(at[1] - at[0], 90, 1.01);
    EXPECT_NEAR(at[2] - at[1], 90, 1.01);

    game->StopRefreshRoomInformation();
    EXPECT_TRUE(StepCountingRefreshes(120).empty());

    game->StartRefreshRoomInformation();
    // Ten frames are far less than one interval, so a send in this window can come only from the
    // restart itself.
    at = StepCountingRefreshes(10);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 1) << "starting again restarts at once";

    // Ties the timer observations to real traffic: three refreshes from the first run and one from
    // the second.
    ASSERT_TRUE(server.WaitForPackages(4));
    EXPECT_EQ(server.ReceivedIds(), (std::vector<std::int32_t>{502, 502, 502, 502}));
}

TEST_F(NetGameTest, TheFirstOpenSendsNothingAndAReopenAsksForTheRoundInProgress) {
    LoopbackServer server;
    testsupport::LogCapture log;
    OpenOn(server);
    EXPECT_TRUE(NetGame::gameNetHasOpen);
    // That nothing was sent cannot be waited for, so a stray request gets some time to arrive.
    StepSeconds(0.3f);
    EXPECT_TRUE(server.Received().empty());

    // Four different values, so that swapped fields in the request would show.
    Player::pid = 5;
    Player::gserver_workid = 6;
    Player::gserver_roomid = 7;
    Player::roundId = 8;
    // Put on show first, so that the check after the reopen can see it being hidden.
    overlay->ShowProgressUI();
    ASSERT_TRUE(overlayBg->activeSelf());
    game->ReConnect();
    // The total includes the first open from OpenOn.
    WaitOpens(server, 2);

    ASSERT_TRUE(server.WaitForPackages(1));
    // Three 64-bit values, then a 32-bit round id: with the 4-byte message id the body has 4 + 24
    // + 4 = 32 bytes.
    Package reconnect(PackCommand::CG_ReconnectToGetInfo);
    reconnect.Write(std::int64_t{5});
    reconnect.Write(std::int64_t{6});
    reconnect.Write(std::int64_t{7});
    reconnect.Write(std::int32_t{8});
    EXPECT_EQ(WireBody(*server.Received()[0]), BodyOf(reconnect));
    EXPECT_FALSE(overlayBg->activeSelf());
    EXPECT_EQ(panelHides, 1);
    EXPECT_TRUE(log.Contains("Player.pid:5  Player.gserver_workid:6  Player.gserver_roomid:7  Player.roundId:8"));
}

TEST_F(NetGameTest, TheBingoNumberMessageIsPostedIntoItsOwnQueue) {
    Count({PackCommand::CC_BingoNumIsZero});
    Step();
    game->SendToLuaWhenBingoNumZero();
    // Posting only queues the message; the handlers get it during a later frame.
    EXPECT_EQ(game->QueueCount(), 1u);
    Step();
    ASSERT_EQ(SeenCount(PackCommand::CC_BingoNumIsZero), 1u);
    PackagePtr p = seen.back();
    p->ResetLocalMessage();
    EXPECT_EQ(p->ReadInt(), 1);
    // A local message carries no connection type, which tells it from a package that came in over
    // a connection.
    EXPECT_FALSE(p->netType.has_value());
}

TEST_F(NetGameTest, ALostConnectionIsNotReopenedByItself) {
    LoopbackServer server;
    testsupport::LogCapture log;
    OpenOn(server);
    server.CloseConnections();
    // This log line shows that the loss has been noticed, so the 2.5 s that follow really test the
    // time in which a reconnect could happen.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("不自动重连"); }));
    StepSeconds(2.5f);
    EXPECT_EQ(server.ConnectionCount(), 1u);
    EXPECT_EQ(SeenCount(PackCommand::CC_GameNet_Open), 1u);

    game->ConnectionServer();  // the scripts decide to come back
    WaitOpens(server, 2);
}

TEST_F(NetGameTest, OneInstanceOnlyAndItsHandlerGoesWithIt) {
    engine::GameObject::Create("NetGame2")->AddComponent<NetGame>();
    Step();
    // The second component gives way together with its object, and Instance keeps pointing to the
    // first.
    EXPECT_EQ(NetGame::Instance.get(), game);
    EXPECT_EQ(engine::GameObject::Find("NetGame2"), nullptr);
    EXPECT_EQ(game->NetType.load(), NetType::GameNet);
    EXPECT_EQ(NetEventHandler::Count(static_cast<int>(PackCommand::CC_GameNet_Open)), 2u) << "its own and the test's";
    engine::Destroy(game->gameObject());
    Step();
    // Through the reference this clears the fixture's conn too, which would otherwise still point
    // to the destroyed component.
    game = nullptr;
    EXPECT_EQ(NetEventHandler::Count(static_cast<int>(PackCommand::CC_GameNet_Open)), 1u);
    EXPECT_EQ(NetGame::Instance.get(), nullptr);
}

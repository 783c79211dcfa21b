// Social-contact connection against loopback protocol servers: the first open, the login with the hall
// login reply and on every reopen, a login asked for before the connection is open, the 10 s heartbeat,
// the reconnect after failed sends and the single instance.
#include "support/net/ConnectionFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "net/NetSocialContact.h"

#include "support/LogCapture.h"

#include <chrono>
#include <thread>

using namespace lobbytest;

namespace {

// Drives the social connection frame by frame against loopback servers. Tests open it with OpenOn
// or by hand through host, port and ConnectionServer, step frames so queued packages get handled,
// then compare what the server received with the package Login builds. Player::pid and the
// AppState flags are shared statics that the tests set directly to stand for a logged-in player or
// a device without network.
class NetSocialContactTest : public ConnectionFixture<NetSocialContact, PackCommand::CC_SocialContactNet_Open> {
protected:
    NetSocialContactTest() : ConnectionFixture("NetSocialContact") {}

    // The expected login carries the player id twice. Tests compare only its body with the bytes
    // that reached the server.
    static Package Login(std::int64_t id) {
        Package p(PackCommand::CS_LogInSocialContact);
        p.Write(id);
        p.Write(id);
        return p;
    }

    // Steps frames and notes the frame numbers at which a heartbeat went out.
    std::vector<int> StepCountingHeartbeats(float seconds) {
        std::vector<int> at;
        // The clock runs at 30 frames a second and the 0.5 rounds to the nearest frame, so 10.5 s
        // gives 315 frames.
        const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 1; i <= frames; ++i) {
            const float before = net->total_ticks;
            Step();
            // total_ticks grows until a heartbeat is due and then starts over, so a value lower
            // than before the step marks a send. Frame numbers count from 1 at this call, not from
            // the open.
            if (net->total_ticks < before) at.push_back(i);
        }
        return at;
    }

    // A reference to the fixture's own pointer, so assigning net also changes conn.
    NetSocialContact*& net = conn;
};

}  // namespace

TEST_F(NetSocialContactTest, BecomesTheApplicationsSocialConnectionAndASecondCopyDestroysItself) {
    EXPECT_EQ(NetSocialContact::Instance.get(), net);
    EXPECT_EQ(AppServices::SocialNet.get(), net);
    EXPECT_EQ(net->NetType.load(), NetType::SocialContactNet) << "fixed before the first frame";
    auto* second = engine::GameObject::Create("NetSocialContact2")->AddComponent<NetSocialContact>();
    (void)second;
    Step();
    EXPECT_EQ(NetSocialContact::Instance.get(), net);
    EXPECT_EQ(AppServices::SocialNet.get(), net);
    EXPECT_EQ(engine::GameObject::Find("NetSocialContact2"), nullptr);
    // One handler, not two: the second copy must leave no registration of its own behind.
    EXPECT_EQ(NetEventHandler::Count(static_cast<int>(PackCommand::SC_LogInSocialContact)), 1u);
}

TEST_F(NetSocialContactTest, TheFirstOpenSendsNoLoginAndStartsTheTenSecondHeartbeat) {
    LoopbackServer server;
    OpenOn(server);
    EXPECT_TRUE(NetSocialContact::SocialContactNetHasOpen);

    const auto beats = StepCountingHeartbeats(21.0f);
    ASSERT_EQ(beats.size(), 2u);
    // 10 s at 30 frames a second is frame 300; the tolerance allows one frame either way for float
    // time adding up. In 21 s (630 frames) a third beat, due near 900, can't fall.
    EXPECT_NEAR(beats[0], 300, 1.01);
    EXPECT_NEAR(beats[1] - beats[0], 300, 1.01);
    ASSERT_TRUE(server.WaitForPackages(2));
    EXPECT_EQ(server.ReceivedIds(), (std::vector<std::int32_t>{4, 4})) << "no login on the first open";
}

TEST_F(NetSocialContactTest, NoHeartbeatBeforeTheOpenNorWhileTheDeviceHasNoNetwork) {
    // Longer than one heartbeat interval, so a clock running before the open would show up here.
    StepSeconds(11.0f);
    EXPECT_EQ(net->total_ticks, 0.0f) << "not opened yet";

    LoopbackServer server;
    OpenOn(server);
    AppState::NetHasDisreconnecFromEngine = true;
    EXPECT_TRUE(StepCountingHeartbeats(15.0f).empty());
    AppState::NetHasDisreconnecFromEngine = false;
    // Exactly one beat also shows that the 15 s without network were not counted. Had they been, a
    // beat would go out on the first frame and another about 300 frames later, both within these
    // 315.
    EXPECT_EQ(StepCountingHeartbeats(10.5f).size(), 1u);
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(server.ReceivedIds(), std::vector<std::int32_t>{4});
}

TEST_F(NetSocialContactTest, TheHallLoginReplyLogsInAndEveryReopenLogsInAgain) {
    LoopbackServer hall, socialServer;
    Open(hall);
    OpenOn(socialServer);
    ASSERT_TRUE(hall.Send(-1, BuildReply(Reply{})));
    // The hall's reply sets the player id, and the social login follows from it without the test
    // asking for one.
    ASSERT_TRUE(StepUntil([] { return Player::pid == 424242; }));
    ASSERT_TRUE(socialServer.WaitForPackages(1));
    EXPECT_EQ(WireBody(*socialServer.Received()[0]), BodyOf(Login(424242)));

    // No second hall reply is sent, so the second login can only come from the reopen itself.
    net->ReConnect();
    WaitOpens(socialServer, 2);
    ASSERT_TRUE(socialServer.WaitForPackages(2));
    EXPECT_EQ(socialServer.ReceivedIds(), (std::vector<std::int32_t>{4000, 4000}));
    EXPECT_EQ(WireBody(*socialServer.Received()[1]), BodyOf(Login(424242)));
}

TEST_F(NetSocialContactTest, ALoginAskedForBeforeTheOpenGoesOutWhenTheConnectionOpens) {
    LoopbackServer server;
    // Refusing connections keeps the socket from opening, so the login below has to wait.
    server.Refuse();
    net->host = "127.0.0.1";
    net->port = server.port();
    net->ConnectionServer();
    Player::pid = 77;
    net->SendLogInSocialContactMsg(77);
    EXPECT_TRUE(net->HasPendingLogin());
    // A failed send would set this timer to 10, so zero shows that no send was tried and failed.
    EXPECT_EQ(net->NetSocialContact_RecTimer, 0.0f) << "no write on a socket that is not open, no reconnect";

    // ConnectionServer isn't called again: the client has to get through by its own retries, hence
    // the long timeout.
    ASSERT_TRUE(server.Resume());
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_SocialContactNet_Open) >= 1; },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(WireBody(*server.Received()[0]), BodyOf(Login(77)));
    EXPECT_FALSE(net->HasPendingLogin());
}

TEST_F(NetSocialContactTest, ALoginOfAPlayerWhoLoggedOutMeanwhileIsDropped) {
    LoopbackServer server;
    server.Refuse();
    net->host = "127.0.0.1";
    net->port = server.port();
    net->ConnectionServer();
    Player::pid = 77;
    net->SendLogInSocialContactMsg(77);
    // The waiting login still belongs to 77, but the current id no longer matches when the
    // connection opens.
    Player::pid = -1;  // logged out

    ASSERT_TRUE(server.Resume());
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_SocialContactNet_Open) >= 1; },
                          std::chrono::seconds(20)));
    // Time for a wrongly sent login to arrive, yet only 15 frames, far short of the first
    // heartbeat at about 300.
    StepSeconds(0.5f);
    EXPECT_TRUE(server.Received().empty());
    EXPECT_FALSE(net->HasPendingLogin());
}

TEST_F(NetSocialContactTest, AReopenBeforeAnyHallLoginSendsNoLogin) {
    LoopbackServer server;
    OpenOn(server);
    net->ReConnect();
    WaitOpens(server, 2);
    StepSeconds(0.5f);
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(NetSocialContactTest, TwoFailedSendsWithinTenSecondsCauseOneReconnectThatLogsInAgain) {
    LoopbackServer server;
    testsupport::LogCapture log;
    OpenOn(server);
    Player::pid = 9001;
    // Closing the socket first makes both sends below fail.
    net->Close();
    net->SendPacket(net->heart_pack);
    // The first failure starts the 10 s cool-down; one frame later the second failure still falls
    // inside it.
    EXPECT_EQ(net->NetSocialContact_RecTimer, 10.0f);
    Step();
    net->SendPacket(net->heart_pack);

    WaitOpens(server, 2);
    ASSERT_TRUE(server.WaitForPackages(1));
    EXPECT_EQ(WireBody(*server.Received()[0]), BodyOf(Login(9001)));
    // Gives a second reconnect time to show. The expected count of 2 is the first open plus one
    // reconnect.
    StepSeconds(3.0f);
    EXPECT_EQ(server.ConnectionCount(), 2u) << "the second failure fell in the cool-down";
    EXPECT_EQ(SeenCount(PackCommand::CC_SocialContactNet_Open), 2u);
}

// The open notice is queued but not handled yet when the client closes the connection (a language change
// does): the connection must not read as open afterwards, or nothing would connect it again.
TEST_F(NetSocialContactTest, AConnectionClosedBeforeItsOpenNoticeIsHandledNeverReadsAsOpen) {
    LoopbackServer server;
    net->host = "127.0.0.1";
    net->port = server.port();
    net->ConnectionServer();
    ASSERT_TRUE(server.WaitForConnections(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits without stepping, because a frame would handle the notice and the close would then
    // come too late for this case.
    while (net->QueueCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(net->QueueCount(), 1u) << "the open notice waits in the queue";
    net->Close();
    // These frames would handle the notice if Close had left it in effect.
    Step(3);
    EXPECT_FALSE(NetSocialContact::SocialContactNetHasOpen);
    EXPECT_EQ(SeenCount(PackCommand::CC_SocialContactNet_Open), 0u);

    // A new connection reports its own open.
    net->ConnectionServer();
    ASSERT_TRUE(server.WaitForConnections(2));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_SocialContactNet_Open) == 1; }));
    EXPECT_TRUE(NetSocialContact::SocialContactNetHasOpen);
}

TEST_F(NetSocialContactTest, TheLoginReceiptIsOnlyLogged) {
    LoopbackServer server;
    testsupport::LogCapture log;
    OpenOn(server);
    // Counting starts before the send so that the receipt can't be missed.
    Count({PackCommand::SC_LogInSocialContact});
    ASSERT_TRUE(server.Send(-1, Package(PackCommand::SC_LogInSocialContact)));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_LogInSocialContact) == 1; }));
    EXPECT_TRUE(log.Contains("4062"));
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(NetSocialContactTest, DestroyingRemovesItsHandlersAndItsPlace) {
    // Proves the handler was registered, otherwise its absence after the destroy would prove
    // nothing.
    Step();
    ASSERT_EQ(NetEventHandler::Count(static_cast<int>(PackCommand::SC_LogInSocialContact)), 1u);
    engine::Destroy(net->gameObject());
    Step();
    // Clears the fixture's pointer too, so it no longer refers to the destroyed object.
    net = nullptr;
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<int>(PackCommand::SC_LogInSocialContact)));
    EXPECT_EQ(NetSocialContact::Instance.get(), nullptr);
    EXPECT_EQ(AppServices::SocialNet.get(), nullptr);
}

// Connection base against the loopback protocol server, on real sockets: connecting by IPv4, IPv6 and name,
// framing over split and merged writes, one dispatch per frame, local messages, bad headers, lost and
// refused connections, close, reconnect and the social send-failure cool-down.
#include "net/NetBase.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace bingo;
using testsupport::LoopbackServer;
using Clock = std::chrono::steady_clock;

namespace {

// Notes the reason for each lost connection and then hands over to the base class, so the real
// handling, including the reconnect, still takes place.
class TestNet : public NetBase {
public:
    std::vector<std::string> lost;

protected:
    void OnConnectionLost(const std::string& reason) override {
        lost.push_back(reason);
        NetBase::OnConnectionLost(reason);
    }
};

class NetBaseTest : public testsupport::EngineFixture {
protected:
    // The shipped settings are loaded before the component is created, so they are in place before
    // any connecting starts.
    NetBaseTest() {
        BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        net = engine::GameObject::Create("NetLobby")->AddComponent<TestNet>();
    }
    ~NetBaseTest() override {
        // Destory stops the receive thread, which must not go on running after the test. A test
        // that destroys the object itself sets net to null, and then there is nothing to stop.
        if (net) net->Destory();
    }

    // Records every dispatched package of the ids, in order, with the frame it was dispatched in.
    void Record(std::initializer_list<PackCommand> ids) {
        for (PackCommand id : ids) {
            // The handlers capture this fixture and are registered under it with key 1. Whoever
            // adds another handler for the same fixture has to pick another key. Calling Record
            // twice for one id would need a reset in between, as the loops over cases do.
            NetEventHandler::AddNetEvent(id, PackageEventHandler::Keyed(this, 1, [this](const PackagePtr& p) {
                dispatched.push_back(p);
                frames.push_back(engine::Time::frameCount());
            }));
        }
    }
    std::vector<std::int32_t> DispatchedIds() const {
        std::vector<std::int32_t> ids;
        for (const auto& p : dispatched) ids.push_back(p->Id());
        return ids;
    }
    std::size_t CountOf(PackCommand id) const {
        std::size_t n = 0;
        // Counts by message id over everything dispatched since the list was last cleared, so
        // tests that repeat a connection either clear it or expect a growing number.
        for (const auto& p : dispatched) n += p->msgid == id ? 1 : 0;
        return n;
    }
    // Steps frames until pred holds or the real-time deadline passes.
    bool StepUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        // A steady clock keeps the limit unaffected by changes to the system time. The predicate
        // is checked first, so a condition that already holds runs no frame.
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Waits without stepping any frame, so queued packages stay in the queue. Use it for the
    // server's state and for what the receive thread does; a predicate that needs a dispatch would
    // never come true here.
    static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits for both ends: the client's open message has to be dispatched and the server has to
    // have recorded the connection before a test may send. An open message left over in the list
    // would satisfy the first wait at once. A failed ASSERT leaves only this helper, not the
    // calling test.
    void ConnectAndOpen(LoopbackServer& server, const std::string& host = "127.0.0.1") {
        net->ConnectServer(host, server.port());
        ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) >= 1; })) << host;
        ASSERT_TRUE(server.WaitForConnections(1));
    }
    // The body is one integer, followed by a string of the given length. With zero padding no
    // string is written at all, so a reader must not ask for one.
    static Package Message(PackCommand id, std::int32_t value, std::size_t padding = 0) {
        Package p(id);
        p.Write(value);
        if (padding) p.Write(std::string(padding, 'p'));
        return p;
    }

    // A plain pointer to a component that its game object holds; it has to be set to null once
    // that object is destroyed.
    TestNet* net = nullptr;
    std::vector<PackagePtr> dispatched;
    std::vector<std::int64_t> frames;
};

}  // namespace

TEST_F(NetBaseTest, ConnectsByIPv4IPv6AndNameAndPostsTheOpenMessage) {
    struct Case {
        const char* host;
        bool ipv6;
    };
    // The name localhost may lead to either address family, so the family is checked only for the
    // two literal addresses.
    const Case cases[] = {{"127.0.0.1", false}, {"::1", true}, {"localhost", false}};
    for (const auto& c : cases) {
        LoopbackServer server;
        Record({PackCommand::CC_HallNet_Open, PackCommand::SC_Login_Ret});
        ConnectAndOpen(server, c.host);
        if (c.ipv6) {
            EXPECT_TRUE(net->IsIpv6) << c.host;
        }
        if (std::string(c.host) == "127.0.0.1") {
            EXPECT_FALSE(net->IsIpv6);
        }
        EXPECT_TRUE(net->bConnect);
        // The open message is made by the client itself, so it carries no connection; packages
        // from the socket carry the one they arrived on.
        EXPECT_FALSE(dispatched.back()->netType) << "the open message is local";

        // A request reaches the server whole and unscrambled there.
        net->SendPacket(Message(PackCommand::CS_Login, 77, 60));
        ASSERT_TRUE(server.WaitForPackages(1));
        auto got = server.Received()[0];
        EXPECT_EQ(got->msgid, PackCommand::CS_Login);
        // Moves the read position back to the start of the body. The integer must then be read
        // before the string, in the order they were written.
        got->Reset();
        EXPECT_EQ(got->ReadInt(), 77);
        EXPECT_EQ(got->ReadString(), std::string(60, 'p'));

        // And a reply comes back, tagged with the connection it arrived on.
        server.Send(-1, Message(PackCommand::SC_Login_Ret, 5));
        ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::SC_Login_Ret) == 1; }));
        EXPECT_EQ(dispatched.back()->netType, NetType::HallNet);
        // The connection object is shared by all rows. Closing it, dropping the handlers and
        // clearing the list lets the next row register again without double entries and wait for
        // its own open message.
        net->Close();
        NetEventHandler::ResetStatics();
        dispatched.clear();
    }
}

TEST_F(NetBaseTest, SplitAndMergedFramesArriveWholeInOrderOnePerFrame) {
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open, PackCommand::CS_TestEdit});
    ConnectAndOpen(server);
    // Drops the open message, so that positions 0 to 4 in the list match the values 1 to 5.
    dispatched.clear();
    frames.clear();

    // One 300-byte frame in 7-byte writes, then four frames in one write; a 2-byte piece first tests a
    // receive shorter than the header.
    server.SendSplit(-1, Message(PackCommand::CS_TestEdit, 1, 290), 7);
    // The third frame is much longer than its neighbours, so a wrong frame boundary would show up
    // in the values that follow it.
    server.SendMerged(-1, {Message(PackCommand::CS_TestEdit, 2), Message(PackCommand::CS_TestEdit, 3, 5000),
                           Message(PackCommand::CS_TestEdit, 4), Message(PackCommand::CS_TestEdit, 5, 100)});
    // Waits without frames, because each step would take a package out of the queue and the count
    // would never reach 5.
    ASSERT_TRUE(WaitFor([&] { return net->QueueCount() == 5; }));
    EXPECT_TRUE(dispatched.empty()) << "nothing is dispatched off the main loop";

    // Five frames are just enough at one package a frame; a slower pump would fail the size check
    // and a faster one the frame numbers.
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_EQ(dispatched.size(), 5u);
    for (std::size_t i = 0; i < dispatched.size(); ++i) {
        dispatched[i]->Reset();
        EXPECT_EQ(dispatched[i]->ReadInt(), static_cast<int>(i + 1));
        if (i > 0) {
            EXPECT_EQ(frames[i], frames[i - 1] + 1) << "one package a frame";
        }
    }
    // The loop above has already read the integer, so the string comes next.
    dispatched[2]->ReadString();
    // Header 4, id 4, integer 4, string length 2 and text 5000 give 5014 bytes, so the buffer
    // still includes the header and not the body alone.
    EXPECT_EQ(dispatched[2]->m_Buffer.GetDataCount(), 4 + 4 + 4 + 2 + 5000) << "the whole frame is kept";
}

TEST_F(NetBaseTest, LocalMessagePushedFromAnotherThreadIsDispatchedOnALaterFrame) {
    Record({PackCommand::CC_UIIn});
    std::thread worker([&] {
        auto p = std::make_shared<Package>(PackCommand::CC_UIIn);
        p->Write(std::int32_t{42});
        net->PushPackage(p);
    });
    // After the join the push has certainly happened, so the empty list that follows shows that
    // pushing only queues the package.
    worker.join();
    EXPECT_TRUE(dispatched.empty());
    Step();
    ASSERT_EQ(dispatched.size(), 1u);
    // A local message never went through the framing of the socket, so its read position is set by
    // its own reset and not by Reset.
    dispatched[0]->ResetLocalMessage();
    EXPECT_EQ(dispatched[0]->ReadInt(), 42);
    EXPECT_FALSE(dispatched[0]->netType);
}

TEST_F(NetBaseTest, HeartbeatResetsTheClockOnTheReceiveThread) {
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open});
    ConnectAndOpen(server);
    // Moves the clock away from zero first; otherwise the zero below would prove nothing.
    Player::AdvanceHeartTime(7);
    server.Send(-1, Package(PackCommand::SC_Heart));
    // No frame runs between the sending and the check, so only the receive thread can have reset
    // the clock.
    ASSERT_TRUE(WaitFor([&] { return net->QueueCount() == 1; }));
    EXPECT_EQ(Player::HeartTime(), 0.0f) << "reset before the frame loop sees the package";
}

TEST_F(NetBaseTest, BadHeadersAreLoggedAndReconnectWithNothingDispatched) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The length in the header leaves out the header's own 4 bytes: 10237 + 4 = 10241.
    const std::uint32_t tooLong = Package::MakeHeader(10237);  // 10,241-byte frame: can never fit
    // A length of 2 is too short for the 4-byte message id.
    const std::uint32_t noId = Package::MakeHeader(2);
    // Writes the header with its lowest byte first, so 0x0A0B0C0D becomes 0D 0C 0B 0A, and then
    // appends the raw tail.
    auto le = [](std::uint32_t w, std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> b = {std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(w >> 16), std::uint8_t(w >> 24)};
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    const Case cases[] = {{"oversized", le(tooLong, {0, 0, 0, 6, 1, 2, 3, 4})}, {"no id", le(noId, {0, 6})}};
    for (const auto& c : cases) {
        testsupport::LogCapture log(true);
        LoopbackServer server;
        Record({PackCommand::CC_HallNet_Open, PackCommand::SC_TestEdit_Ret, PackCommand::SC_Heart});
        ConnectAndOpen(server);
        // A good frame and the bad bytes in one write: the good one is queued, the rest dropped.
        auto bytes = LoopbackServer::FrameOf(Package(PackCommand::SC_Heart));
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        // This frame is valid in itself, but it follows a header that cannot be trusted, so the
        // receiver no longer knows where it begins.
        auto trailing = LoopbackServer::FrameOf(Message(PackCommand::SC_TestEdit_Ret, 1));
        bytes.insert(bytes.end(), trailing.begin(), trailing.end());
        server.SendRaw(-1, bytes);

        // The second open message comes without any call from the test, so the client has
        // reconnected on its own.
        ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; })) << c.what;
        EXPECT_TRUE(log.Contains("bad frame header", engine::LogType::Error)) << c.what;
        // The heartbeat stood in front of the bad bytes and was already queued, so losing the
        // connection must not discard it.
        EXPECT_EQ(CountOf(PackCommand::SC_Heart), 1u) << c.what;
        EXPECT_EQ(CountOf(PackCommand::SC_TestEdit_Ret), 0u) << "nothing built from the bad bytes: " << c.what;
        // The server's accept thread may record the new connection after the client sees it open.
        ASSERT_TRUE(WaitFor([&] { return server.ConnectionCount() == 2u; })) << c.what;
        // One bad header counts as one loss, even though more unread bytes followed it.
        ASSERT_EQ(net->lost.size(), 1u);

        // The new connection works.
        server.Send(1, Message(PackCommand::SC_TestEdit_Ret, 9));
        // The count starts from zero because the trailing frame was dropped, so this one can only
        // be the package sent over the new connection.
        ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::SC_TestEdit_Ret) == 1; }));
        net->Close();
        // The list of losses belongs to the shared component and would carry over into the next
        // row's count.
        net->lost.clear();
        NetEventHandler::ResetStatics();
        dispatched.clear();
    }
}

TEST_F(NetBaseTest, AFrameFlagOtherThan163IsReadByItsLengthWithOneWarningPerConnection) {
    // The frame of a package as a server that writes another flag sends it (the header is not scrambled).
    auto withFlag = [](const Package& p, std::int32_t flag) {
        auto bytes = LoopbackServer::FrameOf(p);
        // The size includes the 4 header bytes, which the stored length must leave out.
        const std::uint32_t head = Package::MakeHeader(static_cast<std::uint32_t>(bytes.size() - 4), flag);
        // Overwrites only the header, lowest byte first; the scrambled body stays as FrameOf made
        // it.
        for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(head >> (8 * i));
        return bytes;
    };
    testsupport::LogCapture log(true);
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open, PackCommand::SC_TestEdit_Ret});
    ConnectAndOpen(server);

    struct Case {
        std::int32_t flag;
        std::int32_t value;
    };
    // The values number the rows so that the order can be checked. Flag 0 has to stay first,
    // because the single warning names the first unexpected flag of the connection.
    const Case cases[] = {{0, 1}, {100, 2}, {163, 3}, {1023, 4}, {164, 5}};
    std::vector<std::uint8_t> bytes;
    for (const auto& c : cases) {
        const auto frame = withFlag(Message(PackCommand::SC_TestEdit_Ret, c.value, 40), c.flag);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    server.SendRaw(-1, bytes);
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::SC_TestEdit_Ret) == std::size(cases); }));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Position 0 holds the open message, so row i is found at i + 1.
        dispatched[i + 1]->Reset();
        EXPECT_EQ(dispatched[i + 1]->ReadInt(), cases[i].value) << "flag " << cases[i].flag;
        EXPECT_EQ(dispatched[i + 1]->ReadString(), std::string(40, 'p')) << "flag " << cases[i].flag;
    }
    EXPECT_TRUE(net->lost.empty()) << "no frame was refused";
    // Four of the five frames carry another flag, yet only the first of them is reported.
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u) << "one warning for the connection";
    EXPECT_TRUE(log.Contains("frame flag 0 instead of 163", engine::LogType::Warning));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);

    // A new connection warns again, once.
    net->ReConnect();
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; }));
    // The client may see the connection open before the server has recorded it, and sending before
    // that could miss the new connection.
    ASSERT_TRUE(WaitFor([&] { return server.ConnectionCount() == 2u; }));
    const auto again = withFlag(Message(PackCommand::SC_TestEdit_Ret, 6), 7);
    server.SendRaw(-1, again);
    // The same frame goes out twice, so that a warning per frame would raise the total to 3
    // instead of 2.
    server.SendRaw(-1, again);
    // The five earlier replies are still in the list, so the wait is for 5 + 2 = 7.
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::SC_TestEdit_Ret) == std::size(cases) + 2; }));
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
    EXPECT_TRUE(log.Contains("frame flag 7 instead of 163", engine::LogType::Warning));
}

TEST_F(NetBaseTest, ClosesTheClientAsksForAreNoLossAndLogNoError) {
    testsupport::LogCapture log(true);
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open});
    ConnectAndOpen(server);

    // Close while the receive thread waits in a receive, then connect again: the thread has taken the
    // wake-up of the close before it makes the new connection.
    net->Close();
    net->ConnectServer("127.0.0.1", server.port());
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; }));
    net->ReConnect();
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 3; }));

    // Quitting: every connection the client holds open is destroyed with its object.
    auto* game = engine::GameObject::Create("NetGame")->AddComponent<NetBase>();
    // The type is set before connecting because it decides which open message is posted and which
    // name the log lines bear.
    game->NetType = NetType::GameNet;
    auto* socialNet = engine::GameObject::Create("NetSocialContact")->AddComponent<NetBase>();
    socialNet->NetType = NetType::SocialContactNet;
    Record({PackCommand::CC_GameNet_Open, PackCommand::CC_SocialContactNet_Open});
    game->ConnectServer("127.0.0.1", server.port());
    socialNet->ConnectServer("127.0.0.1", server.port());
    ASSERT_TRUE(StepUntil([&] {
        return CountOf(PackCommand::CC_GameNet_Open) == 1 && CountOf(PackCommand::CC_SocialContactNet_Open) == 1;
    }));
    // Counts the connections that are open now; those closed earlier in this test are not among
    // the three.
    ASSERT_TRUE(server.WaitForOpenConnections(3));
    // Destroys the game objects and does not call Destory directly, so the log lines checked below
    // show that the component's own teardown does it.
    for (engine::GameObject* go : {net->gameObject(), game->gameObject(), socialNet->gameObject()}) engine::Destroy(go);
    Step();
    // The component is gone, and the fixture's destructor would otherwise call into it.
    net = nullptr;

    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
    EXPECT_FALSE(log.Contains("connection lost"));
    for (const char* name : {"HallNet", "GameNet", "SocialContactNet"}) {
        EXPECT_TRUE(log.Contains(std::string("44行  ") + name + "Destory()")) << name;
    }
}

TEST_F(NetBaseTest, ServerClosingIsALostConnectionFollowedByAReconnect) {
    testsupport::LogCapture log(true);
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open});
    ConnectAndOpen(server);
    // The server ends the connection, so the receive thread sees the stream end without the client
    // having asked for it. That is what separates a loss from a close.
    server.CloseConnections();
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; }));
    EXPECT_EQ(net->lost.size(), 1u);
    EXPECT_TRUE(log.Contains("HallNetReConnect"));
    EXPECT_TRUE(log.Contains("HallNet NetBase: connection lost: the server closed the connection", engine::LogType::Error));
    // ConnectionCount includes connections that have since closed, so the lost one and its
    // replacement make 2.
    EXPECT_TRUE(WaitFor([&] { return server.ConnectionCount() == 2u; }));
    EXPECT_TRUE(net->bConnect);
}

TEST_F(NetBaseTest, RefusedConnectIsLoggedAndRetriedUntilTheServerListens) {
    testsupport::LogCapture log(true);
    LoopbackServer server;
    server.Refuse();
    Record({PackCommand::CC_HallNet_Open});
    net->ConnectServer("127.0.0.1", server.port());
    // The line of 53 equals signs is the error logged for a failed connect, so the wait ends only
    // after at least one attempt was refused.
    ASSERT_TRUE(StepUntil([&] { return log.Contains(std::string(53, '='), engine::LogType::Error); }));
    EXPECT_FALSE(net->bConnect);
    ASSERT_TRUE(server.Resume());
    // ConnectServer is not called again after the server resumes, so the open message has to come
    // from the client's own retry.
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 1; }));
}

TEST_F(NetBaseTest, CloseWhileAReceiveIsBlockedReturnsPromptlyAndIdles) {
    testsupport::LogCapture log;
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open, PackCommand::SC_TestEdit_Ret, PackCommand::CC_UIOut});
    ConnectAndOpen(server);
    // The connection must be counted as open first; otherwise the wait for zero could succeed
    // before the close had any effect.
    ASSERT_TRUE(server.WaitForOpenConnections(1));
    // The time is taken before Close, so it covers both the call itself and the moment the server
    // notices.
    const auto start = Clock::now();
    net->Close();
    EXPECT_TRUE(log.Contains("56行  HallNetClose()"));
    ASSERT_TRUE(server.WaitForOpenConnections(0, std::chrono::seconds(5))) << "the socket really closed";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(net->bConnect);

    // Nothing more from the server; local messages still flow; no reconnect on its own.
    net->PushPackage(std::make_shared<Package>(PackCommand::CC_UIOut));
    // Forty frames give an unwanted reconnect the time to show itself, while the one local package
    // needs a single frame.
    Step(40);
    EXPECT_EQ(CountOf(PackCommand::CC_UIOut), 1u);
    EXPECT_TRUE(net->lost.empty());
    EXPECT_EQ(server.ConnectionCount(), 1u);

    const auto stop = Clock::now();
    // The thread is idle after the close, with no socket to wake it, and must still end in time.
    // The fixture calls Destory once more afterwards, so a repeated call has to be harmless.
    net->Destory();
    EXPECT_LT(Clock::now() - stop, std::chrono::seconds(2)) << "the receive thread stops promptly";
    EXPECT_TRUE(log.Contains("44行  HallNetDestory()"));
}

TEST_F(NetBaseTest, CloseWithoutAClientLogsAndChangesNothing) {
    testsupport::LogCapture log;
    // Nothing has connected yet, so there is no client and Close takes its other branch.
    net->Close();
    EXPECT_TRUE(log.Contains("58行  tcp==null "));
    EXPECT_FALSE(net->GetTCP());
}

TEST_F(NetBaseTest, ReConnectOnALiveConnectionOpensItAgainAboutASecondLater) {
    testsupport::LogCapture log;
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open});
    ConnectAndOpen(server);
    // Keeps hold of the first socket so that it can still be examined after the connection has
    // moved to another one.
    const auto firstSocket = net->GetTCP();
    net->ReConnect();
    // Set by ReConnect before it returns and back at 0 once the new connection is open, as checked
    // further down.
    EXPECT_EQ(net->lStop.load(), 1);
    EXPECT_TRUE(firstSocket->IsClosed());
    EXPECT_TRUE(log.Contains("NetBase  191行 tcp.Close();"));
    Step(25);  // under a second of frames: still paused
    EXPECT_EQ(server.ConnectionCount(), 1u);
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; }));
    EXPECT_EQ(net->lStop.load(), 0);
    EXPECT_NE(net->GetTCP(), firstSocket);
    EXPECT_TRUE(net->lost.empty()) << "a deliberate close is no loss";
}

TEST_F(NetBaseTest, ConnectServerOnALiveConnectionReplacesTheSocketAndKeepsOneThread) {
    LoopbackServer a, b;
    Record({PackCommand::CC_HallNet_Open});
    ConnectAndOpen(a);
    const auto first = net->GetTCP();
    // Connects to the second server without a Close first, so the call itself has to dispose of
    // the old socket.
    net->ConnectServer("127.0.0.1", b.port());
    EXPECT_TRUE(first->IsClosed());
    // The server's side confirms it: the old connection has really ended and is not just forgotten
    // by the client.
    ASSERT_TRUE(a.WaitForOpenConnections(0));
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 2; }));
    EXPECT_TRUE(WaitFor([&] { return b.ConnectionCount() == 1u; }));
    EXPECT_TRUE(net->HasReceiveThread());
    // Replacing the socket wakes the receive thread from the old one, and that must not be taken
    // for a lost connection.
    EXPECT_TRUE(net->lost.empty());
    EXPECT_EQ(net->host, "127.0.0.1");
    EXPECT_EQ(net->port, b.port());
}

// The number is 127 x 16777216 + 1, that is, the four address bytes 127, 0, 0 and 1 read as one
// value. Its only label is all digits, so it resembles an IPv4 address and has to fall through to
// the resolver.
TEST_F(NetBaseTest, HostWithAnAllDigitFirstLabelThatIsNoAddressIsResolvedAsAName) {
    LoopbackServer server;
    Record({PackCommand::CC_HallNet_Open});
    // 2130706433 is 127.0.0.1 as one number: not a dotted address, but the resolver knows it.
    net->ConnectServer("2130706433", server.port());
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) == 1; }));
}

TEST_F(NetBaseTest, OtherConnectionsPostTheirOwnOpenMessage) {
    LoopbackServer server;
    // Has to come before ConnectServer, since both the open message and the tag on received
    // packages follow from it.
    net->NetType = NetType::GameNet;
    Record({PackCommand::CC_GameNet_Open, PackCommand::GC_BingoRet});
    net->ConnectServer("127.0.0.1", server.port());
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_GameNet_Open) == 1; }));
    ASSERT_TRUE(server.WaitForConnections(1));
    server.Send(-1, Message(PackCommand::GC_BingoRet, 3));
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::GC_BingoRet) == 1; }));
    EXPECT_EQ(dispatched.back()->netType, NetType::GameNet);
    // Checks the mapping for the social connection directly, without opening one.
    EXPECT_EQ(OpenMessageOf(NetType::SocialContactNet), PackCommand::CC_SocialContactNet_Open);
}

TEST_F(NetBaseTest, SocialSendFailureReconnectsAtMostOncePerTenSeconds) {
    testsupport::LogCapture log(true);
    net->NetType = NetType::SocialContactNet;
    // The component has never connected, so this send has to fail.
    net->SendPacket(Package(PackCommand::SC_Heart));
    EXPECT_TRUE(log.Contains("268行  NetBase 异常 ========== e.Message:", engine::LogType::Error));
    // The failure starts the cool-down at its full ten seconds, and no frame has run yet to reduce
    // it.
    EXPECT_EQ(net->NetSocialContact_RecTimer, 10.0f);
    EXPECT_TRUE(log.Contains("SocialContactNetReConnect"));
    log.Clear();
    Step();
    EXPECT_LT(net->NetSocialContact_RecTimer, 10.0f) << "the pump counts it down";
    // This send fails as well, but the timer is still above zero, so the error brings no second
    // reconnect.
    net->SendPacket(Package(PackCommand::SC_Heart));
    EXPECT_FALSE(log.Contains("SocialContactNetReConnect")) << "cool-down running";

    // The hall connection only logs.
    log.Clear();
    net->NetType = NetType::HallNet;
    // Zeroes the timer so that a running cool-down cannot be the reason why the hall connection
    // does not reconnect.
    net->NetSocialContact_RecTimer = 0;
    net->SendPacket(Package(PackCommand::SC_Heart));
    EXPECT_TRUE(log.Contains("268行  NetBase 异常"));
    EXPECT_FALSE(log.Contains("ReConnect"));
    EXPECT_EQ(net->NetSocialContact_RecTimer, 0.0f);
}

TEST_F(NetBaseTest, AThrowingHandlerEndsThatStepAndThePackageIsGone) {
    Record({PackCommand::CC_UIIn});
    // Uses key 2 because Record already registers under this fixture with key 1.
    NetEventHandler::AddNetEvent(PackCommand::CC_UIOut, PackageEventHandler::Keyed(this, 2, [](const PackagePtr& p) {
        // Position 1048576 lies far beyond the package's data, so the read that follows throws.
        p->m_iPosition = 1 << 20;
        p->ReadInt();
    }));
    net->PushPackage(std::make_shared<Package>(PackCommand::CC_UIOut));
    net->PushPackage(std::make_shared<Package>(PackCommand::CC_UIIn));
    testsupport::LogCapture log(true);
    Step();  // the frame loop logs the error and goes on
    // The failing package left the queue before its handler ran, so it is not tried again; only
    // the second package remains.
    EXPECT_EQ(net->QueueCount(), 1u);
    Step();
    EXPECT_EQ(CountOf(PackCommand::CC_UIIn), 1u);
    EXPECT_EQ(net->QueueCount(), 0u);
}

TEST_F(NetBaseTest, StressOfSendsLocalPushesAndReconnects) {
    testsupport::LogCapture log(true);
    LoopbackServer server;
    // Heartbeats that reach the server come back, which the final check relies on.
    server.EchoHeartbeats(true);
    Record({PackCommand::CC_HallNet_Open, PackCommand::SC_Heart, PackCommand::CC_UIIn});
    ConnectAndOpen(server);
    std::vector<std::thread> pushers;
    // Three threads push 200 packages each, 600 in all, while the main thread sends and
    // reconnects. None of them may be lost, whatever the state of the socket.
    for (int t = 0; t < 3; ++t) {
        pushers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                net->PushPackage(std::make_shared<Package>(PackCommand::CC_UIIn));
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (int round = 0; round < 60; ++round) {
        net->SendPacket(Package(PackCommand::SC_Heart));
        // Reconnects in rounds 10, 30 and 50, and the next line connects anew in rounds 15, 35 and
        // 55, a few frames later, so the second call can land in the pause of the first.
        if (round % 20 == 10) net->ReConnect();
        if (round % 20 == 15) net->ConnectServer("127.0.0.1", server.port());
        Step();
    }
    // Joining first means that all 600 packages are queued before the wait begins.
    for (auto& t : pushers) t.join();
    // At one package a frame this takes hundreds of frames, hence the longer limit.
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_UIIn) == 600; }, std::chrono::seconds(60)));
    // A reconnect overtaken by the next one may never post an open message, so the test asks for
    // at least 2 and not for an exact number.
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::CC_HallNet_Open) >= 2 && net->bConnect; }));
    net->SendPacket(Package(PackCommand::SC_Heart));
    ASSERT_TRUE(StepUntil([&] { return CountOf(PackCommand::SC_Heart) >= 1; })) << "the last connection works";
    net->Destory();
}

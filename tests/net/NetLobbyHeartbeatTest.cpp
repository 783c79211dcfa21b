// Hall connection against the loopback protocol server with a stepped clock: the heartbeat every 5 s, the
// watch stages at 12 s and 20 s of silence, the replies that clear them, the pauses, social heartbeats
// that don't count, and the reset of the watch at the first open, and a watch that runs on across reopens.
#include "support/net/NetLobbyFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "engine/core/MainThread.h"
#include "support/LogCapture.h"

#include <atomic>

using namespace lobbytest;

namespace {

class NetLobbyHeartbeatTest : public NetLobbyFixture {
protected:
    // Steps one frame and notes the frame numbers (since the open) of heartbeat sends and stage changes.
    void StepAndWatch() {
        const float before = lobby->total_ticks;
        Step();
        ++frame;
        if (lobby->total_ticks < before) heartbeatFrames.push_back(frame);
        if (AppState::GameNetStatu != lastState) {
            stateChanges.emplace_back(frame, AppState::GameNetStatu);
            lastState = AppState::GameNetStatu;
        }
        if (overlayBg->activeSelf() != lastShown) {
            overlayChanges.emplace_back(frame, overlayBg->activeSelf());
            lastShown = overlayBg->activeSelf();
        }
    }
    void StepSecondsWatched(float seconds) {
        const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
        for (int i = 0; i < frames; ++i) StepAndWatch();
    }
    // Watched frames until pred holds or the real-time deadline passes (for what depends on sockets); notes
    // whether the heartbeat clock ever went back.
    bool StepWatchedUntil(const std::function<bool()>& pred, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            const float before = Player::HeartTime();
            StepAndWatch();
            if (Player::HeartTime() < before) ++clockResets;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    int frame = 1;  // the open's own frame already counted one frame of time
    std::vector<int> heartbeatFrames;
    std::vector<std::pair<int, GameNetStatu>> stateChanges;
    std::vector<std::pair<int, bool>> overlayChanges;
    GameNetStatu lastState = GameNetStatu::NetOk;
    bool lastShown = false;
    int clockResets = 0;
};

// Frame numbers are within one frame of the second they stand for (float time adds up in steps of 1/30 s).
void ExpectNear(int frameNumber, float seconds, const char* what) {
    EXPECT_NEAR(frameNumber, seconds * 30.0f, 1.01) << what;
}

}  // namespace

TEST_F(NetLobbyHeartbeatTest, SilenceGivesTheTwoStagesOnceWhileHeartbeatsGoOnEveryFiveSeconds) {
    LoopbackServer server;
    testsupport::LogCapture log;
    Open(server);
    EXPECT_EQ(Player::HeartTime(), 1.0f / 30.0f) << "the open's frame starts the clock from zero";

    StepSecondsWatched(25.5f);

    ASSERT_EQ(heartbeatFrames.size(), 5u);
    ExpectNear(heartbeatFrames[0], 5.0f, "first heartbeat");
    for (std::size_t i = 1; i < heartbeatFrames.size(); ++i) {
        ExpectNear(heartbeatFrames[i] - heartbeatFrames[i - 1], 5.0f, "heartbeat interval");
    }
    ASSERT_TRUE(server.WaitForPackages(5));
    EXPECT_EQ(Ids(server), (std::vector<std::int32_t>{4, 4, 4, 4, 4}));

    ASSERT_EQ(stateChanges.size(), 2u);
    ExpectNear(stateChanges[0].first, 12.0f, "HeartNetBad");
    EXPECT_EQ(stateChanges[0].second, GameNetStatu::HeartNetBad);
    ExpectNear(stateChanges[1].first, 20.0f, "HeartNetDisconnection");
    EXPECT_EQ(stateChanges[1].second, GameNetStatu::HeartNetDisconnection);

    ASSERT_EQ(overlayChanges.size(), 2u) << "the overlay shows at 12 s and hides at 20 s";
    EXPECT_EQ(overlayChanges[0].first, stateChanges[0].first);
    EXPECT_TRUE(overlayChanges[0].second);
    EXPECT_EQ(overlayChanges[1].first, stateChanges[1].first);
    EXPECT_FALSE(overlayChanges[1].second);

    EXPECT_EQ(panelShows, 1);
    EXPECT_EQ(panelTypes, std::vector<DisconnUIType>{DisconnUIType::ReconnectType});
    EXPECT_FALSE(lobby->heartHasNet);
    EXPECT_TRUE(lobby->bInstability);
    EXPECT_TRUE(lobby->bDisconnection);
    EXPECT_TRUE(lobby->bDisconnectionWithLogin);

    std::size_t bad = 0, lost = 0;
    for (const auto& l : log.Lines()) {
        bad += l.message.rfind("网络不好啦！！！！！！,当前时间:2024/03/05 10:00:00  total_ticks:", 0) == 0 ? 1 : 0;
        lost += l.message == "断线啦！！！！！！,当前时间:2024/03/05 10:00:00" ? 1 : 0;
    }
    EXPECT_EQ(bad, 1u);
    EXPECT_EQ(lost, 1u);
}

TEST_F(NetLobbyHeartbeatTest, AReplyAfterTwelveSecondsReturnsToNetOkAndOneAfterTwentyOnlyClearsTheStages) {
    LoopbackServer server;
    Count({PackCommand::SC_Heart});
    Open(server);
    StepSecondsWatched(13.0f);
    ASSERT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetBad);
    ASSERT_TRUE(overlayBg->activeSelf());

    server.Send(-1, Package(PackCommand::SC_Heart));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Heart) == 1; }));
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
    EXPECT_FALSE(overlayBg->activeSelf());
    EXPECT_FALSE(lobby->bInstability);
    EXPECT_LT(Player::HeartTime(), 1.0f) << "the receive thread reset the clock";

    // 20 s of silence from that reply: the panel. A reply then leaves the state for the reopen to clear.
    StepSecondsWatched(20.5f);
    ASSERT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetDisconnection);
    EXPECT_EQ(panelShows, 1);
    server.Send(-1, Package(PackCommand::SC_Heart));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Heart) == 2; }));
    EXPECT_FALSE(lobby->bInstability);
    EXPECT_FALSE(lobby->bDisconnection);
    EXPECT_TRUE(lobby->bDisconnectionWithLogin) << "only a login reply clears it";
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetDisconnection);
}

TEST_F(NetLobbyHeartbeatTest, UnderEngineNetDisconnectionTheStagesKeepTheStateButStillShowOverlayAndPanel) {
    LoopbackServer server;
    Open(server);
    AppState::GameNetStatu = GameNetStatu::EngineNetDisconnection;
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    StepSecondsWatched(12.5f);
    EXPECT_TRUE(lobby->bInstability);
    EXPECT_TRUE(overlayBg->activeSelf());
    StepSecondsWatched(8.0f);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::EngineNetDisconnection);
    EXPECT_EQ(panelShows, 1);
    EXPECT_EQ(panelTypes, std::vector<DisconnUIType>{DisconnUIType::QuiteAndReconnectType}) << "game scene layout";
}

TEST_F(NetLobbyHeartbeatTest, NoHeartbeatOrWatchBeforeTheOpenOrWhileTheDeviceHasNoNetwork) {
    LoopbackServer server;
    StepSecondsWatched(30.0f);
    EXPECT_TRUE(heartbeatFrames.empty());
    EXPECT_EQ(Player::HeartTime(), 0.0f);

    Open(server);
    AppState::NetHasDisreconnecFromEngine = true;
    const float clock = Player::HeartTime();
    heartbeatFrames.clear();
    StepSecondsWatched(30.0f);
    EXPECT_TRUE(heartbeatFrames.empty());
    EXPECT_EQ(Player::HeartTime(), clock) << "the clock stands still";
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);

    // Regaining the focus resets the clock and the heartbeat interval.
    AppState::NetHasDisreconnecFromEngine = false;
    StepSecondsWatched(4.0f);
    engine::Engine::SendApplicationFocus(true);
    EXPECT_EQ(Player::HeartTime(), 0.0f);
    EXPECT_EQ(lobby->total_ticks, 0.0f);
}

TEST_F(NetLobbyHeartbeatTest, SocialHeartbeatsDoNotFeedTheHallWatch) {
    LoopbackServer hall, socialServer;
    Count({PackCommand::SC_Heart});
    Open(hall);
    OpenSocial(socialServer);
    StepSecondsWatched(12.5f);
    ASSERT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetBad);
    const float before = Player::HeartTime();

    socialServer.Send(-1, Package(PackCommand::SC_Heart));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Heart, NetType::SocialContactNet) == 1; }));
    EXPECT_GT(Player::HeartTime(), before) << "the social reply did not reset the hall's clock";
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetBad);
    EXPECT_TRUE(lobby->bInstability);
    EXPECT_TRUE(overlayBg->activeSelf());

    while (Player::HeartTime() < 20.5f) StepAndWatch();
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetDisconnection) << "a dead hall is reported";
}

TEST_F(NetLobbyHeartbeatTest, TheFirstOpenStartsTheWatchAfresh) {
    // The state a session before a log-out left behind.
    AppState::GameNetStatu = GameNetStatu::HeartNetDisconnection;
    lobby->bInstability = lobby->bDisconnection = lobby->bDisconnectionWithLogin = true;
    lobby->heartHasNet = false;
    lobby->total_ticks = 4.9f;
    Player::AdvanceHeartTime(19.9f);

    LoopbackServer server;
    Open(server);
    EXPECT_FALSE(lobby->bInstability);
    EXPECT_FALSE(lobby->bDisconnection);
    EXPECT_FALSE(lobby->bDisconnectionWithLogin);
    EXPECT_TRUE(lobby->heartHasNet);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
    EXPECT_LT(Player::HeartTime(), 0.1f);
    EXPECT_LT(lobby->total_ticks, 0.1f);
    EXPECT_TRUE(server.Received().empty()) << "the first open sends no login";

    StepSecondsWatched(11.0f);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk);
    EXPECT_EQ(panelShows, 0);
}

TEST_F(NetLobbyHeartbeatTest, OneHallConnectionAndItsHandlersLiveAsLongAsItDoes) {
    Step();
    ASSERT_EQ(NetLobby::Instance.get(), lobby);
    EXPECT_EQ(AppServices::HallNet.get(), lobby);
    auto* second = engine::GameObject::Create("NetLobby2")->AddComponent<NetLobby>();
    engine::Ref<NetLobby> secondRef(second);
    Step();
    EXPECT_FALSE(secondRef) << "a second copy destroys itself";
    EXPECT_EQ(NetLobby::Instance.get(), lobby);
    for (auto id : {PackCommand::CC_HallNet_Open, PackCommand::SC_Login_Ret, PackCommand::SC_Heart}) {
        EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(id)), 1u) << static_cast<int>(id);
    }

    engine::Destroy(lobby->gameObject());
    Step();
    lobby = nullptr;
    EXPECT_FALSE(NetLobby::Instance);
    EXPECT_FALSE(AppServices::HallNet);
    for (auto id : {PackCommand::CC_HallNet_Open, PackCommand::SC_Login_Ret, PackCommand::SC_Heart}) {
        EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(id))) << static_cast<int>(id);
    }
}

TEST_F(NetLobbyHeartbeatTest, AServerThatDropsEveryConnectionAfterTheLoginIsReportedAtTwelveAndTwentySeconds) {
    // The hall accepts, answers the login and drops the connection, again and again; it never answers a
    // heartbeat until it heals.
    LoopbackServer server;
    std::atomic<bool> flapping{true};
    std::atomic<int> logins{0};
    server.SetOnPackage([&](int connection, const Package& p) {
        if (p.Id() != static_cast<std::int32_t>(PackCommand::CS_Login)) return;
        ++logins;
        server.Send(connection, BuildReply(Reply{}));
        if (flapping) server.CloseConnections();
    });
    int hidesAtShow = -1;
    LobbyServices::ShowDisconnect = [&] {
        ++panelShows;
        hidesAtShow = panelHides;
    };
    Open(server);
    lobby->SendLoginMessageToServer();  // the login screen's guest login

    ASSERT_TRUE(StepWatchedUntil([&] { return Player::HeartTime() >= 25.0f && logins >= 4; }));
    EXPECT_GE(server.ConnectionCount(), 4u);
    EXPECT_EQ(clockResets, 0) << "no reopen reset the clock";
    ASSERT_EQ(stateChanges.size(), 2u);
    ExpectNear(stateChanges[0].first, 12.0f, "HeartNetBad");
    EXPECT_EQ(stateChanges[0].second, GameNetStatu::HeartNetBad);
    ExpectNear(stateChanges[1].first, 20.0f, "HeartNetDisconnection");
    EXPECT_EQ(stateChanges[1].second, GameNetStatu::HeartNetDisconnection);
    ASSERT_EQ(overlayChanges.size(), 2u) << "the overlay shows at 12 s and hides at 20 s";
    EXPECT_EQ(overlayChanges[0].first, stateChanges[0].first);
    EXPECT_EQ(overlayChanges[1].first, stateChanges[1].first);
    EXPECT_EQ(panelShows, 1);
    EXPECT_EQ(panelHides, hidesAtShow) << "login replies while the hall is silent leave the panel";
    EXPECT_TRUE(lobby->bDisconnectionWithLogin);
    EXPECT_FALSE(lobby->heartHasNet);

    // Healed: the connection stays and heartbeats are answered. Back to NetOk, overlay and panel gone.
    flapping = false;
    server.EchoHeartbeats(true);
    ASSERT_TRUE(StepWatchedUntil([] { return AppState::GameNetStatu == GameNetStatu::NetOk; }));
    EXPECT_FALSE(overlayBg->activeSelf());
    EXPECT_GT(panelHides, hidesAtShow);
    EXPECT_FALSE(lobby->bDisconnectionWithLogin);
    EXPECT_FALSE(lobby->bDisconnection);
    EXPECT_TRUE(lobby->heartHasNet);
    EXPECT_LT(Player::HeartTime(), 1.0f);
}

TEST_F(NetLobbyHeartbeatTest, SilenceThenADropThenAnsweredHeartbeatsEndTheOverlay) {
    LoopbackServer server;
    Open(server);
    StepSecondsWatched(13.0f);
    ASSERT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetBad);
    ASSERT_TRUE(overlayBg->activeSelf());

    // At the reopen (after the hall connection's own handler) the clock and the heartbeat interval are as the
    // frame before left them.
    float heartBefore = 0, ticksBefore = 0;
    std::vector<std::pair<float, float>> atReopen;  // (clock - clock before, ticks - ticks before)
    NetEventHandler::AddNetEvent(PackCommand::CC_HallNet_Open, PackageEventHandler::Keyed(this, 9, [&](const PackagePtr&) {
        atReopen.emplace_back(Player::HeartTime() - heartBefore, lobby->total_ticks - ticksBefore);
    }));
    const auto oldSocket = lobby->GetTCP();
    server.CloseConnections();
    // The receive thread reports the drop to the main thread, which reconnects; taken without a frame, so
    // that no time passes on the clock meanwhile.
    ASSERT_TRUE(WaitFor([&] {
        engine::MainThread::Drain();
        return lobby->lStop.load() == 1;
    })) << "the drop was reported and the reconnect began";
    // Answers from here on only: a heartbeat of the old connection that the server had not read yet when
    // it closed must not be answered.
    server.EchoHeartbeats(true);
    // The reconnect routine makes a new socket a second of frames later; its open message comes from the
    // receive thread.
    for (int i = 0; i < 60 && lobby->GetTCP() == oldSocket; ++i) StepAndWatch();
    ASSERT_NE(lobby->GetTCP(), oldSocket);
    ASSERT_TRUE(WaitFor([&] { return lobby->QueueCount() >= 1; }));
    heartBefore = Player::HeartTime();
    ticksBefore = lobby->total_ticks;
    StepAndWatch();
    ASSERT_EQ(atReopen.size(), 1u);
    EXPECT_EQ(atReopen[0].first, 0.0f) << "the reopen keeps the clock";
    EXPECT_EQ(atReopen[0].second, 0.0f) << "the reopen keeps the heartbeat interval";
    EXPECT_GE(Player::HeartTime(), 14.0f);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::HeartNetBad) << "a reopen alone is not an answer";
    EXPECT_TRUE(overlayBg->activeSelf());

    // The next heartbeat goes out on the new connection and is answered.
    const std::size_t sentBefore = heartbeatFrames.size();
    while (heartbeatFrames.size() == sentBefore) StepAndWatch();
    ASSERT_LT(Player::HeartTime(), 20.0f);
    ASSERT_TRUE(WaitFor([&] { return lobby->QueueCount() >= 1 && Player::HeartTime() == 0.0f; }));
    ASSERT_TRUE(StepUntil([] { return AppState::GameNetStatu == GameNetStatu::NetOk; }));
    EXPECT_FALSE(overlayBg->activeSelf());
    EXPECT_FALSE(lobby->bInstability);
    EXPECT_EQ(panelShows, 0);
}

// The disconnect panel: reconnecting the opened connections, the 10 s cool-down of its reconnect button,
// the panel coming back without a login reply, the scripts' reconnect message and the quit to the hall.
#include "support/ui/TopUIFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "ui/UiHooks.h"

#include "support/LogCapture.h"
#include "support/net/LoopbackServer.h"

#include <chrono>
#include <functional>
#include <thread>

namespace topuitest {
namespace {

using Clock = std::chrono::steady_clock;

class UIDisconnectTest : public TopUIFixture {
protected:
    void MakeLobby() { lobby = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>(); }

    // For conditions that depend on real sockets, where stepping game time alone is not enough:
    // each round runs one frame and then sleeps 1 ms of real time. The predicate is tested before
    // the deadline, so a condition already met returns true without a frame, and a timeout returns
    // false.
    bool StepUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void PushReconnectMessage() {
        NetEventHandler::DispatchEvent(std::make_shared<Package>(PackCommand::CC_ReconnectBtnClick));
    }
};

TEST_F(UIDisconnectTest, ReconnectHidesThePanelAndCoolsDownForTenSeconds) {
    MakeLobby();
    Step();
    // Set by hand to stand for a lost login. The panel comes back after the cool-down because this
    // flag is still set when the count ends.
    lobby->bDisconnectionWithLogin = true;
    top->ShowDisconnect();
    ASSERT_TRUE(PanelShown());
    testsupport::LogCapture log(true);
    ReconnectButton()->onClick.Invoke();
    EXPECT_TRUE(log.Contains("myDebugSign 107行 ShowProgressUI"));
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(panel->begainReconnect());
    EXPECT_FALSE(ReconnectButton()->enabled());

    // The two steps fall on either side of the 10 s limit: 9.9 s is still inside the cool-down and
    // 10.1 s is past it.
    StepSeconds(9.9f);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(ReconnectButton()->enabled()) << "disabled through the cool-down";
    EXPECT_TRUE(panel->begainReconnect());
    StepSeconds(0.2f);
    EXPECT_TRUE(ReconnectButton()->enabled());
    EXPECT_TRUE(ReconnectButton()->interactable());
    EXPECT_FALSE(panel->begainReconnect());
    EXPECT_TRUE(PanelShown()) << "no login reply came in the 10 s";
}

TEST_F(UIDisconnectTest, ALoginReplyInTheCoolDownKeepsThePanelHidden) {
    MakeLobby();
    Step();
    lobby->bDisconnectionWithLogin = true;
    top->ShowDisconnect();
    panel->OnReconnect();
    StepSeconds(3);
    lobby->bDisconnectionWithLogin = false;  // what the login reply does
    // Now 11 s after the press, so the cool-down is over. The button is usable again, but with the
    // flag cleared there is no reason to show the panel.
    StepSeconds(8);
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(ReconnectButton()->enabled());
}

TEST_F(UIDisconnectTest, APressDuringTheCoolDownIsIgnored) {
    panel->OnReconnect();
    StepSeconds(4);
    // About 6 s remain here. Both further presses must leave that number alone.
    const float left = panel->coolDownLeft();
    panel->OnReconnect();
    PushReconnectMessage();
    EXPECT_FLOAT_EQ(panel->coolDownLeft(), left) << "neither the button nor 1027 restarts the count";
    // 10.1 s since the first press. Had a later press restarted the count, 3.9 s would still be
    // left and the next check would fail.
    StepSeconds(6.1f);
    EXPECT_FALSE(panel->begainReconnect());
    PushReconnectMessage();
    EXPECT_TRUE(panel->begainReconnect()) << "1027 presses reconnect once the count is over";
}

TEST_F(UIDisconnectTest, TheScriptsCanPressReconnectBeforeThePanelWasEverShown) {
    ASSERT_FALSE(PanelShown());
    // The handler is in place although the panel has never been active, so its registration cannot
    // depend on the panel being shown.
    EXPECT_EQ(NetEventHandler::Count(static_cast<std::int32_t>(PackCommand::CC_ReconnectBtnClick)), 1u);
    PushReconnectMessage();
    EXPECT_TRUE(panel->begainReconnect());
}

TEST_F(UIDisconnectTest, TheWatchDoesNotBringThePanelBackDuringTheCoolDown) {
    SetNetwork(false);
    Step();
    ASSERT_TRUE(PanelShown());
    panel->OnReconnect();
    // The network is still down, so the watch would show the panel on every frame. The disabled
    // button is what holds it back until the count ends.
    StepSeconds(5);
    EXPECT_FALSE(PanelShown()) << "the reconnect button is disabled";
    StepSeconds(5.1f);
    EXPECT_TRUE(PanelShown()) << "enabled again, the watch shows it";
}

TEST_F(UIDisconnectTest, ReconnectReopensOnlyTheConnectionsOpenedBefore) {
    testsupport::LoopbackServer server;
    MakeLobby();
    Step();
    panel->OnReconnect();  // never opened: nothing to reconnect
    StepSeconds(2);
    EXPECT_EQ(server.ConnectionCount(), 0u);
    // Together with the 2 s above this passes the 10 s cool-down. Without the wait, the press
    // further down would be ignored and no second connection would come.
    StepSeconds(9);

    lobby->host = "127.0.0.1";
    lobby->port = server.port();
    lobby->ConnectHall();
    ASSERT_TRUE(StepUntil([] { return NetLobby::hallNetHasOpen; }));
    ASSERT_TRUE(server.WaitForConnections(1));
    ReconnectButton()->onClick.Invoke();
    // The first connection came from ConnectHall, so the second can only be the one opened by the
    // reconnect.
    ASSERT_TRUE(StepUntil([&] { return server.ConnectionCount() >= 2; }));
    EXPECT_TRUE(panel->begainReconnect());
}

TEST_F(UIDisconnectTest, QuitGoesBackToTheHall) {
    testsupport::LogCapture log(true);
    int backToHall = 0;
    // The hook holds a reference to a local counter, so it must not outlive this test. Setting it
    // to null below removes it and also provides the case without a hook, which logs an error and
    // does not call an empty function.
    bingo::UiHooks::LoadHallScene = [&backToHall] { ++backToHall; };
    auto* quit = top->quiteBtn->GetComponent<engine::Button>();
    quit->onClick.Invoke();
    EXPECT_EQ(backToHall, 1);
    EXPECT_TRUE(log.Contains("OnQuit"));

    bingo::UiHooks::LoadHallScene = nullptr;
    quit->onClick.Invoke();
    EXPECT_TRUE(log.Contains("no application object, the hall is not loaded", engine::LogType::Error));
}

TEST_F(UIDisconnectTest, ADestroyedPanelLeavesNoHandler) {
    // Showing the panel once makes it active, so that it receives its own OnDestroy and removes
    // the handler itself. The next test covers a panel that was never shown.
    top->ShowDisconnect();
    engine::Destroy(panelObject());
    Step();
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::CC_ReconnectBtnClick)));
}

TEST_F(UIDisconnectTest, ThePanelOfAGoneOverlayIgnoresTheReconnectMessage) {
    // Never shown, so the panel itself gets no OnDestroy: the overlay takes its handler away.
    engine::Destroy(top->gameObject());
    Step();
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::CC_ReconnectBtnClick)));
    // With the handler gone, the message must pass without reaching the destroyed panel.
    PushReconnectMessage();
    SetNetwork(false);
    Step(2);
    EXPECT_EQ(AppState::GameNetStatu, GameNetStatu::NetOk) << "no overlay, no watch";
}

}  // namespace
}  // namespace topuitest

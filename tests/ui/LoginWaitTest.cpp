// The hall connection's login reply with the real waiting overlay: a reply refused as malformed ends the
// login's wait, shows the toast and leaves the login usable.
#include "support/net/NetLobbyFixture.h"

#include "support/LogCapture.h"
#include "ui/NetToSever.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lobbytest;

namespace {

class NetLobbyLoginTest : public NetLobbyFixture {
protected:
    NetLobbyLoginTest() {
        // The real overlay on the fixture's panel; it installs its own hooks over the stand-in's.
        overlay = engine::GameObject::Create("NetToSever")->AddComponent<NetToSever>();
        overlay->progressBg = overlayBg;
    }
    NetToSever* overlay = nullptr;
};

TEST_F(NetLobbyLoginTest, AReplyRefusedAsMalformedEndsTheLoginWaitShowsTheToastAndLeavesTheLoginUsable) {
    LoopbackServer hall;
    Open(hall);
    std::vector<std::string> toasts;
    LobbyServices::ShowMessage = [&](const std::string& text) { toasts.push_back(text); };
    lobby->bDisconnectionWithLogin = true;
    overlay->BeginNetToSever("login");  // the login screen's wait
    Step(10);
    ASSERT_TRUE(overlayBg->activeSelf());

    // 300 items announced, none there.
    Package bad(PackCommand::SC_Login_Ret);
    bad.Write(std::int64_t{77});
    bad.Write(std::string("Eve"));
    bad.Write(std::int16_t{1});   // level
    bad.Write(std::int32_t{0});   // experience
    bad.Write(std::int16_t{0});   // VIP level
    bad.Write(std::int32_t{0});   // VIP points
    bad.Write(std::int32_t{0});   // tickets
    bad.Write(std::int32_t{0});   // seconds
    bad.Write(std::uint16_t{0});  // pass number
    bad.Write(std::uint16_t{300});
    Count({PackCommand::SC_Login_Ret});
    testsupport::LogCapture log(true);
    ASSERT_TRUE(hall.Send(-1, bad));
    ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::SC_Login_Ret) == 1; }));

    EXPECT_TRUE(overlay->ProgressSignArr.empty()) << "the tag \"login\" is ended";
    EXPECT_FALSE(overlay->startNetToSever);
    EXPECT_FALSE(overlayBg->activeSelf());
    EXPECT_EQ(toasts, std::vector<std::string>{"Login failed, please try again."});
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << log.All();
    EXPECT_TRUE(log.Contains("login reply refused", engine::LogType::Error));
    EXPECT_EQ(Player::pid, -1) << "no session";
    EXPECT_TRUE(lobby->bDisconnectionWithLogin) << "a refused reply is no login reply";
    EXPECT_EQ(panelHides, 0);
    EXPECT_TRUE(lobby->bConnect) << "the hall stays connected";

    // The login screen tries again; the next reply is taken.
    overlay->BeginNetToSever("login");
    lobby->SendLoginMessageToServer();
    ASSERT_TRUE(hall.WaitForPackages(1));
    Deliver(hall, BuildReply(Reply{}));
    EXPECT_EQ(Player::pid, Reply{}.uid);
    EXPECT_FALSE(lobby->bDisconnectionWithLogin);
    EXPECT_EQ(toasts.size(), 1u);
}

}  // namespace

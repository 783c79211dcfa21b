// The sign-in road through the content's login controller script, which reaches the shell through the
// script API: a guest press or a Facebook sign-in on the login screen, the login reply, the hall scene.
#include "support/accounts/LoginFixture.h"

#include "accounts/FacebookSignIn.h"

using namespace accountstest;

namespace {

class LoginTest : public LoginFixture {};

TEST_F(LoginTest, FacebookButtonSignsInAndAnErrorIsShown) {
    testsupport::LogCapture log(true);
    Open(server);
    TopUI::Create();
    Step(1);
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    auto& fb = sdk::SignInSdks::FacebookScript();
    fb.token = engine::Secret("fb-token-SECRET");
    Press(kFacebook);
    auto logins = Requests(PackCommand::CS_Login);
    ASSERT_EQ(logins.size(), 1u);
    const LoginRequest r = ReadLogin(logins[0]);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.id, fb.userId);
    EXPECT_EQ(r.name, fb.name);
    ASSERT_TRUE(StepUntil([] { return !engine::Prefs::GetString("UserFBId").empty(); }));
    EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), "fb-token-SECRET");
    EXPECT_FALSE(log.Contains("fb-token-SECRET"));
    ASSERT_TRUE(StepUntil([] { return engine::GameObject::Find("1Main") != nullptr; }));

    // An authorisation error: the toast shows it, "FBLoginError" is sent, nothing more.
    engine::Prefs::DeleteKey("UserFBId");  // else the screen signs in by itself
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    fb.loginError = "network error";
    Press(kFacebook);
    Step(3);
    EXPECT_EQ(TopUI::Instance->error_text->text(), "network error");
    EXPECT_EQ(ServerCount(PackCommand::CS_Login), 1u);
}

TEST_F(LoginTest, GuestPressSendsTheLoginAndTheReplyMovesToTheHall) {
    Open(server);
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    EXPECT_EQ(engine::GameObject::Find(kGuest + "/Text")->GetComponent<engine::Text>()->text(), "Play as guest");
    EXPECT_EQ(ServerCount(PackCommand::CS_Login), 0u) << "no stored identity: the screen waits for a press";

    Press(kGuest);
    auto logins = Requests(PackCommand::CS_Login);
    ASSERT_EQ(logins.size(), 1u);
    const LoginRequest first = ReadLogin(logins[0]);
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.id, lobbytest::kDeviceId) << "a new guest is keyed by the device";
    EXPECT_EQ(first.platform, "android");
    ASSERT_TRUE(StepUntil([] { return engine::GameObject::Find("1Main") != nullptr; }))
        << "the login controller moves to the hall on the reply";
    EXPECT_EQ(Player::pid, reply.uid);
    EXPECT_EQ(Player::name, reply.name);
    EXPECT_FALSE(Player::isFBLogin);
    EXPECT_EQ(engine::GameObject::Find("LoadCanvas"), nullptr);

    // The next start signs in with the stored guest account.
    engine::SceneManager::LoadScene("Empty");
    Step(1);
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    Press(kGuest);
    logins = Requests(PackCommand::CS_Login, 2);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(ReadLogin(logins[1]).id, lobbytest::kDeviceId);
    EXPECT_TRUE(engine::SecureStore::Get(NetLobby::kAccountKey).has_value());
}

}  // namespace

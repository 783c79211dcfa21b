// The login screen: the guest sign-in from a press through the event system to the hall scene, the
// automatic Facebook and Apple sign-ins of a second start, the Apple name fallback, the Apple button in
// the hall, the Facebook binding in the hall and the old-version reply handler.
#include "support/accounts/LoginFixture.h"

#include "accounts/AppleLoginBtnControl.h"
#include "accounts/FacebookSignIn.h"
#include "accounts/LoginBgCanvasControl.h"

using namespace accountstest;

namespace {

class LoginTest : public LoginFixture {};

TEST_F(LoginTest, GuestPressBeforeTheHallIsOpenSendsNothing) {
    testsupport::LogCapture log(true);
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    Press(kGuest);
    Step(5);
    EXPECT_TRUE(log.Contains("NetLobby.hallNetHasOpen == false"));
    EXPECT_EQ(ServerCount(PackCommand::CS_Login), 0u);
}

// A second start with a stored identity signs in by itself: the buttons hide, the status line shows
// "LOGGING IN..." and the request goes out at the end of a frame.
TEST_F(LoginTest, AutomaticSignInOfASecondStart) {
    struct Case {
        const char* name;
        bool facebookStored, facebookReady, appleStored;
        std::int32_t kind;
        const char* id;
        const char* sentName;
    };
    const Case cases[] = {
        {"facebook, SDK ready at creation", true, true, false, 1, "fb-1", "Fb Name"},
        {"facebook, SDK ready after creation", true, false, false, 1, "fb-1", "Fb Name"},
        {"apple", false, false, true, 1, "apple-1", ""},
        {"nothing stored", false, false, false, -1, "", ""},
    };
    server.SetOnPackage(nullptr);  // no replies: the screen stays
    Open(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::DeleteAll();
        sdk::SignInSdks::ResetStatics();
        Player::appleToken.clear();
        if (c.facebookStored) {
            engine::Prefs::SetString("UserFBId", "fb-1");
            engine::Prefs::SetString("UserFBName", "Fb Name");
        }
        if (c.appleStored) {
            engine::Prefs::SetString("AppleUserId", "apple-1");
            engine::Prefs::SetString("AppleUserName", "");  // the plug-in gave no display name
            engine::SecureStore::Set("AppleToken", engine::Secret("apple-identity-SECRET"));
        }
        sdk::SignInSdks::FacebookScript().initialized = c.facebookReady;
        sdk::SignInSdks::FacebookScript().initOnCall = false;
        const std::size_t before = ServerCount(PackCommand::CS_Login);

        Login* login = ShowLoginView();
        ASSERT_NE(login, nullptr);
        Step(1);
        if (!c.facebookReady && c.facebookStored) {
            Step(3);
            EXPECT_EQ(ServerCount(PackCommand::CS_Login), before) << "waits for the SDK";
            sdk::SignInSdks::CompleteFacebookInit();
            Step(1);
        }
        if (c.kind < 0) {
            Step(10);
            EXPECT_EQ(ServerCount(PackCommand::CS_Login), before);
            EXPECT_TRUE(Shown(kGuest));
        } else {
            const auto logins = Requests(PackCommand::CS_Login, before + 1);
            ASSERT_EQ(logins.size(), before + 1);
            const LoginRequest r = ReadLogin(logins.back());
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_EQ(r.id, c.id);
            EXPECT_EQ(r.name, c.sentName);
            EXPECT_FALSE(Shown(kGuest));
            EXPECT_FALSE(Shown(kFacebook));
            EXPECT_EQ(login->displayText->text(), "LOGGING IN...");
            EXPECT_TRUE(login->displayText->gameObject()->activeSelf());
            EXPECT_EQ(Player::isAppleIdLogin, c.appleStored);
            EXPECT_EQ(Player::appleToken, c.appleStored ? "apple-identity-SECRET" : "");
        }
        engine::Destroy(canvas);
        Step(1);
    }
}

// The name an Apple sign-in sends: the display name, else the email, else "apple_" and 1..9999; the
// stored name is the display name as received, and the token goes only to the credential store.
TEST_F(LoginTest, AppleSignInNameFallbackAndStoredIdentity) {
    struct Case {
        const char* displayName;
        const char* email;
        const char* expected;  // null: "apple_" + 1..9999
    };
    const Case cases[] = {{"Ann Apple", "ann@example.invalid", "Ann Apple"},
                          {"", "ann@example.invalid", "ann@example.invalid"},
                          {"", "", nullptr}};
    server.SetOnPackage(nullptr);  // no replies: the screen stays
    Open(server);
    ASSERT_NE(ShowLoginView(), nullptr);
    Step(1);
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName);
        testsupport::LogCapture log(true);
        auto& apple = sdk::SignInSdks::AppleScript();
        apple.displayName = c.displayName;
        apple.email = c.email;
        apple.identityToken = engine::Secret("apple-identity-SECRET");
        Press("LoadCanvas/LoginUI/HaveAnAccountBtn");
        ASSERT_TRUE(Shown("LoadCanvas/LoginUI/OtherLoginView"));
        Press("LoadCanvas/LoginUI/OtherLoginView/RawImage/AppleBtn");
        auto logins = Requests(PackCommand::CS_Login, ++sent);
        ASSERT_EQ(logins.size(), sent);
        const LoginRequest r = ReadLogin(logins.back());
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.id, apple.userId);
        if (c.expected) {
            EXPECT_EQ(r.name, c.expected);
        } else {
            ASSERT_EQ(r.name.rfind("apple_", 0), 0u) << r.name;
            const int n = std::stoi(r.name.substr(6));
            EXPECT_TRUE(n >= 1 && n <= 9999) << r.name;
        }
        EXPECT_EQ(engine::Prefs::GetString("AppleUserId"), apple.userId);
        EXPECT_EQ(engine::Prefs::GetString("AppleUserName"), c.displayName);
        EXPECT_FALSE(engine::Prefs::HasKey("AppleToken"));
        EXPECT_EQ(engine::SecureStore::Get("AppleToken")->reveal(), "apple-identity-SECRET");
        EXPECT_TRUE(Player::isAppleIdLogin);
        EXPECT_FALSE(log.Contains("apple-identity-SECRET"));
        Press("LoadCanvas/LoginUI/OtherLoginView/RawImage/CloseButton");
        EXPECT_FALSE(Shown("LoadCanvas/LoginUI/OtherLoginView"));
    }
}

TEST_F(LoginTest, AppleErrorIsOnlyLogged) {
    testsupport::LogCapture log(true);
    Open(server);
    auto* button = engine::GameObject::Create("AppleBtn");
    auto* control = button->AddComponent<AppleLoginBtnControl>();
    sdk::SignInSdks::AppleScript().error = "user canceled";
    control->AppleLoginClick();
    Step(3);
    EXPECT_TRUE(log.Contains(std::string(AppleLoginBtnControl::kErrorLine) + "user canceled"));
    EXPECT_FALSE(Player::isAppleIdLogin);
    EXPECT_FALSE(engine::Prefs::HasKey("AppleUserId"));
}

TEST_F(LoginTest, AppleButtonInTheHallBindsWithType2) {
    Open(server);
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
    auto* button = engine::GameObject::Create("AppleBtn");
    button->AddComponent<engine::Button>();
    auto* control = button->AddComponent<AppleLoginBtnControl>();
    EXPECT_NE(button->GetComponent<sdk::SignInWithApple>(), nullptr) << "the plug-in joins the button";
    control->AppleLoginClick();
    auto binds = Requests(PackCommand::CS_TouristFBLogin);
    ASSERT_EQ(binds.size(), 1u);
    const BindRequest b = ReadBind(binds[0]);
    EXPECT_EQ(b.id, sdk::SignInSdks::AppleScript().userId);
    EXPECT_EQ(b.name, sdk::SignInSdks::AppleScript().displayName);
    EXPECT_EQ(b.type, 2);
    EXPECT_EQ(ServerCount(PackCommand::CS_Login), 0u);
    ASSERT_TRUE(StepUntil([] { return Player::isAppleIdLogin && Player::head == 7; })) << "the bind reply is read";
}

// The Facebook binding of a guest in the hall: 152 with type 1, the reply stores the identity and keeps the
// token in the credential store only; a profile answer without "name" sends nothing.
TEST_F(LoginTest, FacebookBindingInTheHall) {
    testsupport::LogCapture log(true);
    Open(server);
    Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
    engine::SecureStore::Set(NetLobby::kAccountKey, engine::Secret("guest-account"));
    auto& fb = sdk::SignInSdks::FacebookScript();
    fb.userId = "fb-77";
    fb.name = "Bea";
    fb.token = engine::Secret("fb-token-SECRET");
    Count({PackCommand::CC_RefreshUserInfoShowUI, PackCommand::CC_RefreshHallLeftActiveBtns});

    gm->TouristFaceBookLoginClick();
    auto binds = Requests(PackCommand::CS_TouristFBLogin);
    ASSERT_EQ(binds.size(), 1u);
    const BindRequest b = ReadBind(binds[0]);
    EXPECT_EQ(b.id, "fb-77");
    EXPECT_EQ(b.name, "Bea");
    EXPECT_EQ(b.type, 1);
    ASSERT_TRUE(StepUntil([] { return Player::isFBLogin; }));
    EXPECT_EQ(engine::Prefs::GetString("UserFBId"), "fb-77");
    EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), "fb-token-SECRET");
    EXPECT_FALSE(engine::SecureStore::Has(NetLobby::kAccountKey)) << "the bind reply drops the guest account";
    EXPECT_FALSE(GameManager::FB_AccessToken.has_value());
    // The reply queues both refreshes as local messages, dispatched one a frame after it.
    EXPECT_TRUE(StepUntil([&] {
        return SeenCount(PackCommand::CC_RefreshUserInfoShowUI) >= 1 &&
               SeenCount(PackCommand::CC_RefreshHallLeftActiveBtns) >= 1;
    }));
    const auto perms = sdk::SdkRecorder::CallsOf("Facebook", "LogInWithReadPermissions");
    ASSERT_EQ(perms.size(), 1u);
    EXPECT_EQ(perms[0].args["permissions"],
              nlohmann::ordered_json({"public_profile", "email", "gaming_user_picture", "gaming_profile"}));
    EXPECT_FALSE(log.Contains("fb-token-SECRET"));

    // A profile without "name", and a profile error (reported).
    fb.graph["/fb-77/"] = {R"({"id":"fb-77"})", ""};
    gm->TouristFaceBookLoginClick();
    Step(5);
    fb.graph["/fb-77/"] = {"", "graph down"};
    gm->TouristFaceBookLoginClick();
    Step(5);
    EXPECT_EQ(ServerCount(PackCommand::CS_TouristFBLogin), 1u);
    const auto errors = sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track");
    bool reported = false;
    for (const auto& e : errors) {
        reported |= e.args["event"] == "FBLoginError" && e.args["properties"]["parameter_3"] == "GameManager_Line_1519";
    }
    EXPECT_TRUE(reported);
}

// Below "8.0.801" the screen itself loads the hall on the login reply; from "8.0.801" on it does not.
TEST_F(LoginTest, OldVersionHandlerLoadsTheHall) {
    struct Case {
        const char* version;
        bool loadsHall;
    };
    for (const Case& c : {Case{"8.0.800", true}, Case{"8.0.801", false}}) {
        SCOPED_TRACE(c.version);
        engine::Application::SetVersion(c.version);
        EXPECT_EQ(Login::IsOldVersion(), c.loadsHall);
        auto* go = engine::GameObject::Create("Login");
        go->AddComponent<Login>();
        Step(1);
        NetEventHandler::DispatchEvent(lobbytest::AsReceived(lobbytest::BuildReply(reply)));
        Step(2);
        EXPECT_EQ(engine::GameObject::Find("1Main") != nullptr, c.loadsHall);
        engine::SceneManager::LoadScene("Empty");
        Step(1);
    }
}

}  // namespace

namespace {

// The load scene's hand-over replaces its LoginUI stand-in with the content's login view, hidden, and
// builds the persistent background canvas once; the next pass shows that canvas again.
TEST_F(LoginTest, TheLoadSceneBuildsTheLoginViewFromTheContent) {
    LoadManager* lm = LoadManager::CreateLoadScene();
    EXPECT_EQ(lm->LoginUI->GetComponent<Login>(), nullptr) << "the stand-in";
    lm->BuildLoginView();
    ASSERT_NE(lm->LoginUI.get(), nullptr);
    EXPECT_EQ(lm->LoginUI->name(), "LoginUI");
    EXPECT_FALSE(lm->LoginUI->activeSelf());
    EXPECT_NE(lm->LoginUI->GetComponent<Login>(), nullptr);
    EXPECT_EQ(lm->LoginUI->transform()->parent()->gameObject()->name(), "LoadCanvas");
    Step(1);
    ASSERT_NE(LoginBgCanvasControl::Instance.get(), nullptr);
    EXPECT_EQ(LoginBgCanvasControl::Instance->gameObject()->name(), "LoginBgCanvas");

    lm->LoginUI->SetActive(true);
    Step(1);
    EXPECT_TRUE(Shown(kGuest)) << "the guest button's path";

    // Hidden by the scripts in the hall, shown again by the next load scene's first frame.
    LoginBgCanvasControl::Instance->gameObject()->SetActive(false);
    engine::SceneManager::RegisterScene("0Loading", [] { LoadManager::CreateLoadScene(); });
    engine::SceneManager::LoadScene("0Loading");
    Step(2);
    EXPECT_TRUE(LoginBgCanvasControl::Instance->gameObject()->activeSelf());
    engine::GameObject* loadCanvas = engine::GameObject::Find("LoadCanvas");
    ASSERT_NE(loadCanvas, nullptr);
    engine::Transform* standIn = loadCanvas->transform()->Find("LoginUI");
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->gameObject()->GetComponent<Login>(), nullptr) << "a stand-in again until the hand-over";
}

}  // namespace

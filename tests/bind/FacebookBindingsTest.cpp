// The Facebook wrappers from the real interpreter against the recording Facebook SDK stand-in: log-in
// hands the script a token whose text stays hidden, shares call back with the post id or the cancel,
// Graph queries and app requests pass on their raw text; and the login screen's automatic sign-in that a
// script starts again sends the login request to a loopback hall server.
#include "support/lua/ScriptCalls.h"
#include "support/accounts/LoginFixture.h"

#include "accounts/FBMgr.h"
#include "lua/LuaEnv.h"
#include "services/sdk/SdkRecorder.h"

#include <gtest/gtest.h>

namespace {

using bingo::sdk::SdkRecorder;
using bingo::sdk::SignInSdks;

class FacebookBindingsTest : public luatest::WithScripts<accountstest::LoginFixture> {
protected:
    FacebookBindingsTest() {
        SdkRecorder::Clear();
        SignInSdks::FacebookScript().initialized = true;
    }
    ~FacebookBindingsTest() override { bingo::LuaEnv::ResetStatics(); }


};

TEST_F(FacebookBindingsTest, LogInHandsOverATokenWithItsTextHidden) {
    SignInSdks::FacebookScript().userId = "fb-77";
    SignInSdks::FacebookScript().token = engine::Secret("fb-token-SECRET");
    Run(R"(
        FBMgr.FBLogin(function(token)
            user = token.UserId
            shown = tostring(token.TokenString:ToString())
            permissions = table.concat(token.Permissions, ",")
        end, function(isCancel, err) failed = true end)
    )");
    EXPECT_EQ(ErrorOf("FBMgr.FBLogin(nil, nil)"), "");  // absent callbacks are not called
    Step(3);
    EXPECT_EQ(Eval<std::string>("user"), "fb-77");
    EXPECT_EQ(Eval<std::string>("shown"), "***");
    EXPECT_EQ(Eval<std::string>("permissions"), "public_profile,email,user_friends,gaming_user_picture,gaming_profile");
    EXPECT_FALSE(Eval<bool>("failed"));
    EXPECT_FALSE(log.Contains("fb-token-SECRET"));

    // A cancelled log-in of MyFB reaches the failure callback.
    SignInSdks::Facebook().LogOut();
    SignInSdks::FacebookScript().cancelled = true;
    Run("MyFB.FBLogin(nil, function(isCancel, err) cancelled = isCancel end)");
    Step(3);
    EXPECT_TRUE(Eval<bool>("cancelled"));
    const auto logins = SdkRecorder::CallsOf("Facebook", "LogInWithReadPermissions");
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins.back().args["permissions"].size(), 4u);  // MyFB asks without "user_friends"
}

TEST_F(FacebookBindingsTest, ShareLinkWithActionCallsBackWithPostIdOrCancel) {
    struct Case {
        const char* name;
        bool cancelled;
        std::optional<std::string> postId;
        const char* expected;
    };
    const Case cases[] = {
        {"no post id", false, std::nullopt, "ok:"},
        {"post id", false, std::string("post-9"), "ok:post-9"},
        {"cancelled", true, std::nullopt, "fail:true:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInSdks::FacebookScript().shareCancelled = c.cancelled;
        SignInSdks::FacebookScript().postId = c.postId;
        Run(R"(
            shared = nil
            MyFB.FBShareLinkWithAction("https://play.example/level", "Title", "Desc", "https://play.example/p.png",
                function(postId) shared = "ok:" .. postId end,
                function(isCancel, err) shared = "fail:" .. tostring(isCancel) .. ":" .. err end)
        )");
        Step(3);
        EXPECT_EQ(Eval<std::string>("shared"), c.expected);
    }
    const auto shares = SdkRecorder::CallsOf("Facebook", "ShareLink");
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(shares[0].args["contentURL"], "https://play.example/level");

    // An address that is not a URI sends nothing and calls nothing back.
    Run("shared = nil MyFB.FBShareLinkWithAction('not a uri', 't', 'd', '', function() shared = 1 end, nil)");
    Step(3);
    EXPECT_EQ(SdkRecorder::CallsOf("Facebook", "ShareLink").size(), 3u);
    EXPECT_FALSE(Eval<bool>("shared ~= nil"));
    EXPECT_NE(ErrorOf("MyFB.FBShareLinkWithAction({}, 't', 'd', '', nil, nil)"), "");
    EXPECT_NE(ErrorOf("MyFB.FBShareLinkWithAction('https://a.example', 't', 'd', '', 5, nil)"), "");
}

TEST_F(FacebookBindingsTest, GraphQueriesInvitesAndTheAppLink) {
    // Not logged in: FBMgr logs and never calls back.
    Run("FBMgr.GetMyInfo(function(raw) info = raw end)");
    Step(3);
    EXPECT_FALSE(Eval<bool>("info ~= nil"));
    EXPECT_TRUE(log.Contains("MyFbLog:FBNotLogin"));

    Run("FBMgr.FBLogin(nil, nil)");
    Step(3);
    Run(R"(
        FBMgr.GetMyInfo(function(raw) info = raw end)
        MyFB.GetFBFriendInGame(function(raw) friends = raw end)
        FBMgr.FBInvite("come play", function(raw) invited = raw end)
        MyFB.FBGetAPPLinkUrl()
    )");
    Step(3);
    EXPECT_NE(Eval<std::string>("info").find("\"name\""), std::string::npos);
    EXPECT_EQ(Eval<std::string>("friends"), R"({"data":[]})");
    EXPECT_EQ(Eval<std::string>("invited"), R"({"request":"1","to":""})");
    EXPECT_EQ(Eval<std::string>("MyFB.appLinkUrl"), "https://example.invalid/app");
    EXPECT_EQ(SdkRecorder::CallsOf("Facebook", "AppRequest").at(0).args["message"], "come play");

    EXPECT_EQ(Eval<std::string>("table.concat(FBMgr.InviteInfoToArry('{\"to\":\"12,34\"}'), '|')"), "12|34");
    EXPECT_EQ(Eval<int>("#FBMgr.InviteInfoToArry('{\"request\":\"1\"}')"), 0);
    EXPECT_EQ(Eval<std::string>("FBMgr.FBLog"), "MyFbLog:");
    // MyFB's invite sends nothing and calls nothing back.
    Run("MyFB.FBInvite('', 'https://play.example/p.png', function() called = true end)");
    Step(3);
    EXPECT_FALSE(Eval<bool>("called"));
    EXPECT_EQ(SdkRecorder::CallsOf("Facebook", "AppRequest").size(), 1u);
}

// A script starts the automatic sign-in again once an identity is stored: the login request goes out.
TEST_F(FacebookBindingsTest, ScriptRestartsTheAutomaticSignIn) {
    server.SetOnPackage(nullptr);
    Open(server);
    bingo::Login* login = ShowLoginView();
    ASSERT_NE(login, nullptr);
    Step(3);
    EXPECT_EQ(ServerCount(bingo::PackCommand::CS_Login), 0u);
    engine::Prefs::SetString("AppleUserId", "apple-5");
    engine::Prefs::SetString("AppleUserName", "Ann");
    ASSERT_TRUE(env().SetGlobal("loginView", login->gameObject()));
    Run("loginView:GetComponent('Login'):AutoLogin()");
    const auto logins = Requests(bingo::PackCommand::CS_Login);
    ASSERT_EQ(logins.size(), 1u);
    const auto r = accountstest::ReadLogin(logins[0]);
    EXPECT_EQ(r.id, "apple-5");
    EXPECT_EQ(r.name, "Ann");
    EXPECT_NE(ErrorOf("bingo_login = loginView:GetComponent('Login') bingo_login.AutoLogin()"), "");
}

}  // namespace

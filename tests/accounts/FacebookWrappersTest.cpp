// The Facebook wrappers' edge cases (share results, the app link of an invite, invited ids, not logged
// in) and the login background's fit at and around 16:9.
#include "accounts/FBMgr.h"
#include "accounts/LoginBgCanvasControl.h"
#include "engine/core/MainThread.h"
#include "services/sdk/SdkRecorder.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace bingo;

class FacebookWrappersTest : public testsupport::EngineFixture {
protected:
    FacebookWrappersTest() {
        sdk::SignInSdks::ResetStatics();
        sdk::SdkRecorder::Clear();
        FBMgr::ResetStatics();
        MyFB::ResetStatics();
    }
};

TEST_F(FacebookWrappersTest, ShareResults) {
    struct Case {
        bool cancelled;
        const char* error;
        std::optional<std::string> postId;
        const char* outcome;  // "ok:<post id>" or "fail:<cancelled>:<error>"
    };
    // A share without a post id still counts as a success and reports an empty id. Only a cancel
    // or an error text leads to the failure callback.
    const Case cases[] = {
        {false, "", std::nullopt, "ok:"},
        {false, "", "p-1", "ok:p-1"},
        {true, "", std::nullopt, "fail:1:"},
        {false, "boom", std::nullopt, "fail:0:boom"},
    };
    for (const Case& c : cases) {
        auto& a = sdk::SignInSdks::FacebookScript();
        a.shareCancelled = c.cancelled;
        a.shareError = c.error;
        a.postId = c.postId;
        std::string outcome;
        MyFB::FBShareLink("https://example.invalid/x", "t", "d", "https://example.invalid/p.png",
                          [&](const std::string& id) { outcome = "ok:" + id; },
                          [&](bool cancel, const std::string& e) { outcome = "fail:" + std::to_string(cancel) + ":" + e; });
        // The answer comes through the engine loop, so the outcome is still empty until a frame
        // has run.
        Step(1);
        EXPECT_EQ(outcome, c.outcome);
    }
    // An address that is not a URI sends nothing.
    MyFB::FBShareLink("not a uri", "t", "d", "", nullptr, nullptr);
    Step(1);
    // The four calls come from the table; the malformed address adds no fifth.
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("Facebook", "ShareLink").size(), 4u);
}

TEST_F(FacebookWrappersTest, InviteIdsAndTheAppLink) {
    // The invited ids arrive as one comma-separated string and are split into separate entries. A
    // cancelled request, which has no "to" field, and text that is not JSON both give an empty
    // list.
    EXPECT_EQ(FBMgr::InviteInfoToArry(R"({"request":"9","to":"12,34"})"), (std::vector<std::string>{"12", "34"}));
    EXPECT_TRUE(FBMgr::InviteInfoToArry(R"({"cancelled":true})").empty());
    EXPECT_TRUE(FBMgr::InviteInfoToArry("not json").empty());

    testsupport::LogCapture log(true);
    MyFB::FBInvite("", "https://example.invalid/p.png", [](const std::string&) { FAIL() << "never called back"; });
    // Before the SDK has started there is no app link, so the logged value is empty.
    EXPECT_TRUE(log.Contains("assignedLink: "));
    MyFB::Init();
    Step(3);
    ASSERT_TRUE(MyFB::appLinkUrl.has_value()) << "read after the SDK started";
    MyFB::FBInvite("", "https://example.invalid/p.png", nullptr);
    EXPECT_TRUE(log.Contains("assignedLink: " + *MyFB::appLinkUrl));
    EXPECT_TRUE(sdk::SdkRecorder::CallsOf("Facebook", "AppRequest").empty()) << "MyFB sends no invite";

    std::vector<std::string> got;
    // Unlike MyFB, this wrapper does send the request, and the message is passed on unchanged,
    // trailing spaces included.
    FBMgr::FBInvite("test GetFriend()  ", [&](const std::string& raw) { got.push_back(raw); });
    Step(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("Facebook", "AppRequest")[0].args["message"], "test GetFriend()  ");
}

TEST_F(FacebookWrappersTest, GraphQueriesNeedALogin) {
    testsupport::LogCapture log(true);
    int calls = 0;
    FBMgr::GetMyInfo([&](const std::string&) { ++calls; });
    MyFB::GetFBFriendInGame([&](const std::string&) { ++calls; });
    Step(2);
    // Without a login neither query calls back, not even with an error, so a caller must not wait
    // for an answer.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log.Contains("MyFbLog:FBNotLogin"));

    std::string token;
    FBMgr::FBLogin([&](const sdk::FacebookAccessToken& t) { token = t.UserId; }, nullptr);
    Step(2);
    EXPECT_EQ(token, sdk::SignInSdks::FacebookScript().userId);
    EXPECT_EQ(sdk::SdkRecorder::CallsOf("Facebook", "LogInWithReadPermissions")[0].args["permissions"].size(), 5u);
    FBMgr::GetFBFriendInGame([&](const std::string& raw) {
        ++calls;
        EXPECT_EQ(raw, R"({"data":[]})");
    });
    Step(2);
    // Exactly one call in total also shows that the two queries made before the login were not
    // held back and answered later.
    EXPECT_EQ(calls, 1);
}

TEST(LoginBackgroundFit, ScaleAroundSixteenByNine) {
    struct Case {
        float aspect;
        float expected;
    };
    // Canvas 1920 x 1080, picture 1000 x 500: above 16:9 cw * (1080 / ch) / dw, else (1920 / cw) * ch / dh.
    const Case cases[] = {{16.0f / 9.0f, 2.16f}, {2.0f, 1.92f}, {4.0f / 3.0f, 2.16f}};
    // At exactly 16:9 the second formula applies: 1920 / 1920 * 1080 / 500 = 2.16. Aspect 2.0 lies
    // above it and uses the width: 1920 * (1080 / 1080) / 1000 = 1.92. At 4:3 the result is 2.16
    // again.
    for (const Case& c : cases) {
        EXPECT_NEAR(LoginBgCanvasControl::FitScale(1920, 1080, 1000, 500, c.aspect), c.expected, 1e-4) << c.aspect;
    }
    // A canvas that has no width yet gives scale 0 and not an infinite or undefined value.
    EXPECT_EQ(LoginBgCanvasControl::FitScale(0, 1080, 1000, 500, 2.0f), 0.0f);
}

}  // namespace

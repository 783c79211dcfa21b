// The ad wrappers and the deep-link receiver as the scripts call them: the cooldowns, a rewarded show
// request, a grant through the handler, the buffered links and the flag.
#include "accounts/DynamicLinkManager.h"
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "engine/core/GameObject.h"
#include "lua/LuaEnv.h"
#include "services/sdk/SdkRecorder.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace bingo;

// Calls the two ad wrappers and the link receiver from Lua and checks the static C++ fields behind
// them. The statics outlive a test, so the constructor clears the Lua environment and both
// wrappers before it creates the components, and the destructor clears the Lua environment again.
class AdsBindingsTest : public testsupport::EngineFixture {
protected:
    AdsBindingsTest() {
        LuaEnv::ResetStatics();
        MaxAdsManager::ResetStatics();
        IronManager::ResetStatics();
        auto* go = engine::GameObject::Create("AdsManager");
        go->AddComponent<MaxAdsManager>();
        go->AddComponent<IronManager>();
        engine::GameObject::Create("DynamicLinkManager")->AddComponent<DynamicLinkManager>();
    }
    ~AdsBindingsTest() override { LuaEnv::ResetStatics(); }

    // A failed Lua assert also makes this false, so checks written in script text fail the C++
    // test.
    bool Run(const std::string& code) { return LuaEnv::Shared().DoString(code, "test").ok; }

    testsupport::LogCapture log{true};
};

TEST_F(AdsBindingsTest, ScriptsReachTheAdWrappers) {
    ASSERT_TRUE(Run("ok = IronManager.instanse:CheckCountDownTimeAllowShow('Reward_room')")) << log.All();
    // at() throws for a missing key, so this also proves that the place has an entry after the
    // script's check.
    EXPECT_EQ(IronManager::countDownTimeDic.at("Reward_room"), -1.0f);
    ASSERT_TRUE(Run("IronManager.instanse:ResetCountDownTime('Reward_room', 5)")) << log.All();
    EXPECT_EQ(IronManager::countDownTimeDic.at("Reward_room"), 5.0f);
    // The id is compared as a string; in Lua '0' and 0 are not equal.
    ASSERT_TRUE(Run("assert(IronManager.bFristAd == true and IronManager.REWARDED_INSTANCE_ID == '0')")) << log.All();
    ASSERT_TRUE(Run("assert(IronManager.instanse:CheckIsRewardVideoReady() == false)")) << log.All();

    ASSERT_TRUE(Run("MaxAdsManager.instanse:ShowRewardVideo('Reward_main')")) << log.All();
    // The place is remembered although no ad is ready.
    EXPECT_EQ(MaxAdsManager::RewardVideoPlaceId, "Reward_main");
    ASSERT_TRUE(Run("assert(MaxAdsManager.instanse:CheckIsReady_RewardedAd() == false)")) << log.All();
    ASSERT_TRUE(Run("MaxAdsManager.instanse:OnRewardedAdReceivedRewardEvent('u', '1')")) << log.All();
    // The reward event names no place, so the entry's key comes from the place remembered by
    // ShowRewardVideo.
    EXPECT_EQ(MaxAdsManager::GetRewardTimeControlDic.count("Reward_main"), 1u);
    ASSERT_TRUE(Run("assert(MaxAdsManager.GetRewardTimeControlDic['Reward_main'] ~= nil)")) << log.All();
    ASSERT_TRUE(Run("MaxAdsManager.instanse:OnRewardedAdFailedEvent('u', 3)")) << log.All();
    EXPECT_EQ(MaxAdsManager::retryAttempt, 1);
}

TEST_F(AdsBindingsTest, ScriptsTakeTheBufferedLinksAndSetTheFlag) {
    // The link arrives from C++ before any script asks; the script then finds it at index 1, Lua's
    // first.
    DynamicLinkManager::Instance->GetOneLink("https://links.example.invalid/s");
    ASSERT_TRUE(Run("assert(DynamicLinkManager.DynamicLinkArr[1] == 'https://links.example.invalid/s')")) << log.All();
    ASSERT_TRUE(Run("DynamicLinkManager.HasDynamicLinkArrAllSendOver = true")) << log.All();
    EXPECT_TRUE(DynamicLinkManager::HasDynamicLinkArrAllSendOver);
}

}  // namespace

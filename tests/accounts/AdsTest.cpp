// The ad wrappers against the loopback hall server and the recording ad-mediation SDK: reload back-off on
// the shared counter, the reward claim once per grant, notifications from a worker thread, the toasts when
// no ad is ready, the placement cooldowns and the reward popup.
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "accounts/UIadvertising2.h"
#include "engine/core/MainThread.h"
#include "engine/ui/Text.h"
#include "services/UPTraceApiHelper.h"
#include "support/LogCapture.h"
#include "support/net/NetLobbyFixture.h"

#include <thread>

namespace {

using namespace lobbytest;
using sdk::AdEvent;
using sdk::AdNotification;

// Every test starts from reset statics and a fresh recorder standing in for the ad SDK, with both
// managers on one object. A test drives the wrappers with Fire, moves time on with Wait or the
// base fixture's steps, and then reads two outputs: the SDK calls counted by Loads, and the
// packages the loopback hall received, counted by SentOf.
class AdsTest : public NetLobbyFixture {
protected:
    AdsTest() {
        // The managers keep their state in statics that outlive a test, so both are reset before
        // the components are created. The recorder goes in before the components too, so they
        // never meet another ad service.
        MaxAdsManager::ResetStatics();
        IronManager::ResetStatics();
        sdk::SdkServices::Install(recorder);
        auto* go = engine::GameObject::Create("AdsManager");
        ads = go->AddComponent<MaxAdsManager>();
        iron = go->AddComponent<IronManager>();
    }

    void Fire(AdEvent e, AdNotification n = {}) { recorder->Fire(e, n); }
    // The count covers the whole test so far, so a check for one step compares it with a count
    // taken before that step.
    std::size_t Loads(const char* call) { return sdk::SdkRecorder::CallsOf("AdMediation", call).size(); }
    // Counts only what has already arrived at the hall. Sending is asynchronous, so callers first
    // wait for the packages and only then compare.
    std::size_t SentOf(const LoopbackServer& hall, PackCommand id) {
        std::size_t n = 0;
        for (auto i : hall.ReceivedIds()) n += i == static_cast<std::int32_t>(id);
        return n;
    }
    // Steps time in one exact frame, so the guard's boundary is hit exactly.
    static void Wait(float seconds) { engine::Engine::Step(seconds); }

    std::shared_ptr<sdk::RecordingAdMediation> recorder = std::make_shared<sdk::RecordingAdMediation>();
    MaxAdsManager* ads = nullptr;
    IronManager* iron = nullptr;
};

TEST_F(AdsTest, ReloadsBackOffOnOneSharedCounterAndASuccessResetsIt) {
    LobbyServices::InitSdk();
    ASSERT_EQ(Loads("LoadRewardedAd"), 1u);
    ASSERT_EQ(Loads("LoadInterstitial"), 1u);
    EXPECT_EQ(MaxAdsManager::adUnitId, "0000000000000000") << "the unit from the build settings";

    // Three rewarded failures: reloads after 2, 4 and 8 s.
    for (float delay : {2.0f, 4.0f, 8.0f}) {
        // Each round leaves 0.25 s on either side of the due time. For the 2 s delay nothing may
        // load by 1.75 s, and exactly one load must have come by 2.25 s.
        const std::size_t before = Loads("LoadRewardedAd");
        Fire(AdEvent::RewardedLoadFailed);
        Wait(delay - 0.25f);
        EXPECT_EQ(Loads("LoadRewardedAd"), before) << delay;
        Wait(0.5f);
        EXPECT_EQ(Loads("LoadRewardedAd"), before + 1) << delay;
    }
    // A success resets the next delay to 2 s.
    Fire(AdEvent::RewardedLoaded);
    EXPECT_EQ(MaxAdsManager::retryAttempt, 0);
    Fire(AdEvent::RewardedLoadFailed);
    Wait(2.25f);
    // One load at start, three in the loop and this one make five. Without the reset the fourth
    // failure in a row would still be waiting at 2.25 s.
    EXPECT_EQ(Loads("LoadRewardedAd"), 5u);

    // Two rewarded failures, then an interstitial failure waits 8 s.
    Fire(AdEvent::RewardedLoaded);
    // These two failures raise the shared counter to 2, and the interstitial failure makes it 3,
    // so its delay is 2^3 = 8 s although no interstitial had failed before. A counter per ad kind
    // would reload it after 2 s.
    Fire(AdEvent::RewardedLoadFailed);
    Fire(AdEvent::RewardedLoadFailed);
    Fire(AdEvent::InterstitialLoadFailed, {"0000000000000001", 7, ""});
    // The two rewarded reloads, due after 2 and 4 s, fall within this wait as well and take the
    // rewarded count from 5 to 7.
    Wait(7.75f);
    EXPECT_EQ(Loads("LoadInterstitial"), 1u);
    Wait(0.5f);
    EXPECT_EQ(Loads("LoadInterstitial"), 2u);
    // From the sixth failure on: 64 s.
    EXPECT_EQ(MaxAdsManager::RetryDelay(5), 32.0f);
    // The exponent stops growing at 6: attempt 5 gives 2^5 = 32 s, attempt 6 gives 2^6 = 64 s, and
    // attempt 40 still gives 64 s.
    EXPECT_EQ(MaxAdsManager::RetryDelay(6), 64.0f);
    EXPECT_EQ(MaxAdsManager::RetryDelay(40), 64.0f);

    // Failed to display or closed: at once.
    Fire(AdEvent::InterstitialHidden);
    Fire(AdEvent::RewardedDisplayFailed);
    // No time passes between the events and these checks, so a reload that went through the
    // back-off would not be counted yet. Interstitials go from 2 to 3, rewarded ads from 7 to 8.
    EXPECT_EQ(Loads("LoadInterstitial"), 3u);
    EXPECT_EQ(Loads("LoadRewardedAd"), 8u);
}

TEST_F(AdsTest, EachGrantClaimsOnceAndASecondWithinThreeSecondsIsDropped) {
    LoopbackServer hall;
    Open(hall);
    // Two login replies start the SDK twice: the handlers stay connected once.
    LobbyServices::InitSdk();
    LobbyServices::InitSdk();
    // A second handler for the same event would run the reward code twice for one grant.
    EXPECT_EQ(recorder->HandlerCount(AdEvent::RewardedReceivedReward), 1u);

    // The grant carries no placement of its own here; the claim and its guard go by this static,
    // so it has to be set before the event fires.
    MaxAdsManager::RewardVideoPlaceId = "Reward_main";
    Fire(AdEvent::RewardedDisplayed);
    Fire(AdEvent::RewardedReceivedReward, {"u", 0, "1"});
    // Showing the ad and receiving the reward produce one package each, so two have to arrive
    // before the counts mean anything.
    ASSERT_TRUE(hall.WaitForPackages(2));
    EXPECT_EQ(SentOf(hall, PackCommand::CS_ShowAdAndReduceTimes), 1u);
    EXPECT_EQ(SentOf(hall, PackCommand::CS_GetVideoReward), 1u);

    // Gaps after the first grant: 2.5 s dropped, 3.0 s dropped (<= 3), 3.5 s claimed.
    struct Case {
        float gap;
        // Claims expected from both grants of a round together: 1 means the second was dropped, 2
        // means both went through.
        std::size_t claims;
    };
    for (const Case c : {Case{2.5f, 1}, Case{3.0f, 1}, Case{3.5f, 2}}) {
        // Emptying the guard's map lets the first grant of the round through, however recently the
        // round before claimed for the same placement.
        MaxAdsManager::GetRewardTimeControlDic.clear();
        const std::size_t before = SentOf(hall, PackCommand::CS_GetVideoReward);
        Fire(AdEvent::RewardedReceivedReward);
        Wait(c.gap);
        Fire(AdEvent::RewardedReceivedReward);
        // Waiting for "at least" only proves that the expected claims arrived. The extra frames
        // after it give a surplus claim time to show up, and the exact comparison then catches it.
        ASSERT_TRUE(StepUntil([&] { return SentOf(hall, PackCommand::CS_GetVideoReward) >= before + c.claims; }));
        Step(3);
        EXPECT_EQ(SentOf(hall, PackCommand::CS_GetVideoReward), before + c.claims) << c.gap;
    }

    // Another placement within 3 s is claimed; a wall clock set back opens no guard.
    MaxAdsManager::GetRewardTimeControlDic.clear();
    // Three grants follow and two may claim: the first for Reward_main, the second for
    // Reward_room. The third repeats Reward_room at once and is dropped, even with the wall clock
    // moved an hour back.
    const std::size_t before = SentOf(hall, PackCommand::CS_GetVideoReward);
    Fire(AdEvent::RewardedReceivedReward);
    MaxAdsManager::RewardVideoPlaceId = "Reward_room";
    Fire(AdEvent::RewardedReceivedReward);
    engine::WallClock::SetSource([] { return kNowTicks - 3600LL * engine::DateTime::TicksPerSecond; });
    Fire(AdEvent::RewardedReceivedReward);
    ASSERT_TRUE(StepUntil([&] { return SentOf(hall, PackCommand::CS_GetVideoReward) >= before + 2; }));
    Step(3);
    EXPECT_EQ(SentOf(hall, PackCommand::CS_GetVideoReward), before + 2);
    std::size_t events = 0;
    for (const auto& c : sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track")) {
        // The event name is searched for in the dumped arguments, over the whole test. The claims
        // so far are 1, then 1 + 1 + 2 from the loop, then 2, so both sides come to 7.
        events += c.args.dump().find("ShowAds_") != std::string::npos;
    }
    EXPECT_EQ(events, SentOf(hall, PackCommand::CS_GetVideoReward)) << "one event per claim";
}

TEST_F(AdsTest, NotificationsFromAWorkerRunOnTheMainThread) {
    LoopbackServer hall;
    Open(hall);
    LobbyServices::InitSdk();
    MaxAdsManager::RewardVideoPlaceId = "Reward_bingo";
    std::thread worker([&] { Fire(AdEvent::RewardedReceivedReward); });
    // The join guarantees that Fire has returned, so the empty map below shows that the handler
    // was queued rather than merely not reached yet.
    worker.join();
    EXPECT_TRUE(MaxAdsManager::GetRewardTimeControlDic.empty()) << "posted, not run on the worker";
    // One frame runs the posted handler on the main thread, and only then is the claim sent.
    Step(1);
    ASSERT_TRUE(hall.WaitForPackages(1));
    EXPECT_EQ(SentOf(hall, PackCommand::CS_GetVideoReward), 1u);
}

TEST_F(AdsTest, NoAdReadyShowsTheToastAndSendsNothing) {
    testsupport::LogCapture log(true);
    ads->ShowRewardVideo("Reward_level");
    ads->showInterstitialAd("Reward_part");
    // The placement is stored even when no ad can be shown.
    EXPECT_EQ(MaxAdsManager::RewardVideoPlaceId, "Reward_level");
    EXPECT_EQ(MaxAdsManager::InterstitialAdPlaceId, "Reward_part");
    EXPECT_EQ(Loads("ShowRewardedAd") + Loads("ShowInterstitial"), 0u);
    EXPECT_FALSE(UPTraceApiHelper::rewardedAdReady());
    // Readiness is kept per ad unit. Once this unit is ready, both the helper's query and the next
    // ShowRewardVideo see it.
    recorder->SetReady(MaxAdsManager::adUnitId, true);
    EXPECT_TRUE(UPTraceApiHelper::rewardedAdReady());
    ads->ShowRewardVideo("Reward_level");
    EXPECT_EQ(Loads("ShowRewardedAd"), 1u);
}

TEST_F(AdsTest, CooldownsPerPlacement) {
    EXPECT_TRUE(IronManager::CheckCountDownTimeAllowShow("Reward_room"));
    // Asking about an unknown placement allows it and also enters it with -1.
    EXPECT_EQ(IronManager::countDownTimeDic.at("Reward_room"), -1.0f);
    IronManager::ResetCountDownTime("Reward_room", 5);
    Step(1);
    EXPECT_FALSE(IronManager::CheckCountDownTimeAllowShow("Reward_room"));
    // With the single frame above this stays just under the 5 s cooldown; the further 0.6 s
    // carries it past the end.
    StepSeconds(4.5f);
    EXPECT_FALSE(IronManager::CheckCountDownTimeAllowShow("Reward_room"));
    StepSeconds(0.6f);
    EXPECT_TRUE(IronManager::CheckCountDownTimeAllowShow("Reward_room"));
    // The daily video through the player's hook: the cooldown is the interval.
    Player::RewardVideo_Ad1_interval1 = 100;
    Player::ShowAds();
    EXPECT_EQ(IronManager::countDownTimeDic.at("Reward_daily"), 100.0f);
}

TEST_F(AdsTest, RewardPopupShowsItsRowsAndCollectsOnce) {
    LoopbackServer hall;
    Open(hall);
    // With no tickets and three items, only the second row has something to show.
    Player::get_ticketForRewardVideo = 0;
    Player::get_item_numForRewardVideo = 3;
    Player::CurrentUseRewardPlaceId = "Reward_daily";

    auto* popup = engine::GameObject::Create("WATCH_MORE");
    // The popup stays inactive while it is built, so the view finds GrayBg and CollectBtn already
    // assigned when it is activated further down.
    popup->SetActive(false);
    auto* gray = engine::GameObject::Create("GrayBg", popup->transform());
    engine::Text* texts[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* row = engine::GameObject::Create("row" + std::to_string(i), gray->transform());
        row->SetActive(false);
        engine::GameObject::Create("icon", row->transform());
        texts[i] = engine::GameObject::Create("count", row->transform())->AddComponent<engine::Text>();
    }
    auto* btn = engine::GameObject::Create("CollectBtn", popup->transform())->AddComponent<engine::Button>();
    auto* view = popup->AddComponent<UIadvertising2>();
    view->GrayBg = gray;
    view->CollectBtn = btn;
    popup->SetActive(true);

    EXPECT_FALSE(gray->transform()->GetChild(0)->gameObject()->activeSelf()) << "the ticket row as it was";
    EXPECT_TRUE(gray->transform()->GetChild(1)->gameObject()->activeSelf());
    EXPECT_EQ(texts[1]->text(), "x3");

    // Two presses in one frame: one claim.
    btn->onClick.Invoke();
    btn->onClick.Invoke();
    ASSERT_TRUE(hall.WaitForPackages(1));
    // A claim from the second press would need a few more frames to reach the hall, so the count
    // is read after them.
    Step(3);
    EXPECT_EQ(SentOf(hall, PackCommand::CS_GetVideoReward), 1u);
    // Collecting clears the pending amount, so the same reward is not left over for a later popup.
    EXPECT_EQ(Player::get_item_numForRewardVideo, 0);
}

}  // namespace

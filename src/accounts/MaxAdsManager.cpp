// The ad-mediation wrapper: start, loading with back-off, showing, and the reward claim.
#include "accounts/MaxAdsManager.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "net/LobbyServices.h"
#include "net/NetLobby.h"
#include "services/UPTraceApiHelper.h"
#include "ui/TopUI.h"

#include <algorithm>
#include <cstdio>

namespace bingo {

// Carries ads from SDK start to reward claim. Awake publishes the component through two hooks;
// InitSdk starts the SDK, whose initialised callback connects the ad events and requests the first
// loads. From then on the events drive the work: a closed or undisplayable ad loads the next one,
// a failed load schedules a delayed retry, and a displayed or rewarded video is reported to the
// hall under the placement stored by ShowRewardVideo. Placements, unit ids, the retry counter and
// the grant times are static, so they outlive a component until they are reset here.
void MaxAdsManager::ResetStatics() {
    instanse = nullptr;
    RewardVideoPlaceId.clear();
    InterstitialAdPlaceId.clear();
    retryAttempt = 0;
    GetRewardTimeControlDic.clear();
    LoadUnitSettings();
}

void MaxAdsManager::LoadUnitSettings() {
    adUnitId = BuildSettings::GetString("AdRewardedUnitId").value_or(std::string());
    Interstitial_adUnitId = BuildSettings::GetString("AdInterstitialUnitId").value_or(std::string());
}

float MaxAdsManager::RetryDelay(std::int32_t attempts) {
    // The clamp bounds both the wait and the shift: three failures give 1 << 3 = 8 s, and the
    // sixth and all later ones give 64 s. Callers increment the counter first, so their shortest
    // wait is 2 s.
    const int exponent = std::clamp(attempts, 0, 6);
    return static_cast<float>(1 << exponent);
}

void MaxAdsManager::Awake() {
    if (!instanse) {
        instanse = this;
        // Both hooks look the instance up when they are called instead of capturing this
        // component.
        LobbyServices::InitSdk = [] { instanse.Call([](MaxAdsManager& m) { m.InitSdk(); }); };
        UPTraceApiHelper::rewardedAdReady = [] {
            MaxAdsManager* m = instanse.get();
            return m && m->CheckIsReady_RewardedAd();
        };
    }
    if (adUnitId.empty() && Interstitial_adUnitId.empty()) LoadUnitSettings();
    // The failure handlers schedule these operations by name through Invoke, so the strings here
    // and there must stay identical.
    RegisterOperation("LoadInterstitial", [this] { LoadInterstitial(); });
    RegisterOperation("LoadRewardedAd", [this] { LoadRewardedAd(); });
}

void MaxAdsManager::OnDestroy() {
    // A later component never took the instance or the hooks, so its end must leave them to the
    // first one.
    if (instanse.get() != this) return;
    instanse = nullptr;
    LobbyServices::InitSdk = nullptr;
    UPTraceApiHelper::rewardedAdReady = nullptr;
}

void MaxAdsManager::InitSdk() {
    auto& ads = sdk::SdkServices::AdMediation();
    // InitSdk can run again on a further login, and the flag keeps the initialised callback from
    // being set a second time.
    if (!subscribed_) {
        subscribed_ = true;
        engine::Ref<MaxAdsManager> self(this);
        // The callback may come after the component is gone or on another thread, hence the Ref
        // instead of a raw pointer and the hop to the main thread.
        ads.SetInitializedCallback([self] {
            auto run = [self] { self.Call([](MaxAdsManager& m) { m.OnSdkInitialised(); }); };
            if (engine::MainThread::IsMainThread()) run();
            else engine::MainThread::Post(run);
        });
    }
    // Key and user id are handed over before InitializeSdk. The player id is read at this moment,
    // so it must already be set when the hook is called.
    ads.SetSdkKey(BuildSettings::GetString("AdMediationSdkKey").value_or(std::string()));
    const std::string userId = std::to_string(Player::pid);
    ads.SetUserId(userId);
    ads.InitializeSdk();
    engine::Log::Info("MaxAdsManager InitSdk userId:" + userId);
}

void MaxAdsManager::Connect(sdk::AdEvent event, void (MaxAdsManager::*handler)(const sdk::AdNotification&)) {
    engine::Ref<MaxAdsManager> self(this);
    sdk::SdkServices::AdMediation().Subscribe(event, [self, handler](const sdk::AdNotification& n) {
        // The notification is captured by value because a posted call runs after the SDK's
        // callback has returned, when the reference may no longer be valid.
        auto run = [self, handler, n] { self.Call([&](MaxAdsManager& m) { (m.*handler)(n); }); };
        if (engine::MainThread::IsMainThread()) run();
        else engine::MainThread::Post(run);
    });
}

void MaxAdsManager::OnSdkInitialised() {
    engine::Log::Info("MaxAdsManager: ad-mediation SDK initialised");
    InitSuccess();
    if (!connected_) {
        // Once for the component's life, however many login replies start the SDK again.
        connected_ = true;
        using E = sdk::AdEvent;
        Connect(E::InterstitialLoaded, &MaxAdsManager::OnInterstitialLoadedEvent);
        Connect(E::InterstitialLoadFailed, &MaxAdsManager::OnInterstitialFailedEvent);
        Connect(E::InterstitialDisplayFailed, &MaxAdsManager::InterstitialFailedToDisplayEvent);
        Connect(E::InterstitialHidden, &MaxAdsManager::OnInterstitialDismissedEvent);
        Connect(E::RewardedLoaded, &MaxAdsManager::OnRewardedAdLoadedEvent);
        Connect(E::RewardedLoadFailed, &MaxAdsManager::OnRewardedAdFailedEvent);
        Connect(E::RewardedDisplayFailed, &MaxAdsManager::OnRewardedAdFailedToDisplayEvent);
        Connect(E::RewardedDisplayed, &MaxAdsManager::OnRewardedAdDisplayedEvent);
        Connect(E::RewardedClicked, &MaxAdsManager::OnRewardedAdClickedEvent);
        Connect(E::RewardedHidden, &MaxAdsManager::OnRewardedAdDismissedEvent);
        Connect(E::RewardedReceivedReward, &MaxAdsManager::OnRewardedAdReceivedRewardEvent);
    }
    // The loads come after the handlers are connected, so that even the first result finds a
    // listener. They are requested again on each initialised notification.
    LoadInterstitial();
    LoadRewardedAd();
}

void MaxAdsManager::ShowRewardVideo(const std::string& placeId) {
    // The displayed and reward handlers take the placement from this static, so it has to be set
    // before the ad is shown.
    RewardVideoPlaceId = placeId;
    auto& ads = sdk::SdkServices::AdMediation();
    if (ads.IsRewardedAdReady(adUnitId)) {
        ads.ShowRewardedAd(adUnitId);
    } else if (TopUI* top = TopUI::Instance.get()) {
        top->ShowMessage("Please wait,the video is loading!");
    }
}

void MaxAdsManager::showInterstitialAd(const std::string& placeId) {
    InterstitialAdPlaceId = placeId;
    auto& ads = sdk::SdkServices::AdMediation();
    if (ads.IsInterstitialReady(Interstitial_adUnitId)) {
        ads.ShowInterstitial(Interstitial_adUnitId);
    } else if (TopUI* top = TopUI::Instance.get()) {
        top->ShowMessage("Ad Loading failed");
    }
}

bool MaxAdsManager::CheckIsReady_RewardedAd() { return sdk::SdkServices::AdMediation().IsRewardedAdReady(adUnitId); }

void MaxAdsManager::LoadRewardedAd() { sdk::SdkServices::AdMediation().LoadRewardedAd(adUnitId); }

void MaxAdsManager::LoadInterstitial() { sdk::SdkServices::AdMediation().LoadInterstitial(Interstitial_adUnitId); }

void MaxAdsManager::OnInterstitialLoadedEvent(const sdk::AdNotification& n) {
    engine::Log::Info("115行 OnInterstitialLoadedEvent adUnitId:" + n.adUnitId);
    // The counter is shared, so a loaded interstitial also shortens the rewarded ad's next wait:
    // after three failures in a row, one success brings the next delay back to 2 s.
    retryAttempt = 0;
}

void MaxAdsManager::OnInterstitialFailedEvent(const sdk::AdNotification& n) {
    engine::Log::Error("126行 OnInterstitialFailedEvent adUnitId:" + n.adUnitId + "  errorCode:" +
                       std::to_string(n.errorCode));
    ++retryAttempt;
    // The wait counts failures of both kinds: if a rewarded load has just failed once, this first
    // interstitial failure makes the counter 2 and waits 4 s.
    Invoke("LoadInterstitial", RetryDelay(retryAttempt));
}

// Reloads at once and leaves the counter alone; only failed loads back off.
void MaxAdsManager::InterstitialFailedToDisplayEvent(const sdk::AdNotification&) { LoadInterstitial(); }

void MaxAdsManager::OnInterstitialDismissedEvent(const sdk::AdNotification&) { LoadInterstitial(); }

void MaxAdsManager::OnRewardedAdLoadedEvent(const sdk::AdNotification&) { retryAttempt = 0; }

void MaxAdsManager::OnRewardedAdFailedEvent(const sdk::AdNotification&) {
    ++retryAttempt;
    Invoke("LoadRewardedAd", RetryDelay(retryAttempt));
}

void MaxAdsManager::OnRewardedAdFailedToDisplayEvent(const sdk::AdNotification&) { LoadRewardedAd(); }

void MaxAdsManager::OnRewardedAdDisplayedEvent(const sdk::AdNotification&) {
    // Reported when the video appears, independently of the reward, so it goes out even if no
    // reward is granted afterwards.
    if (NetLobby* hall = NetLobby::Instance.get()) hall->SendShowAdAndReduceTimesMsg(RewardVideoPlaceId);
    else engine::Log::Warning("MaxAdsManager: no hall connection, the shown video is not reported");
}

void MaxAdsManager::OnRewardedAdClickedEvent(const sdk::AdNotification&) {}

void MaxAdsManager::OnRewardedAdDismissedEvent(const sdk::AdNotification&) { LoadRewardedAd(); }

void MaxAdsManager::OnRewardedAdReceivedRewardEvent(const sdk::AdNotification& n) {
    engine::Log::Info("237行 adUnitId:" + n.adUnitId + "  reward:" + n.reward);
    // Monotonic: a wall clock set back cannot open or close the guard.
    const double now = engine::Time::unscaledTime();
    // Each placement has its own entry, so a grant for one never blocks another. The first grant
    // for a placement finds no entry and passes.
    auto it = GetRewardTimeControlDic.find(RewardVideoPlaceId);
    if (it != GetRewardTimeControlDic.end()) {
        const double since = now - it->second;
        // The limit is inclusive: after a grant at 100.0 s, one at 103.0 s is still dropped and
        // one at 103.1 s passes.
        if (since <= kRewardGuardSeconds) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3f", since);
            engine::Log::Info("MaxAdsManager: second grant for " + RewardVideoPlaceId + " after " + buf +
                              " s ignored");
            return;
        }
    }
    // Only accepted grants are stamped, so dropped repeats do not extend the window: of grants at
    // 0, 2 and 4 s, the first and third pass.
    GetRewardTimeControlDic[RewardVideoPlaceId] = now;
    if (NetLobby* hall = NetLobby::Instance.get()) hall->SendGetVideoRewardMsg(RewardVideoPlaceId);
    else engine::Log::Warning("MaxAdsManager: no hall connection, the reward is not claimed");
    // Comes after the guard, so a dropped repeat is not counted in the analytics either.
    sdk::SdkServices::ProductAnalytics().Track("ShowAds_" + RewardVideoPlaceId, nlohmann::ordered_json::object());
}

}  // namespace bingo

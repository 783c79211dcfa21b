// MaxAdsManager: the ad-mediation wrapper. It starts the SDK at every login reply, keeps one rewarded and
// one interstitial ad loaded (reloads after a failure back off 2, 4, ... 64 s on one shared counter),
// reports a displayed rewarded video (275) and claims a granted reward (271) once per grant; a second
// grant for the same placement within 3 s is dropped. The SDK key ("AdMediationSdkKey") is a secret that
// is handed over and never logged; the ad units are the settings "AdRewardedUnitId" and
// "AdInterstitialUnitId". Main thread; SDK notifications from other threads are posted to it.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "services/sdk/SdkServices.h"

#include <cstdint>
#include <map>
#include <string>

namespace bingo {

class MaxAdsManager : public engine::Cloneable<MaxAdsManager> {
public:
    // The first created component; a later one does not replace it.
    static inline engine::Ref<MaxAdsManager> instanse;
    static inline std::string RewardVideoPlaceId;
    static inline std::string InterstitialAdPlaceId;
    static inline std::string adUnitId;
    static inline std::string Interstitial_adUnitId;
    static inline std::int32_t retryAttempt = 0;
    // Placement -> monotonic seconds (unscaled time) of the last claimed reward.
    static inline std::map<std::string, double> GetRewardTimeControlDic;

    static constexpr double kRewardGuardSeconds = 3.0;

    // Subscribes the SDK's initialised notification (once), passes the key, sets the user id to the player
    // id and starts the SDK.
    void InitSdk();
    void InitSuccess() {}
    void ShowRewardVideo(const std::string& placeId);
    void showInterstitialAd(const std::string& placeId);
    bool CheckIsReady_RewardedAd();
    void LoadRewardedAd();
    void LoadInterstitial();

    // The SDK's notifications.
    void OnInterstitialLoadedEvent(const sdk::AdNotification& n);
    void OnInterstitialFailedEvent(const sdk::AdNotification& n);
    void InterstitialFailedToDisplayEvent(const sdk::AdNotification& n);
    void OnInterstitialDismissedEvent(const sdk::AdNotification& n);
    void OnRewardedAdLoadedEvent(const sdk::AdNotification& n);
    void OnRewardedAdFailedEvent(const sdk::AdNotification& n);
    void OnRewardedAdFailedToDisplayEvent(const sdk::AdNotification& n);
    void OnRewardedAdDisplayedEvent(const sdk::AdNotification& n);
    void OnRewardedAdClickedEvent(const sdk::AdNotification& n);
    void OnRewardedAdDismissedEvent(const sdk::AdNotification& n);
    void OnRewardedAdReceivedRewardEvent(const sdk::AdNotification& n);

    // Seconds before the next reload after retryAttempt consecutive failures: 2^min(6, attempts).
    static float RetryDelay(std::int32_t attempts);

    // Statics back to their start values; the ad units read from the build settings.
    static void ResetStatics();
    static void LoadUnitSettings();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnSdkInitialised();
    void Connect(sdk::AdEvent event, void (MaxAdsManager::*handler)(const sdk::AdNotification&));

    bool subscribed_ = false;
    bool connected_ = false;
};
ENGINE_RESET_HOOK(MaxAdsManager);

}  // namespace bingo

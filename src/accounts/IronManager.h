// IronManager: the older ad wrapper. Its SDK calls are empty; it keeps the per-placement cooldown table the
// scripts consult and opens the built-in reward popup "WATCH_MORE". Main thread.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <algorithm>
#include <map>
#include <string>

namespace bingo {

class IronManager : public engine::Cloneable<IronManager> {
public:
    static inline engine::Ref<IronManager> instanse;
    static inline std::string appKey;
    static inline std::string REWARDED_INSTANCE_ID = "0";
    static inline std::string INTERSTITIAL_INSTANCE_ID = "0";
    static inline bool bFristAd = true;
    static inline bool IsRewardReady = false;
    // Placement -> remaining cooldown in seconds.
    static inline std::map<std::string, float> countDownTimeDic;
    static inline std::string RewardVideoPlaceId;
    static inline std::string InterstitialAdPlaceId;

    float countDownTime = 10;
    float CheckAdStateTime = 10;

    // A placement never seen is entered with -1; true when its cooldown is <= 0.
    static bool CheckCountDownTimeAllowShow(const std::string& placeId);
    static void ResetCountDownTime(const std::string& placeId, float time);

    // The click sound, "WATCH_MORE" on the mid canvas's dim layer, the dim layer shown, the opening tween.
    void ShowUIadvertising();

    void ShowRewardVideo(const std::string&) {}
    void showInterstitialAd(const std::string&) {}
    void LoadDemandOnlyRewardedVideo() {}
    void ShowDemandOnlyRewardedVideo() {}
    void LoadInterstitialButtonClicked() {}
    void LoadDemandOnlyInterstitial() {}
    void ShowDemandOnlyInterstitial() {}
    void CheckRewardAdStateWithTimer() {}
    bool CheckIsRewardVideoReady() { return false; }
    bool checkIsInterstitialReady() { return false; }

    // Handlers no SDK calls, for the scripts: the first reports the shown video (275), the others log.
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdReadyEvent();
    void InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId);

    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
};
ENGINE_RESET_HOOK(IronManager);

}  // namespace bingo

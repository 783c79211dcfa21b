// The older ad wrapper: cooldowns and the built-in reward popup.
#include "accounts/IronManager.h"

#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "hall/MidCanvasControl.h"
#include "base/Player.h"
#include "net/LobbyServices.h"
#include "net/NetLobby.h"
#include "startup/Helper.h"
#include "ui/AppAudio.h"

namespace bingo {

// Keeps a cooldown per ad placement and supplies the ad functions that other code calls through
// hooks. The first instance to wake becomes the shared one and fills the hooks in LobbyServices
// and Player; they are emptied when that instance is destroyed. Cooldowns sit in a static table:
// ResetCountDownTime sets the seconds, Update runs them down and CheckCountDownTimeAllowShow reads
// them. The reward popup is a built-in view placed on the dimmed background, and an opened ad is
// reported to the hall.
void IronManager::ResetStatics() {
    instanse = nullptr;
    appKey.clear();
    REWARDED_INSTANCE_ID = "0";
    INTERSTITIAL_INSTANCE_ID = "0";
    bFristAd = true;
    IsRewardReady = false;
    countDownTimeDic.clear();
    RewardVideoPlaceId.clear();
    InterstitialAdPlaceId.clear();
}

void IronManager::Awake() {
    if (instanse) return;
    instanse = this;
    // The hooks look the shared instance up when called instead of capturing this one.
    LobbyServices::ShowUIadvertising = [] { instanse.Call([](IronManager& m) { m.ShowUIadvertising(); }); };
    Player::showRewardVideo = [](const std::string& placeId) {
        instanse.Call([&](IronManager& m) { m.ShowRewardVideo(placeId); });
    };
    Player::resetCountDownTime = [](const std::string& placeId, std::int32_t time) {
        ResetCountDownTime(placeId, static_cast<float>(time));
    };
}

void IronManager::OnDestroy() {
    // A duplicate that never took the hooks must not clear those of the live instance.
    if (instanse.get() != this) return;
    instanse = nullptr;
    LobbyServices::ShowUIadvertising = nullptr;
    Player::showRewardVideo = nullptr;
    Player::resetCountDownTime = nullptr;
}

bool IronManager::CheckCountDownTimeAllowShow(const std::string& placeId) {
    // An unknown placement is entered with -1 and so counts as ready; the check itself adds to the
    // table.
    auto [it, added] = countDownTimeDic.try_emplace(placeId, -1.0f);
    (void)added;
    return it->second <= 0;
}

// A time of 30 with frames of 0.5 seconds blocks the placement for 60 updates.
void IronManager::ResetCountDownTime(const std::string& placeId, float time) { countDownTimeDic[placeId] = time; }

void IronManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (countDownTime > 0) countDownTime = std::max(0.0f, countDownTime - dt);
    CheckAdStateTime -= dt;
    if (CheckAdStateTime <= 0) CheckAdStateTime = 10;
    for (auto& [placeId, left] : countDownTimeDic) {
        // The last step may go below zero, as 0.01 minus 0.016 gives -0.006; that counts as ready
        // and is not reduced further.
        if (left > 0) left -= dt;
    }
}

void IronManager::ShowUIadvertising() {
    if (auto* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1.0f);
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    engine::GameObject* dim = mid ? mid->GetBlackBg() : nullptr;
    if (!dim) {
        engine::Log::Error("IronManager: no mid canvas, the reward popup is not shown");
        return;
    }
    auto view = engine::Resources::Load<engine::ViewTemplate>("WATCH_MORE");
    if (!view) {
        engine::Log::Error("WATCH_MORE: no such built-in view");
        return;
    }
    engine::GameObject* go = engine::Instantiate(view, dim->transform());
    // Switched on only once the view has loaded, so a failed load does not leave the hall dimmed.
    dim->SetActive(true);
    if (go) Helper::UIOpenTweener(go);
}

void IronManager::RewardedVideoAdOpenedEvent() {
    // RewardVideoPlaceId must already name the placement being shown; without a hall nothing is
    // reported.
    if (NetLobby* hall = NetLobby::Instance.get()) hall->SendShowAdAndReduceTimesMsg(RewardVideoPlaceId);
}

void IronManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    engine::Log::Info(std::string("RewardedVideoAvailabilityChangedEvent ") + (available ? "True" : "False"));
}
void IronManager::RewardedVideoAdClosedEvent() { engine::Log::Info("RewardedVideoAdClosedEvent"); }
void IronManager::RewardedVideoAdStartedEvent() { engine::Log::Info("RewardedVideoAdStartedEvent"); }
void IronManager::RewardedVideoAdEndedEvent() { engine::Log::Info("RewardedVideoAdEndedEvent"); }
void IronManager::RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("RewardedVideoAdLoadedDemandOnlyEvent " + instanceId);
}
void IronManager::InterstitialAdReadyEvent() { engine::Log::Info("InterstitialAdReadyEvent"); }
void IronManager::InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId) {
    engine::Log::Info("InterstitialAdReadyDemandOnlyEvent " + instanceId);
}

void IronManager::OnApplicationPause(bool paused) {
    engine::Log::Info(std::string("IronManager OnApplicationPause ") + (paused ? "True" : "False"));
}

}  // namespace bingo

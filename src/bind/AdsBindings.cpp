// Script bindings of the ad wrappers, the reward popup and the deep-link receiver: the statics, the show
// and load requests, the notification handlers, the cooldowns, the collect and the buffered links.
#include "lua/LuaClass.h"

#include "accounts/DynamicLinkManager.h"
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "accounts/UIadvertising2.h"
#include "engine/core/Component.h"

namespace bingo {
namespace {

// The scripts call a handler with the ad unit id (and, for failures, an error code).
template <void (MaxAdsManager::*H)(const sdk::AdNotification&)>
void Handler(MaxAdsManager& m, std::optional<std::string> unit, std::optional<std::int32_t> code) {
    (m.*H)(sdk::AdNotification{unit.value_or(std::string()), code.value_or(0), {}});
}

}  // namespace

// Gives scripts control of both ad wrappers, the reward popup and the link receiver. Requests such
// as show and load go in through methods, and the notification handlers are bound too, so a script
// can drive the same code that reacts to an ad event. State comes out in two ways: a StaticField
// refers to the C++ variable and can be assigned, while a StaticProperty with a getter is
// read-only. A getter that returns a container returns a copy, so editing that table in a script
// leaves the C++ data unchanged.
BINGO_LUA_BINDING(Ads) {
    using engine::Component;
    // The place ids can be assigned, while the ad unit ids, retryAttempt and
    // GetRewardTimeControlDic can only be read. Handlers wrapped in Handler accept missing
    // arguments: an absent unit becomes empty text and an absent code becomes 0.
    // OnRewardedAdFailedEvent with "u1" and 5 receives the notification {"u1", 5, {}}; with no
    // arguments it receives {"", 0, {}}. ShowMediationDebugger goes straight to the mediation
    // service and needs no manager object.
    lua::Class<MaxAdsManager>("MaxAdsManager")
        .Base<Component>()
        .StaticProperty("instanse", [] { return MaxAdsManager::instanse.get(); })
        .StaticField("RewardVideoPlaceId", &MaxAdsManager::RewardVideoPlaceId)
        .StaticField("InterstitialAdPlaceId", &MaxAdsManager::InterstitialAdPlaceId)
        .StaticProperty("adUnitId", [] { return MaxAdsManager::adUnitId; })
        .StaticProperty("Interstitial_adUnitId", [] { return MaxAdsManager::Interstitial_adUnitId; })
        .StaticProperty("retryAttempt", [] { return MaxAdsManager::retryAttempt; })
        .StaticProperty("GetRewardTimeControlDic", [] { return MaxAdsManager::GetRewardTimeControlDic; })
        .Method("InitSdk", &MaxAdsManager::InitSdk)
        .Method("InitSuccess", &MaxAdsManager::InitSuccess)
        .Method("ShowRewardVideo", &MaxAdsManager::ShowRewardVideo)
        .Method("showInterstitialAd", &MaxAdsManager::showInterstitialAd)
        .Method("CheckIsReady_RewardedAd", &MaxAdsManager::CheckIsReady_RewardedAd)
        .Method("LoadRewardedAd", &MaxAdsManager::LoadRewardedAd)
        .Method("LoadInterstitial", &MaxAdsManager::LoadInterstitial)
        .StaticFunction("ShowMediationDebugger", [] { sdk::SdkServices::AdMediation().ShowMediationDebugger(); })
        .Method("OnInterstitialLoadedEvent", &Handler<&MaxAdsManager::OnInterstitialLoadedEvent>)
        .Method("OnInterstitialFailedEvent", &Handler<&MaxAdsManager::OnInterstitialFailedEvent>)
        .Method("InterstitialFailedToDisplayEvent", &Handler<&MaxAdsManager::InterstitialFailedToDisplayEvent>)
        .Method("OnInterstitialDismissedEvent", &Handler<&MaxAdsManager::OnInterstitialDismissedEvent>)
        .Method("OnRewardedAdLoadedEvent", &Handler<&MaxAdsManager::OnRewardedAdLoadedEvent>)
        .Method("OnRewardedAdFailedEvent", &Handler<&MaxAdsManager::OnRewardedAdFailedEvent>)
        .Method("OnRewardedAdFailedToDisplayEvent", &Handler<&MaxAdsManager::OnRewardedAdFailedToDisplayEvent>)
        .Method("OnRewardedAdDisplayedEvent", &Handler<&MaxAdsManager::OnRewardedAdDisplayedEvent>)
        .Method("OnRewardedAdClickedEvent", &Handler<&MaxAdsManager::OnRewardedAdClickedEvent>)
        .Method("OnRewardedAdDismissedEvent", &Handler<&MaxAdsManager::OnRewardedAdDismissedEvent>)
        .Method("OnRewardedAdReceivedRewardEvent", [](MaxAdsManager& m, std::optional<std::string> unit,
                                                      std::optional<std::string> reward) {
            // This handler cannot share the Handler template, because its second script argument
            // is the reward text rather than an error code. The code is fixed at 0 and the text
            // goes into the third member, so "u1" and "coin" become {"u1", 0, "coin"}; a missing
            // reward becomes empty text.
            m.OnRewardedAdReceivedRewardEvent({unit.value_or(std::string()), 0, reward.value_or(std::string())});
        });

    // Unlike the handlers of MaxAdsManager, these event handlers are bound directly, so their own
    // C++ parameter lists decide what a script passes. countDownTimeDic is returned by value: a
    // script that edits the table changes its copy only, and a cooldown has to be set through
    // ResetCountDownTime. The static countDownTimeDic and the per-object countDownTime field are
    // separate members, so writing one does not write the other.
    lua::Class<IronManager>("IronManager")
        .Base<Component>()
        .StaticProperty("instanse", [] { return IronManager::instanse.get(); })
        .StaticField("appKey", &IronManager::appKey)
        .StaticField("REWARDED_INSTANCE_ID", &IronManager::REWARDED_INSTANCE_ID)
        .StaticField("INTERSTITIAL_INSTANCE_ID", &IronManager::INTERSTITIAL_INSTANCE_ID)
        .StaticField("bFristAd", &IronManager::bFristAd)
        .StaticField("IsRewardReady", &IronManager::IsRewardReady)
        .StaticProperty("countDownTimeDic", [] { return IronManager::countDownTimeDic; })
        .StaticField("RewardVideoPlaceId", &IronManager::RewardVideoPlaceId)
        .StaticField("InterstitialAdPlaceId", &IronManager::InterstitialAdPlaceId)
        .Field("countDownTime", &IronManager::countDownTime)
        .Field("CheckAdStateTime", &IronManager::CheckAdStateTime)
        .Method("CheckCountDownTimeAllowShow",
                [](IronManager&, const std::string& placeId) { return IronManager::CheckCountDownTimeAllowShow(placeId); })
        .Method("ResetCountDownTime", [](IronManager&, const std::string& placeId, float time) {
            // A static call in method form: the object is ignored, so the place id alone says
            // which cooldown is meant. The time is forwarded as given, with no limit applied here.
            IronManager::ResetCountDownTime(placeId, time);
        })
        .Method("ShowUIadvertising", &IronManager::ShowUIadvertising)
        .Method("ShowRewardVideo", &IronManager::ShowRewardVideo)
        .Method("showInterstitialAd", &IronManager::showInterstitialAd)
        .Method("LoadDemandOnlyRewardedVideo", &IronManager::LoadDemandOnlyRewardedVideo)
        .Method("ShowDemandOnlyRewardedVideo", &IronManager::ShowDemandOnlyRewardedVideo)
        .Method("LoadInterstitialButtonClicked", &IronManager::LoadInterstitialButtonClicked)
        .Method("LoadDemandOnlyInterstitial", &IronManager::LoadDemandOnlyInterstitial)
        .Method("ShowDemandOnlyInterstitial", &IronManager::ShowDemandOnlyInterstitial)
        .Method("CheckRewardAdStateWithTimer", &IronManager::CheckRewardAdStateWithTimer)
        .Method("CheckIsRewardVideoReady", &IronManager::CheckIsRewardVideoReady)
        .Method("checkIsInterstitialReady", &IronManager::checkIsInterstitialReady)
        .Method("RewardedVideoAdOpenedEvent", &IronManager::RewardedVideoAdOpenedEvent)
        .Method("RewardedVideoAvailabilityChangedEvent", &IronManager::RewardedVideoAvailabilityChangedEvent)
        .Method("RewardedVideoAdClosedEvent", &IronManager::RewardedVideoAdClosedEvent)
        .Method("RewardedVideoAdStartedEvent", &IronManager::RewardedVideoAdStartedEvent)
        .Method("RewardedVideoAdEndedEvent", &IronManager::RewardedVideoAdEndedEvent)
        .Method("RewardedVideoAdLoadedDemandOnlyEvent", &IronManager::RewardedVideoAdLoadedDemandOnlyEvent)
        .Method("InterstitialAdReadyEvent", &IronManager::InterstitialAdReadyEvent)
        .Method("InterstitialAdReadyDemandOnlyEvent", &IronManager::InterstitialAdReadyDemandOnlyEvent);

    // Both objects are exposed through getters that return the raw pointer of the held handle.
    // Scripts can work on the background and the button but cannot swap them for others.
    lua::Class<UIadvertising2>("UIadvertising2")
        .Base<Component>()
        .Property("GrayBg", [](const UIadvertising2& p) { return p.GrayBg.get(); })
        .Property("CollectBtn", [](const UIadvertising2& p) { return p.CollectBtn.get(); })
        .Method("CollectBtnClick", &UIadvertising2::CollectBtnClick);

    // DynamicLinkArr is read as a copy, so removing a link from the script's table does not remove
    // it from the C++ list. HasDynamicLinkArrAllSendOver is the one static here that scripts can
    // write, and setting it does not alter the list.
    lua::Class<DynamicLinkManager>("DynamicLinkManager")
        .Base<Component>()
        .StaticProperty("Instance", [] { return DynamicLinkManager::Instance.get(); })
        .StaticProperty("DynamicLinkArr", [] { return DynamicLinkManager::DynamicLinkArr; })
        .StaticField("HasDynamicLinkArrAllSendOver", &DynamicLinkManager::HasDynamicLinkArrAllSendOver)
        .Property("TestText", [](const DynamicLinkManager& m) { return m.TestText.get(); })
        .Method("GetOneLink", &DynamicLinkManager::GetOneLink);
}

}  // namespace bingo

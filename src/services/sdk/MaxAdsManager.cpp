// The ad-mediation start.
#include "services/sdk/MaxAdsManager.h"

#include "engine/core/Log.h"
#include "base/BuildSettings.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"

#include <string>

namespace bingo {

// Makes the first awake component the shared instance and starts ad mediation in order: callback,
// key, user id, initialisation.
void MaxAdsManager::Awake() {
    if (!instanse) instanse = this;
}

void MaxAdsManager::OnDestroy() {
    // A second component being destroyed must not clear the first one's registration.
    if (instanse.get() == this) instanse = nullptr;
}

void MaxAdsManager::InitSdk() {
    auto& ads = sdk::SdkServices::AdMediation();
    // Repeated calls register the callback once.
    if (!subscribed_) {
        subscribed_ = true;
        // The callback may fire after this component is gone, so it captures a Ref, not a raw
        // pointer.
        engine::Ref<MaxAdsManager> self(this);
        ads.SetInitializedCallback([self] {
            engine::Log::Info("MaxAdsManager: ad-mediation SDK initialised");
            self.Call([](MaxAdsManager& m) { m.InitSuccess(); });
        });
    }
    ads.SetSdkKey(BuildSettings::GetString("AdMediationSdkKey").value_or(std::string()));
    const std::string userId = std::to_string(Player::pid);
    ads.SetUserId(userId);
    ads.InitializeSdk();
    engine::Log::Info("MaxAdsManager InitSdk userId:" + userId);
}

}  // namespace bingo

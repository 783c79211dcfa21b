// MaxAdsManager: the ad-mediation wrapper; here its start, which every login reply asks for. The SDK key
// is the build setting "AdMediationSdkKey", a secret that is handed over and never logged.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bingo {

class MaxAdsManager : public engine::Component {
public:
    // The first created component; a later one does not replace it.
    static inline engine::Ref<MaxAdsManager> instanse;

    // Subscribes the SDK's initialised notification (once), passes the key, sets the user id to the player
    // id and starts the SDK. Main thread.
    void InitSdk();
    void InitSuccess() {}

    static void ResetStatics() { instanse = nullptr; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};
ENGINE_RESET_HOOK(MaxAdsManager);

}  // namespace bingo

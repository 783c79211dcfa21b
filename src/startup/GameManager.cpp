// The application object's own statics back to their start values.
#include "startup/GameManager.h"

namespace bingo {

void GameManager::ResetStatics() {
    Instance = nullptr;
    lastRefreshPassTime_ = 0;
    eventTrackingReady_ = false;
    for (auto& slot : ProgressViewSlots()) {
        slot.instanceExists = nullptr;
        slot.created = nullptr;
        slot.loggedMissing = false;
    }
}

}  // namespace bingo

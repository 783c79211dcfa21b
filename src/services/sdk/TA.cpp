// The product-analytics driver: automatic events at first activation, and the login.
#include "services/sdk/TA.h"

#include "engine/assets/ComponentTypes.h"
#include "services/sdk/SdkServices.h"

namespace bingo {
namespace {

[[maybe_unused]] const bool kTAType = engine::ComponentTypes::Define<TA>("TA", nullptr);

}  // namespace

static_assert(TA::kAutoTrackFlags == (sdk::ProductAnalyticsSdk::kAutoTrackStart | sdk::ProductAnalyticsSdk::kAutoTrackEnd |
                                      sdk::ProductAnalyticsSdk::kAutoTrackInstall));

void TA::Awake() { sdk::SdkServices::ProductAnalytics().EnableAutoTrack(kAutoTrackFlags); }

void TA::Login(const std::string& accountId) { sdk::SdkServices::ProductAnalytics().Login(accountId); }

}  // namespace bingo

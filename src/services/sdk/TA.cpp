// The product-analytics login.
#include "services/sdk/TA.h"

#include "services/sdk/SdkServices.h"

namespace bingo {

void TA::Login(const std::string& accountId) { sdk::SdkServices::ProductAnalytics().Login(accountId); }

}  // namespace bingo

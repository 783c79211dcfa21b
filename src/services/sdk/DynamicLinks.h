// The deep-link service's link builder: a long deep link from the link, the service's link domain and the
// iOS, Android and campaign parameters. The recording stand-in records each build and answers the long
// link in the service's query form. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <memory>
#include <string>

namespace bingo::sdk {

struct DynamicLinkComponents {
    std::string link;             // the deep link itself
    std::string domainUriPrefix;  // the link domain of the game's deep-link service
    std::string iosBundleId, iosAppStoreId;
    std::string androidPackageName, androidFallbackUrl;  // fallback empty: none
    // Campaign fields; empty ones are left out.
    std::string utmSource, utmMedium, utmCampaign, utmTerm, utmContent;
};

class DynamicLinkSdk {
public:
    virtual ~DynamicLinkSdk() = default;
    virtual std::string LongDynamicLink(const DynamicLinkComponents& components) = 0;
};

class RecordingDynamicLinks : public DynamicLinkSdk {
public:
    // domainUriPrefix + "/?link=" + the link, then "apn", "afl", "ibi", "isi" and the campaign fields,
    // each value percent-encoded.
    std::string LongDynamicLink(const DynamicLinkComponents& components) override;
};

class DynamicLinks {
public:
    static DynamicLinkSdk& Builder();
    static void Install(std::shared_ptr<DynamicLinkSdk> s);
    static void ResetStatics();  // the recording builder again
};
ENGINE_RESET_HOOK(DynamicLinks);

// Percent-encoding of a query value: letters, digits and "-._~" stay, every other byte is %XX.
std::string EncodeQueryValue(const std::string& text);

}  // namespace bingo::sdk

// The deep-link builder and its recording stand-in.
#include "services/sdk/DynamicLinks.h"

#include "services/sdk/SdkRecorder.h"

namespace bingo::sdk {

namespace {
// Holds the one installed link builder and supplies a default that records each request and then
// assembles the long link as text. The holder is created on first use; Install skips null and
// ResetStatics puts in a new recording builder, so Builder can dereference it unchecked. The
// recording builder passes the link and each further value through EncodeQueryValue, so an & or =
// inside them can't be taken for a separator of the outer query.
std::shared_ptr<DynamicLinkSdk>& Installed() {
    static std::shared_ptr<DynamicLinkSdk> builder = std::make_shared<RecordingDynamicLinks>();
    return builder;
}
}  // namespace

std::string EncodeQueryValue(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: where char is signed, a byte above 127 would be negative and
    // index before the hex table.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: a space (0x20) becomes %20, and the two UTF-8 bytes C3 A9
            // become %C3%A9.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string RecordingDynamicLinks::LongDynamicLink(const DynamicLinkComponents& c) {
    SdkRecorder::Record({"DynamicLinks", "LongDynamicLink",
                         {{"link", c.link},
                          {"domainUriPrefix", c.domainUriPrefix},
                          {"iosBundleId", c.iosBundleId},
                          {"iosAppStoreId", c.iosAppStoreId},
                          {"androidPackageName", c.androidPackageName},
                          {"androidFallbackUrl", c.androidFallbackUrl},
                          {"utmSource", c.utmSource},
                          {"utmMedium", c.utmMedium},
                          {"utmCampaign", c.utmCampaign},
                          {"utmTerm", c.utmTerm},
                          {"utmContent", c.utmContent}}});
    // The prefix goes in unencoded. The link is written even when empty, so what follows can start
    // with &.
    std::string out = c.domainUriPrefix + "/?link=" + EncodeQueryValue(c.link);
    auto add = [&out](const char* key, const std::string& value) {
        if (!value.empty()) out += std::string("&") + key + "=" + EncodeQueryValue(value);
    };
    add("apn", c.androidPackageName);
    add("afl", c.androidFallbackUrl);
    add("ibi", c.iosBundleId);
    add("isi", c.iosAppStoreId);
    add("utm_source", c.utmSource);
    add("utm_medium", c.utmMedium);
    add("utm_campaign", c.utmCampaign);
    add("utm_term", c.utmTerm);
    add("utm_content", c.utmContent);
    return out;
}

DynamicLinkSdk& DynamicLinks::Builder() { return *Installed(); }
void DynamicLinks::Install(std::shared_ptr<DynamicLinkSdk> s) {
    if (s) Installed() = std::move(s);
}
void DynamicLinks::ResetStatics() { Installed() = std::make_shared<RecordingDynamicLinks>(); }

}  // namespace bingo::sdk

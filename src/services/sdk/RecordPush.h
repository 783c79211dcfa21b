// RecordPush: the attribution recorder. Every event goes to the first attribution service by name; events
// that have an event token also go to the second service as a tokenised event. Main thread only.
#pragma once

#include "services/sdk/SdkServices.h"

#include <map>
#include <string>

namespace bingo {

class RecordPush {
public:
    // Event name -> event token of the second service, filled on first use from the build settings
    // "AttributionEventToken_" + event name; names without a setting have no token.
    static const std::map<std::string, std::string>& Adjust_EventName_EventToken_Dic();

    static void SF_Custom(const std::string& evenName);
    static void SF_Custom(const std::string& evenName, const sdk::TextMap& eventValues);
    // The login event "af_login" without values.
    static void SF_Login();

    static void ResetStatics();  // the token map is read again on next use
};

}  // namespace bingo

// The reconnect events of the analytics catalogue.
#include "services/sdk/UPTraceApiHelper.h"

#include "engine/core/Log.h"
#include "net/Player.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"
#include "services/sdk/RecordPush.h"
#include "services/sdk/SdkServices.h"

#include <string>

namespace bingo {
namespace {

// Builds one payload from the current player and game ids and sends it under the given code to
// three receivers. Both public events pass through here and differ in nothing but code and log
// line. The ids are read at the call, so an event carries the values of that moment.
void SendUMG(const std::string& code, const std::string& logLine) {
    const std::string u = std::to_string(Player::pid);
    const std::string g = std::to_string(Player::gameId);
    sdk::SdkServices::EventTracking().Track(code, {{"U", u}, {"M", "0"}, {"G", g}});
    engine::Log::Info(logLine);
    RecordPush::SF_Custom(code, {{"U", u}, {"M", "0"}, {"G", g}});
    FirebaseAnalyticsLogEvent::LogEvent(code, sdk::NamedTexts{{"U", u}, {"M", "0"}, {"G", g}});
}

}  // namespace

void UPTraceApiHelper::ReconnectSuccess() { SendUMG("T0REC", "705行 上报 T0REC"); }

void UPTraceApiHelper::ReconnectViewShow() { SendUMG("T0OFF", "682行 上报 T0OFF"); }

}  // namespace bingo

// RecordPush: the attribution recorder. Every event goes to the first attribution service by name with its
// values; events that have an event token also go to the second service as a tokenised event with the
// values as callback parameters. The gameplay operations also log their event to the app-analytics service
// (FirebaseAnalyticsLogEvent). Main thread only; nothing is checked or retried.
#pragma once

#include "engine/core/Engine.h"

#include "services/sdk/SdkServices.h"

#include <cstdint>
#include <map>
#include <string>

namespace bingo {

class RecordPush {
public:
    // Event name -> event token of the second service, filled on first use from the build settings
    // "AttributionEventToken_" + event name; names without a setting have no token.
    static const std::map<std::string, std::string>& Adjust_EventName_EventToken_Dic();

    static void SF_Custom(const std::string& evenName);
    // The values go out in the order given, to the first service and as the callback parameters.
    static void SF_Custom(const std::string& evenName, const sdk::NamedTexts& eventValues);
    // The login event "af_login" without values.
    static void SF_Login();
    // First service only: "af_showVersion_" + its version, with "time" = the local date and time.
    static void SF_ShowVersion();
    // The app-analytics event without parameters.
    static void FirebaseAnalytics_Custom(const std::string& evenName);

    static void ClickGame_MAIN_1(std::int32_t gameId);                          // "T07" {themeid}
    static void ChooseCard_MAIN_2(std::int32_t gameId, std::int32_t cardNum);   // "T08" {T, N}
    static void ChooseCard_MAIN_3();                                            // "T09" {T, N} of Player
    static void OverGame_MAIN_4(const std::string& state, std::int32_t bingoNum, std::int32_t seconds);  // "T10"
    static void InShopViewTime(std::int32_t time);                              // "T0C6" {T = min(time, 200)}
    static void SendGiftWithId(const std::string& giftId);                      // "T0N" {type}
    static void EnterHall();                                                    // "T0F" {K, L, V, U}
    static void ReachTheProtectionLevel();                                      // "T0Q_E"
    static void ReachRechargeLevel();                                           // "T0Q_P"

    static void ResetStatics();  // the token map is read again on next use
};
ENGINE_RESET_HOOK(RecordPush);

}  // namespace bingo

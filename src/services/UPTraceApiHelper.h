// UPTraceApiHelper: the analytics event catalogue. One operation per event builds its payloads from Player
// and its arguments and hands them, in this order, to the event-tracking SDK (always), the attribution
// recorder RecordPush and the app-analytics forwarder FirebaseAnalyticsLogEvent (where the event has
// them). A sink that is not ready drops its part; nothing is queued or retried. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bingo {

class UPTraceApiHelper {
public:
    static void GameStart(const std::string& Multiple_ratio);  // "T08"
    static void GameEnd(std::int32_t gameTotalTime, std::int32_t getTicketNum, std::int32_t endState,
                        std::int32_t totalBingoNum, std::int32_t isFirstPlay, std::int32_t isUseItem,
                        const std::string& Multiple_ratio);  // "T09"
    static void Guide(const std::string& guideIndex);        // "T0A"
    static void GuideFinish();                               // "T0A_F", the player id as a single value
    static void TicketChange(const std::string& eventName, const std::string& changeNum,
                             const std::string& add_or_reduce);
    // itemId and changeNum must be 32-bit decimal integers: otherwise std::invalid_argument (or
    // std::out_of_range) reaches the caller and nothing is sent.
    static void ItemChange(const std::string& eventName, const std::string& itemId, const std::string& changeNum,
                           const std::string& add_or_reduce);
    static void CardChange(const std::string& eventName, const std::string& cardId, const std::string& changeNum,
                           const std::string& currentNumStr, const std::string& add_or_reduce);
    static void UserLevelUp(const std::string& newLevel);
    static void UserTicketNotEnough();
    static void ClickHallIcon(const std::string& iconId);  // "T06"
    static void AdsBtnShow(const std::string& placeId);    // "T0R"
    static void ClickAdsBtn(const std::string& placeId);   // "T0O"
    static void ReconnectViewShow();                       // "T0OFF"
    static void ReconnectSuccess();                        // "T0REC"
    static void T0F(std::int32_t TotalGameRound, std::int32_t GetRankItemNum, std::int32_t TotalBingoNum);
    static void NoParameterUpload(const std::string& key);  // key-only event-tracking event
    static void HotUpdate_Start(const std::string& fileCount);
    static void HotUpdate_Over();
    static void HotUpdate_Error(const std::string& sign, const std::string& fileName, const std::string& error);

    // Whether the ad manager has a rewarded ad loaded, for the "R" of the ad events; the ad manager
    // installs it. Unset (no ad manager): "0".
    static inline std::function<bool()> rewardedAdReady;

    // The count of an item after a change as ItemChange reports it: count + change when add_or_reduce
    // is exactly "0", else count - change but not below 0. Throws like ItemChange.
    static std::int32_t CountAfterChange(const std::string& itemId, const std::string& changeNum,
                                         const std::string& add_or_reduce);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(UPTraceApiHelper);

}  // namespace bingo

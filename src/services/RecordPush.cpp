// The attribution recorder's ordered sender, version event and gameplay operations. The token map and the
// generic senders SF_Custom and SF_Login are defined with the login's stand-ins in sdk/RecordPush.cpp.
#include "services/RecordPush.h"

#include "net/Player.h"
#include "services/GeneralDateTime.h"
#include "services/UPTraceApiHelper.h"
#include "services/sdk/AnalyticsSinks.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"

#include <algorithm>

namespace bingo {
namespace {

std::string Num(std::int64_t value) { return std::to_string(value); }

// Attribution first, then the same values as app-analytics parameters.
void SendBoth(const std::string& name, const sdk::NamedTexts& values) {
    RecordPush::SF_CustomInOrder(name, values);
    FirebaseAnalyticsLogEvent::LogEvent(name, values);
}

}  // namespace

void RecordPush::SF_CustomInOrder(const std::string& evenName, const sdk::NamedTexts& eventValues) {
    sdk::AnalyticsSinks::Attribution().TrackEvent(evenName, eventValues);
    const auto& tokens = Adjust_EventName_EventToken_Dic();
    const auto it = tokens.find(evenName);
    if (it == tokens.end()) return;
    sdk::AnalyticsSinks::TokenAttribution().TrackEvent(it->second, eventValues);
}

void RecordPush::SF_ShowVersion() {
    sdk::AnalyticsSinks::Attribution().TrackEvent(
        "af_showVersion_" + sdk::AnalyticsSinks::Attribution().SdkVersion(),
        {{"time", GeneralDateTimeText(engine::WallClock::Now())}});
}

void RecordPush::FirebaseAnalytics_Custom(const std::string& evenName) { FirebaseAnalyticsLogEvent::LogEvent(evenName); }

void RecordPush::ClickGame_MAIN_1(std::int32_t gameId) { SendBoth("T07", {{"themeid", Num(gameId)}}); }

void RecordPush::ChooseCard_MAIN_2(std::int32_t gameId, std::int32_t cardNum) {
    SendBoth("T08", {{"T", Num(gameId)}, {"N", Num(cardNum)}});
}

void RecordPush::ChooseCard_MAIN_3() {
    SendBoth("T09", {{"T", Num(Player::gameId)}, {"N", Num(Player::userChooseCardNum)}});
}

void RecordPush::OverGame_MAIN_4(const std::string& state, std::int32_t bingoNum, std::int32_t seconds) {
    SendBoth("T10", {{"T", Num(Player::gameId)},
                     {"N", Num(Player::userChooseCardNum)},
                     {"S", state},
                     {"B", Num(bingoNum)},
                     {"D", Num(seconds)}});
}

void RecordPush::InShopViewTime(std::int32_t time) { SendBoth("T0C6", {{"T", Num(std::min(time, 200))}}); }

void RecordPush::SendGiftWithId(const std::string& giftId) {
    SendBoth("T0N", {{"type", giftId == "4001" ? "0" : "1"}});
}

void RecordPush::EnterHall() {
    SendBoth("T0F", {{"K", Num(Player::ticket)},
                     {"L", Num(Player::level)},
                     {"V", Num(Player::vipLevel)},
                     {"U", Num(Player::pid)}});
}

void RecordPush::ReachTheProtectionLevel() {
    SF_CustomInOrder("T0Q_E", {});
    UPTraceApiHelper::NoParameterUpload("T0Q_E");
    FirebaseAnalyticsLogEvent::LogEvent("T0Q_E");
}

void RecordPush::ReachRechargeLevel() {
    SF_CustomInOrder("T0Q_P", {});
    UPTraceApiHelper::NoParameterUpload("T0Q_P");
    FirebaseAnalyticsLogEvent::LogEvent("T0Q_P");
}

}  // namespace bingo

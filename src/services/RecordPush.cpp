// The attribution recorder: the event-token map, the generic senders, the version event and the gameplay
// operations.
#include "services/RecordPush.h"

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "services/GeneralDateTime.h"
#include "services/UPTraceApiHelper.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"

#include <algorithm>
#include <optional>

namespace bingo {
namespace {

// Passes named events to the attribution services and app analytics. SF_Custom sends to the first
// service, then looks the name up in a token map to decide whether the second gets it too. That
// map is filled from the names listed here on the first lookup and kept until ResetStatics. The
// gameplay operations collect their values, partly from Player at the moment of the call, and send
// them through SendBoth or the same calls written out. A name absent from this list gets no token,
// even if a build setting exists for it.
constexpr const char* kTokenedEvents[] = {
    "T01",   "T02",   "T03",   "T04",   "T05",   "T06",   "T07",   "T08",   "T09",  "T0A",   "T0A_F", "T0B",
    "T0C3",  "T0C4",  "T0C5",  "T0C6",  "T0F",   "T0G",   "T0H",   "T0L",   "T0M",  "T0N",   "T0O",   "T0OFF",
    "T0P",   "T0Q",   "T0Q1",  "T0Q10", "T0Q11", "T0Q12", "T0Q13", "T0Q14", "T0Q2", "T0Q3",  "T0Q4",  "T0Q5",
    "T0Q6",  "T0Q7",  "T0Q8",  "T0Q9",  "T0Q_E", "T0Q_P", "T0R",   "T0REC", "T0S",  "T10",   "af_login",
};

// The optional separates a map not yet read from one read and found empty, so a build without
// tokens does not search its settings again on each event.
std::optional<std::map<std::string, std::string>>& TokenMap() {
    static std::optional<std::map<std::string, std::string>> map;
    return map;
}

std::string Num(std::int64_t value) { return std::to_string(value); }

// Attribution first, then the same values as app-analytics parameters.
void SendBoth(const std::string& name, const sdk::NamedTexts& values) {
    RecordPush::SF_Custom(name, values);
    FirebaseAnalyticsLogEvent::LogEvent(name, values);
}

}  // namespace

// The returned reference points into the stored map and dies with ResetStatics, so callers should
// not keep it.
const std::map<std::string, std::string>& RecordPush::Adjust_EventName_EventToken_Dic() {
    auto& map = TokenMap();
    if (!map) {
        map.emplace();
        for (const char* name : kTokenedEvents) {
            auto token = BuildSettings::GetString(std::string("AttributionEventToken_") + name);
            // A missing or empty setting adds no entry, so the lookup in SF_Custom fails and the
            // second service is skipped. For T07 the setting read is AttributionEventToken_T07.
            if (token && !token->empty()) map->emplace(name, *token);
        }
    }
    return *map;
}

void RecordPush::SF_Custom(const std::string& evenName) { SF_Custom(evenName, {}); }

void RecordPush::SF_Custom(const std::string& evenName, const sdk::NamedTexts& eventValues) {
    sdk::SdkServices::Attribution().TrackEvent(evenName, eventValues);
    const auto& tokens = Adjust_EventName_EventToken_Dic();
    const auto it = tokens.find(evenName);
    if (it == tokens.end()) return;
    sdk::SdkServices::TokenAttribution().TrackEvent(it->second, eventValues);
}

void RecordPush::SF_Login() { SF_Custom("af_login"); }

void RecordPush::ResetStatics() { TokenMap().reset(); }


// The call goes straight to the first service because the name varies with the SDK version and
// could not match a listed token name.
void RecordPush::SF_ShowVersion() {
    sdk::SdkServices::Attribution().TrackEvent(
        "af_showVersion_" + sdk::SdkServices::Attribution().SdkVersion(),
        {{"time", GeneralDateTimeText(engine::WallClock::Now())}});
}

void RecordPush::FirebaseAnalytics_Custom(const std::string& evenName) { FirebaseAnalyticsLogEvent::LogEvent(evenName); }

void RecordPush::ClickGame_MAIN_1(std::int32_t gameId) { SendBoth("T07", {{"themeid", Num(gameId)}}); }

void RecordPush::ChooseCard_MAIN_2(std::int32_t gameId, std::int32_t cardNum) {
    SendBoth("T08", {{"T", Num(gameId)}, {"N", Num(cardNum)}});
}

// The values come from Player, so the game and card count must be stored there before this is
// called.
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

// Times are capped from above: 350 is sent as 200 and 45 as 45.
void RecordPush::InShopViewTime(std::int32_t time) { SendBoth("T0C6", {{"T", Num(std::min(time, 200))}}); }

void RecordPush::SendGiftWithId(const std::string& giftId) {
    // The comparison is on text, so exactly 4001 gives type 0 and any other id gives 1.
    SendBoth("T0N", {{"type", giftId == "4001" ? "0" : "1"}});
}

void RecordPush::EnterHall() {
    SendBoth("T0F", {{"K", Num(Player::ticket)},
                     {"L", Num(Player::level)},
                     {"V", Num(Player::vipLevel)},
                     {"U", Num(Player::pid)}});
}

// This event also goes to event tracking, between the two sends that SendBoth would make, so the
// calls are written out.
void RecordPush::ReachTheProtectionLevel() {
    SF_Custom("T0Q_E");
    UPTraceApiHelper::NoParameterUpload("T0Q_E");
    FirebaseAnalyticsLogEvent::LogEvent("T0Q_E");
}

void RecordPush::ReachRechargeLevel() {
    SF_Custom("T0Q_P");
    UPTraceApiHelper::NoParameterUpload("T0Q_P");
    FirebaseAnalyticsLogEvent::LogEvent("T0Q_P");
}

}  // namespace bingo

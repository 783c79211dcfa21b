// The analytics event catalogue: payloads per event and sink, in the order the sinks receive them.
#include "services/UPTraceApiHelper.h"

#include "engine/core/Log.h"
#include "base/Player.h"
#include "services/RecordPush.h"
#include "services/sdk/SdkServices.h"
#include "services/sdk/FirebaseAnalyticsLogEvent.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace bingo {
namespace {

using sdk::NamedTexts;

// Builds the payloads of the analytics events as ordered pairs of name and text and hands them to
// the services. Most events leave through Track for event tracking, and some also through
// AttributionAndAppAnalytics. Player is read at the moment of the call, so whether a caller
// reports before or after changing Player decides what the event says. Codes belong to a service,
// not to an occurrence: a ticket change is T0G for event tracking but T0Q for the other two.
// ResetStatics clears the one piece of state held here, the rewarded-ad hook.
std::string Num(std::int64_t value) { return std::to_string(value); }
std::string U() { return Num(Player::pid); }
std::string G() { return Num(Player::gameId); }
std::string Cards() { return Num(Player::userChooseCardNum); }

void Track(const std::string& code, const NamedTexts& properties) {
    sdk::SdkServices::EventTracking().Track(code, properties);
}

// Attribution recorder, then the app-analytics service with the same entries as parameters.
void AttributionAndAppAnalytics(const std::string& code, const NamedTexts& values) {
    RecordPush::SF_Custom(code, values);
    FirebaseAnalyticsLogEvent::LogEvent(code, values);
}

// A 32-bit decimal integer with optional surrounding white space and sign; anything else throws.
std::int32_t ParseInt32(const std::string& text, const char* what) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
    // The text +7 with blanks around it gives 7.
    if (begin < end && text[begin] == '+') ++begin;
    std::int32_t value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Overflow is tested first so that it gets its own exception type: 2147483648, one past the
    // largest value, throws out_of_range and not invalid_argument.
    if (ec == std::errc::result_out_of_range) {
        throw std::out_of_range(std::string(what) + " is out of the 32-bit range: " + text);
    }
    // For 12x the conversion succeeds with 12 but stops at the x, which the ptr test catches.
    // Empty or blank text arrives here with first equal to last.
    if (ec != std::errc() || ptr != last || first == last) {
        throw std::invalid_argument(std::string(what) + " is not an integer: " + text);
    }
    return value;
}

NamedTexts AdsPayload(const std::string& placeId) {
    // The hook is optional, and while none is set R is reported as 0. It is called anew for each
    // payload, so R reflects the moment of the event.
    const bool ready = UPTraceApiHelper::rewardedAdReady && UPTraceApiHelper::rewardedAdReady();
    return {{"U", U()}, {"I", placeId}, {"R", ready ? "1" : "0"}, {"E", "1"}, {"S", "1"}};
}

// The reconnect events: event tracking, the log line, then attribution and app analytics, all {U, M = 0, G}.
void SendUMG(const std::string& code, const std::string& logLine) {
    // One payload is built and shared, so all the services receive identical values.
    const NamedTexts payload{{"U", U()}, {"M", "0"}, {"G", G()}};
    Track(code, payload);
    engine::Log::Info(logLine);
    AttributionAndAppAnalytics(code, payload);
}

}  // namespace

void UPTraceApiHelper::ReconnectSuccess() { SendUMG("T0REC", "705行 上报 T0REC"); }

void UPTraceApiHelper::ReconnectViewShow() { SendUMG("T0OFF", "682行 上报 T0OFF"); }

void UPTraceApiHelper::GameStart(const std::string& Multiple_ratio) {
    // RecordPush sends a T08 of its own with the keys T and N, so the two must not be taken for
    // the same payload.
    Track("T08", {{"U", U()},
                  {"L", Num(Player::level)},
                  {"M", "0"},
                  {"G", G()},
                  {"A", Cards()},
                  {"MP", Multiple_ratio}});
}

void UPTraceApiHelper::GameEnd(std::int32_t gameTotalTime, std::int32_t getTicketNum, std::int32_t endState,
                               std::int32_t totalBingoNum, std::int32_t isFirstPlay, std::int32_t isUseItem,
                               const std::string& Multiple_ratio) {
    // Cards, game and level come from Player while the results come from the arguments, so this
    // has to run before Player is changed for a next game.
    Track("T09", {{"U", U()},
                  {"M", "0"},
                  {"G", G()},
                  {"A", Cards()},
                  {"D", Num(gameTotalTime)},
                  {"L", Num(Player::level)},
                  {"R", Num(getTicketNum)},
                  {"P", Num(endState)},
                  {"S", Num(totalBingoNum)},
                  {"F", Num(isFirstPlay)},
                  {"I", Num(isUseItem)},
                  {"MP", Multiple_ratio}});
}

void UPTraceApiHelper::Guide(const std::string& guideIndex) {
    Track("T0A", {{"U", U()}, {"I", guideIndex}});
    // These services get the step as itemid and no user id, unlike the event-tracking payload
    // above.
    AttributionAndAppAnalytics("T0A", {{"itemid", guideIndex}});
}

// The user id is passed as a bare value here, not as a named pair.
void UPTraceApiHelper::GuideFinish() { sdk::SdkServices::EventTracking().TrackValue("T0A_F", U()); }

void UPTraceApiHelper::TicketChange(const std::string& eventName, const std::string& changeNum,
                                    const std::string& add_or_reduce) {
    // The balance is converted once so that both payloads agree. It is Player::ticket as it
    // stands, with changeNum not applied, so A is the new balance only if the caller has already
    // updated Player.
    const std::string ticket = Num(Player::ticket);
    Track("T0G", {{"U", U()},
                  {"M", "0"},
                  {"G", G()},
                  {"E", eventName},
                  {"I", "2"},
                  {"C", changeNum},
                  {"A", ticket},
                  {"O", add_or_reduce}});
    AttributionAndAppAnalytics("T0Q", {{"U", U()},
                                       {"T", G()},
                                       {"N", Cards()},
                                       {"E", eventName},
                                       {"I", "ticket"},
                                       {"C", changeNum},
                                       {"A", ticket},
                                       {"O", add_or_reduce}});
}

// Works out the count from Player::itemDict without changing it, so it must run before the change
// is stored there, or the change is counted twice. With 5 held and a change of 3, the flag 0 gives
// 8 and any other flag gives 2. Either text throws if it is not a 32-bit integer.
std::int32_t UPTraceApiHelper::CountAfterChange(const std::string& itemId, const std::string& changeNum,
                                                const std::string& add_or_reduce) {
    const std::int32_t id = ParseInt32(itemId, "itemId");
    const std::int32_t change = ParseInt32(changeNum, "changeNum");
    // Using find keeps an unknown item from being inserted into the dictionary. Such an item
    // counts as 0.
    const auto it = Player::itemDict.find(id);
    const std::int64_t count = it == Player::itemDict.end() ? 0 : it->second;
    // The arithmetic is 64-bit so the sum cannot overflow before the clamp. Removal stops at zero,
    // so taking 9 from 5 gives 0.
    std::int64_t after = add_or_reduce == "0" ? count + change : std::max<std::int64_t>(count - change, 0);
    // Kept in the 32-bit range of the counters rather than wrapping.
    after = std::clamp<std::int64_t>(after, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(after);
}

void UPTraceApiHelper::ItemChange(const std::string& eventName, const std::string& itemId,
                                  const std::string& changeNum, const std::string& add_or_reduce) {
    // This runs before the sends, so a malformed itemId or changeNum throws with nothing reported.
    const std::string after = Num(CountAfterChange(itemId, changeNum, add_or_reduce));
    Track("T0H", {{"U", U()},
                  {"M", "0"},
                  {"G", G()},
                  {"E", eventName},
                  {"I", itemId},
                  {"C", changeNum},
                  {"A", after},
                  {"O", add_or_reduce}});
    // The second copy goes to app analytics alone, under T0R, and does not pass through the
    // attribution recorder.
    FirebaseAnalyticsLogEvent::LogEvent("T0R", NamedTexts{{"U", U()},
                                                          {"T", G()},
                                                          {"N", Cards()},
                                                          {"E", eventName},
                                                          {"I", itemId},
                                                          {"C", changeNum},
                                                          {"A", after},
                                                          {"O", add_or_reduce}});
}

void UPTraceApiHelper::CardChange(const std::string& eventName, const std::string& cardId,
                                  const std::string& changeNum, const std::string& currentNumStr,
                                  const std::string& add_or_reduce) {
    // The count is the caller's text, sent unparsed. Nothing is derived from Player here except
    // the user id.
    Track("T0CARD", {{"U", U()},
                     {"M", "0"},
                     {"E", eventName},
                     {"I", cardId},
                     {"C", changeNum},
                     {"A", currentNumStr},
                     {"O", add_or_reduce}});
}

void UPTraceApiHelper::UserLevelUp(const std::string& newLevel) {
    // The level comes from the argument, so this may be called before or after Player::level is
    // updated.
    Track("T0Q", {{"U", U()}, {"L", newLevel}});
    AttributionAndAppAnalytics("T0B", {{"U", U()}, {"A", newLevel}});
}

void UPTraceApiHelper::UserTicketNotEnough() {
    const std::string ticket = Num(Player::ticket);
    Track("T0B", {{"U", U()}, {"M", "0"}, {"G", G()}, {"C", ticket}});
    // The attribution code for this event is T0P, because T0B already stands for the level-up on
    // that side.
    AttributionAndAppAnalytics("T0P", {{"T", G()}, {"K", ticket}});
}

void UPTraceApiHelper::ClickHallIcon(const std::string& iconId) { Track("T06", {{"U", U()}, {"L", iconId}}); }

void UPTraceApiHelper::AdsBtnShow(const std::string& placeId) { Track("T0R", AdsPayload(placeId)); }

void UPTraceApiHelper::ClickAdsBtn(const std::string& placeId) { Track("T0O", AdsPayload(placeId)); }

void UPTraceApiHelper::T0F(std::int32_t TotalGameRound, std::int32_t GetRankItemNum, std::int32_t TotalBingoNum) {
    // B is the total over all items, summed in 64 bits: counts of 3 and 4 give 7, and an empty
    // dictionary gives 0.
    std::int64_t items = 0;
    for (const auto& [id, count] : Player::itemDict) items += count;
    Track("T0F", {{"U", U()},
                  {"L", Num(Player::level)},
                  {"V", Num(Player::vipLevel)},
                  {"A", Num(Player::ticket)},
                  {"B", Num(items)},
                  {"F", Num(Player::IsNewUser)},
                  {"D", Num(TotalGameRound)},
                  {"K", Num(GetRankItemNum)},
                  {"N", Num(TotalBingoNum)}});
}

// Reaches event tracking alone. RecordPush calls it between its own sends for the events that go
// to all the services.
void UPTraceApiHelper::NoParameterUpload(const std::string& key) { sdk::SdkServices::EventTracking().TrackKey(key); }

void UPTraceApiHelper::HotUpdate_Start(const std::string& fileCount) {
    // The hot-update events carry no user id, so they do not depend on Player being filled.
    Track("HotUpdate_Start", {{"fileCount", fileCount}});
}

void UPTraceApiHelper::HotUpdate_Over() { sdk::SdkServices::EventTracking().TrackKey("HotUpdate_Over"); }

void UPTraceApiHelper::HotUpdate_Error(const std::string& sign, const std::string& fileName, const std::string& error) {
    Track("HotUpdate_Error", {{"sign", sign}, {"fileName", fileName}, {"error", error}});
}

// After this the ad payloads report R as 0 until a hook is set again.
void UPTraceApiHelper::ResetStatics() { rewardedAdReady = nullptr; }

}  // namespace bingo

// The attribution recorder's generic senders and its token map.
#include "services/sdk/RecordPush.h"

#include "net/BuildSettings.h"

#include <optional>

namespace bingo {
namespace {

// Sends each event by name to one attribution service, then looks the name up in a token map and,
// on a hit, repeats it with the same values to the token service. The names below are the only
// ones looked up in the build settings, so a new event needs an entry here as well as its setting.
constexpr const char* kTokenedEvents[] = {
    "T01",   "T02",   "T03",   "T04",   "T05",   "T06",   "T07",   "T08",   "T09",  "T0A",   "T0A_F", "T0B",
    "T0C3",  "T0C4",  "T0C5",  "T0C6",  "T0F",   "T0G",   "T0H",   "T0L",   "T0M",  "T0N",   "T0O",   "T0OFF",
    "T0P",   "T0Q",   "T0Q1",  "T0Q10", "T0Q11", "T0Q12", "T0Q13", "T0Q14", "T0Q2", "T0Q3",  "T0Q4",  "T0Q5",
    "T0Q6",  "T0Q7",  "T0Q8",  "T0Q9",  "T0Q_E", "T0Q_P", "T0R",   "T0REC", "T0S",  "T10",   "af_login",
};

std::optional<std::map<std::string, std::string>>& TokenMap() {
    static std::optional<std::map<std::string, std::string>> map;
    return map;
}

}  // namespace

const std::map<std::string, std::string>& RecordPush::Adjust_EventName_EventToken_Dic() {
    auto& map = TokenMap();
    if (!map) {
        // Creating the map before the loop marks it as built: with no tokens configured it stays
        // empty and the settings are not read again for each event.
        map.emplace();
        for (const char* name : kTokenedEvents) {
            auto token = BuildSettings::GetString(std::string("AttributionEventToken_") + name);
            if (token && !token->empty()) map->emplace(name, *token);
        }
    }
    return *map;
}

void RecordPush::SF_Custom(const std::string& evenName) { SF_Custom(evenName, {}); }

void RecordPush::SF_Custom(const std::string& evenName, const sdk::TextMap& eventValues) {
    sdk::SdkServices::Attribution().TrackEvent(evenName, eventValues);
    const auto& tokens = Adjust_EventName_EventToken_Dic();
    const auto it = tokens.find(evenName);
    if (it == tokens.end()) return;
    sdk::SdkServices::TokenAttribution().TrackEvent(it->second, eventValues);
}

void RecordPush::SF_Login() { SF_Custom("af_login"); }

// Resets the optional rather than emptying the map, since an empty map would count as built.
// References handed out earlier end here.
void RecordPush::ResetStatics() { TokenMap().reset(); }

}  // namespace bingo

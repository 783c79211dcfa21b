// Credential masking for the debug log outputs.
#include "debug/LogScrub.h"

#include "engine/platform/SecureStore.h"
#include "base/BuildSettings.h"
#include "base/Player.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <vector>

namespace bingo {
namespace {

// Masks credentials in two passes: Scrub first replaces the known secret values, then hands the
// text to MaskMarkedValues, which finds values by the marker word before them. The known values
// sit in one list shared by the whole process, filled by AddSecret and CollectKnownSecrets and
// guarded by its mutex. Values stay listed until ResetStatics, so a replaced token is still
// masked.
constexpr std::size_t kMinSecretLength = 4;
constexpr const char* kMask = "***";

struct ScrubState {
    std::mutex mutex;
    std::vector<std::string> secrets;  // longest first, so a secret inside another is masked whole
};

ScrubState& State() {
    // Built on first use, so it exists whichever caller comes first.
    static ScrubState state;
    return state;
}

bool IsValueEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == '"' || c == '\'' ||
           c == '}' || c == ']' || c == ')' || c == '&';
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // Working on unsigned char matters because tolower is undefined for negative values. Each byte
    // maps to one byte, so positions found in the lowered copy also fit the original.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Masks the values that follow marker words ("token=abc", "password: x").
std::string MaskMarkedValues(std::string text) {
    static constexpr std::array<std::string_view, 4> kMarkers = {"token", "password", "passwd", "secret"};
    const std::string lower = Lower(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t best = std::string::npos;
        std::size_t bestLen = 0;
        for (auto marker : kMarkers) {
            const auto at = lower.find(marker, pos);
            // npos is the largest value, so a marker that is not found cannot win; the earliest
            // hit does.
            if (at < best) {
                best = at;
                bestLen = marker.size();
            }
        }
        if (best == std::string::npos) break;
        std::size_t i = best + bestLen;
        // Words such as "tokens" or "secretKey=" still count: skip letters, digits and '_' of the name.
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '"' || text[i] == '\'')) ++i;
        if (i < text.size() && (text[i] == ':' || text[i] == '=')) {
            ++i;
            while (i < text.size() && (text[i] == ' ' || text[i] == '"' || text[i] == '\'')) ++i;
            std::size_t end = i;
            while (end < text.size() && !IsValueEnd(text[end])) ++end;
            if (end > i) {
                // Everything up to the value is copied unchanged, opening quote included:
                // token="abc", becomes token="***",.
                out.append(text, copied, i - copied);
                out += kMask;
                copied = end;
            }
            pos = end > i ? end : i;
        } else {
            // Without a separator only the marker is skipped, so in "password token=abc" the
            // second marker is still found.
            pos = best + bestLen;
        }
    }
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace

void LogScrub::AddSecret(std::string value) {
    if (value.size() < kMinSecretLength) return;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // CollectKnownSecrets may run repeatedly, so duplicates are dropped here.
    if (std::find(state.secrets.begin(), state.secrets.end(), value) != state.secrets.end()) return;
    state.secrets.push_back(std::move(value));
    // With "abcd" ahead of "abcdef", the longer secret would become "***ef" and show its end.
    std::stable_sort(state.secrets.begin(), state.secrets.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void LogScrub::CollectKnownSecrets() {
    AddSecret(Player::account);
    AddSecret(Player::appleToken);
    for (const char* key : {"AppleToken", "FB_AccessToken"}) {
        if (auto value = engine::SecureStore::Get(key)) AddSecret(value->reveal());
    }
    for (const char* key :
         {"GameAnalyticsClientKey", "AttributionDevKey", "AdMediationSdkKey", "TokenAttributionAppToken",
          "DynamicLinkApiKey"}) {
        if (auto value = BuildSettings::GetString(key)) AddSecret(*value);
    }
}

std::string LogScrub::Scrub(std::string_view text) {
    std::string out(text);
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        for (const auto& secret : state.secrets) {
            std::size_t at = 0;
            // An empty secret would match here without end; the minimum length in AddSecret rules
            // it out.
            while ((at = out.find(secret, at)) != std::string::npos) {
                out.replace(at, secret.size(), kMask);
                // This is the length of kMask and must change with it.
                at += 3;
            }
        }
    }
    return MaskMarkedValues(std::move(out));
}

void LogScrub::ResetStatics() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.secrets.clear();
}

}  // namespace bingo

// Player helpers that use the settings store and the device: tutorial steps, per-key settings, the card
// dictionary pages, and the device id.
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "base/Player.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace bingo {
namespace {

// Splits a stored page such as "5$17$" at each "$" and enters the ids in l_cardDict under page.
void EnterPage(const std::string& stored, std::int32_t page) {
    std::size_t start = 0;
    while (start <= stored.size()) {
        const auto end = stored.find('$', start);
        const std::string part = stored.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The text after the last "$" is empty and is skipped. An id already in the map keeps its
        // page, so entering a page twice changes nothing.
        if (!part.empty() && !Player::l_cardDict.count(part)) Player::l_cardDict[part] = page;
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

// A repeated step returns before the store is touched. A new one rewrites the whole setting from
// the list, as "a,b,c", so steps missing from guideProgressArr are lost from the store.
void Player::AddGuideForLua(const std::string& guideStep) {
    if (IsGuideForContain(guideStep)) return;
    guideProgressArr.push_back(guideStep);
    std::string joined;
    for (std::size_t i = 0; i < guideProgressArr.size(); ++i) {
        if (i) joined += ",";
        joined += guideProgressArr[i];
    }
    engine::Prefs::SetString("guideProgress", joined);
}

void Player::SetPlayerPrefsinfo(const std::string& key, std::int32_t v) {
    engine::Prefs::SetInt(key, v);
    const std::int64_t ticks = engine::WallClock::Now().Ticks;
    // Whole hours modulo 24, giving 0 to 23: 50 hours of ticks give 2.
    const int hour = static_cast<int>((ticks / (engine::DateTime::TicksPerSecond * 3600)) % 24);
    engine::Prefs::SetInt("", hour);
}

std::int32_t Player::GetPlayerPrefsinfo(const std::string& key) { return engine::Prefs::GetInt(key, 0); }

void Player::SetPlayerGuidePrefsinfo(const std::string& key, const std::string& v) { engine::Prefs::SetString(key, v); }

void Player::L_SetcardDictId(std::int32_t id) {
    // Real division rounded up: ids 0..199 are page 1, 200..399 page 2.
    const auto page = static_cast<std::int32_t>(std::ceil((static_cast<double>(id) + 1.0) / 200.0));
    l_cardCur = page;
    const std::string key = "l_cardDict" + std::to_string(page);
    const std::string stored = engine::Prefs::GetString(key);
    // The stored ids must be entered before the test below, or an id saved in an earlier run would
    // be appended again.
    EnterPage(stored, page);
    const std::string idText = std::to_string(id);
    if (l_cardDict.count(idText)) return;
    l_cardDict[idText] = page;
    // Each id ends with its own "$", so appending needs no separator check: "3$7$" and id 12 give
    // "3$7$12$".
    engine::Prefs::SetString(key, stored + idText + "$");
}

// Returns a copy of the whole map, including pages entered earlier, and leaves l_cardCur alone.
std::optional<std::map<std::string, std::int32_t>> Player::L_GetcardDictId(std::int32_t cardCur_L) {
    const std::string stored = engine::Prefs::GetString("l_cardDict" + std::to_string(cardCur_L));
    if (stored.empty()) return std::nullopt;
    EnterPage(stored, cardCur_L);
    return l_cardDict;
}

// Off mobile platforms, or without a usable identifier, each call makes a different id, so the
// caller must keep the first one.
std::string Player::GetDeviceID() {
    const std::string& id = engine::Device::deviceUniqueIdentifier();
    if (id != "n/a" && !id.empty() && engine::Application::isMobilePlatform()) return id;
    // A fresh random GUID (it becomes the guest account): from the system's entropy, never the seeded
    // game random, so no two installs share one.
    std::random_device rd;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
    // Sets the version digit to 4, for a random GUID: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // Sets the top two bits to the variant 10: 0xFF becomes 0xBF.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the closing null.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace bingo

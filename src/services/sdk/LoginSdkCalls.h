// The account calls of the login replies to the event-tracking and game-analytics services, as recording
// stand-ins (a real SDK would take their place). Tokens are secrets: the records hold "***" for a given
// token and "" for none. Main thread only.
#pragma once

#include "engine/platform/Secret.h"

#include <cstdint>
#include <string>

namespace bingo::sdk {

class EventTrackingLogin {
public:
    // A new user in this run: the duration report starts for uid and the user is marked active.
    static void StartDurationReport(std::int64_t uid);
    // A third-party login of a kind ("apple") with its identity token.
    static void CommonLogin(const std::string& kind, const std::string& userId, const engine::Secret& token);
    static void FacebookLogin(const std::string& userId, const std::string& text, const engine::Secret& token);
    static void GuestLogin(const std::string& userId);
};

class GameAnalyticsUser {
public:
    // The signed-in user: id, user type ("registered"), sex ("unknown" when not given), age and source.
    static void SetUser(const std::string& id, const std::string& userType, const std::string& sex, int age,
                        const std::string& source);
};

}  // namespace bingo::sdk

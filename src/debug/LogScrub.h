// Masks credentials in text bound for the log console and the log file: the known secret values of the
// session, and whatever follows a "token", "password" or "secret" marker.
#pragma once

#include "engine/core/Engine.h"

#include <string>
#include <string_view>

namespace bingo {

class LogScrub {
public:
    // Adds a value to mask from now on; values shorter than 4 bytes are ignored (they would mask ordinary
    // text). Any thread.
    static void AddSecret(std::string value);
    // Adds the credentials the session holds now: the guest account and Apple token of Player, the
    // secure-store credentials "AppleToken" and "FB_AccessToken" and the SDK keys of the build settings.
    // Main thread (it reads Player and the secure store).
    static void CollectKnownSecrets();
    // The text with every known secret replaced by "***", and the value after a marker word ("token",
    // "password", "passwd", "secret", any case, followed by optional spaces and ':' or '=') masked up to
    // the next space, comma, quote, bracket or line end. Any thread.
    static std::string Scrub(std::string_view text);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(LogScrub);

}  // namespace bingo

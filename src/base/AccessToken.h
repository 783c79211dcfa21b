// A social-network access token held between a sign-in and its reply; the token text is a secret.
#pragma once

#include "engine/platform/Secret.h"

#include <string>
#include <vector>

namespace bingo {

struct AccessToken {
    std::string UserId;
    engine::Secret TokenString;
    std::vector<std::string> Permissions;
};

}  // namespace bingo

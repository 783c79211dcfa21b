// TA: the product-analytics driver; the login replies log the SDK in under the player id.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace bingo {

class TA : public engine::Component {
public:
    // Logs the product-analytics SDK in under accountId. Main thread.
    static void Login(const std::string& accountId);
};

}  // namespace bingo

// TA: the product-analytics driver, a component on a scene object (view templates name it "TA"). When it
// first becomes active it switches on the SDK's automatic events for application start, application end
// and first install (flags 1 + 2 + 32 = 35; crash events stay off); the login replies log the SDK in
// under the player id.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace bingo {

class TA : public engine::Cloneable<TA> {
public:
    static constexpr int kAutoTrackFlags = 35;

    // Logs the product-analytics SDK in under accountId. Main thread.
    static void Login(const std::string& accountId);

protected:
    void Awake() override;
};

}  // namespace bingo

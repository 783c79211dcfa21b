// What the start-up and the application object reach of the sign-in screens (src/accounts), which install
// these entries: the login background canvas and the Facebook binding of a signed-in guest. Unset entries
// are skipped. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <functional>

namespace bingo {

struct LoginHooks {
    // Shows the object of LoginBgCanvasControl.Instance; set while that instance lives.
    static inline std::function<void()> ShowLoginBackground;
    // GameManager.TouristFaceBookLoginClick: the Facebook binding of the signed-in guest.
    static inline std::function<void()> TouristFaceBookLoginClick;

    static void ResetStatics() {
        ShowLoginBackground = nullptr;
        TouristFaceBookLoginClick = nullptr;
    }
};
ENGINE_RESET_HOOK(LoginHooks);

}  // namespace bingo

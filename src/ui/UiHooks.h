// What the overlays reach of the application object, which is created above them: GameManager installs the
// entries when it becomes the instance and removes them when it is destroyed. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <functional>

namespace bingo {

struct UiHooks {
    // The scripts' way back to the hall (LuaCallHost.LoadHallScene): user info asked again, the game's
    // bundles dropped, GameManager.BackToHall.
    static inline std::function<void()> LoadHallScene;

    static void ResetStatics() { LoadHallScene = nullptr; }
};
ENGINE_RESET_HOOK(UiHooks);

}  // namespace bingo

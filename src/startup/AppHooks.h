// What the application object and the start-up reach of the hall's mid canvas, which is created above them:
// its owner, MidCanvasControl, installs the entries when it becomes the instance and removes them when it is
// destroyed. An unset entry does nothing (the callers say what they skip). Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace bingo {

enum class ABName;

struct AppHooks {
    // MidCanvasControl.DestroyAllAndHidden.
    static inline std::function<void()> DestroyAllAndHidden;
    // The mid canvas object and its dim layer blackBg; null when there is none.
    static inline std::function<engine::GameObject*()> MidCanvas;
    static inline std::function<engine::GameObject*()> PopupLayer;
    // MidCanvasControl.ShowPrefabClick (GameManager.ShowPrefabClick).
    static inline std::function<void(ABName, const std::string& abPath, const std::string& assetName)> ShowPrefabClick;

    static void ResetStatics() {
        DestroyAllAndHidden = nullptr;
        MidCanvas = nullptr;
        PopupLayer = nullptr;
        ShowPrefabClick = nullptr;
    }
};
ENGINE_RESET_HOOK(AppHooks);

}  // namespace bingo

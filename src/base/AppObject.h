// What lower modules reach of the one application object: it outlives every scene, so a routine that must
// outlive its caller runs on it, and it holds the loading screens' status line. GameManager derives from it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

#include <string>

namespace bingo {

class AppObject : public engine::Component {
public:
    // The one application object once it is awake; null before and after.
    static inline engine::Ref<AppObject> Current;

    std::string loadShowTips;  // the status line of the loading screens
    std::string serverVersionStr;
    std::string localVersionStr;

    static void ResetStatics() { Current = nullptr; }
};
ENGINE_RESET_HOOK(AppObject);

}  // namespace bingo

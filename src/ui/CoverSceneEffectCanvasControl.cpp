// The persistent canvas of scene-covering effects.
#include "ui/CoverSceneEffectCanvasControl.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"

namespace bingo {

// Keeps a single instance across scene loads: the first to wake claims Instance, and a later one
// destroys its object.
[[maybe_unused]] const bool kCoverCanvasType =
    engine::ComponentTypes::Define<CoverSceneEffectCanvasControl>("CoverSceneEffectCanvasControl", [](auto&) {});

void CoverSceneEffectCanvasControl::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void CoverSceneEffectCanvasControl::OnDestroy() {
    // A destroyed duplicate also gets here, and the check stops it from clearing the surviving
    // one's Instance.
    if (Instance.get() == this) Instance = nullptr;
}

}  // namespace bingo

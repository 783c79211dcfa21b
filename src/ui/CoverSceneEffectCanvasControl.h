// CoverSceneEffectCanvasControl: keeps the one canvas for effects that cover scene changes alive across
// scenes; a second one destroys its own object. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bingo {

class CoverSceneEffectCanvasControl : public engine::Cloneable<CoverSceneEffectCanvasControl> {
public:
    static inline engine::Ref<CoverSceneEffectCanvasControl> Instance;
    static void ResetStatics() { Instance = nullptr; }

protected:
    void Awake() override;
    void OnDestroy() override;
};
ENGINE_RESET_HOOK(CoverSceneEffectCanvasControl);

}  // namespace bingo

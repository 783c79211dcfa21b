// UIFade: fades the canvas group of its object towards a target alpha each frame; the scripts show and
// hide the layer with it. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace bingo {

class UIFade : public engine::Cloneable<UIFade> {
public:
    float fadeSpeed = 0;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float alpha = 1;  // the target

    // Target 1; the layer catches pointer hits again at once.
    void UIShow(float speed);
    // Target 0; pointer hits pass through at once.
    void UIHide(float speed);

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace bingo

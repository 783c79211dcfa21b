// A layer fading towards its target alpha.
#include "ui/UIFade.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace bingo {

// Moves a canvas group's alpha towards a target each frame, while UIShow and UIHide set the target
// and speed and switch pointer blocking at once.
[[maybe_unused]] const bool kUIFadeType = engine::ComponentTypes::Define<UIFade>("UIFade", [](auto& t) {
    t.Member("fadeSpeed", &UIFade::fadeSpeed);
    t.Member("alpha", &UIFade::alpha);
});

void UIFade::Awake() { canvasGroup = GetComponent<engine::CanvasGroup>(); }

void UIFade::UIShow(float speed) {
    alpha = 1;
    fadeSpeed = speed;
    if (auto* g = canvasGroup.get()) g->blocksRaycasts = true;
}

void UIFade::UIHide(float speed) {
    alpha = 0;
    fadeSpeed = speed;
    if (auto* g = canvasGroup.get()) g->blocksRaycasts = false;
}

void UIFade::Update() {
    engine::CanvasGroup* g = canvasGroup.get();
    if (!g || g->alpha() == alpha) return;
    const float t = std::clamp(fadeSpeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    float a = g->alpha() + (alpha - g->alpha()) * t;
    // Each step covers only a share of the remaining gap (speed 5 at 0.02 s takes 1 to 0.9), so
    // the last 0.05 is snapped to end the fade.
    if (std::abs(a - alpha) < 0.05f) a = alpha;
    g->SetAlpha(a);
}

}  // namespace bingo

// Canvases: root layout on the screen, sort order, the canvas list raycasts walk; canvas scalers and groups.
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

namespace {

// Fits root canvases to the screen, works out their scale factors and combines canvas groups along
// the parent chain. Each frame the input-phase hook calls ForceUpdateCanvases, which goes through
// CanvasScaler::Handle and SetScaleFactor, or straight to UpdateRootLayout when no scaler is
// enabled, and then rebuilds the layouts. Enabled canvases are held as Refs in shared state, from
// which Prune rebuilds the raw pointer list.
struct CanvasState {
    std::vector<Ref<Canvas>> refs;
    std::vector<Canvas*> live;
    bool installed = false;
};

CanvasState& S() {
    static CanvasState state;
    return state;
}

void Prune() {
    CanvasState& s = S();
    std::erase_if(s.refs, [](const Ref<Canvas>& r) { return !r; });
    s.live.clear();
    for (const Ref<Canvas>& r : s.refs) s.live.push_back(r.get());
}

void InstallCanvasHooks() {
    CanvasState& s = S();
    if (s.installed) return;
    s.installed = true;
    Engine::AddFrameHook(FramePhase::Input, [] { Canvas::ForceUpdateCanvases(); }, "canvas layout", -200);
    // The reset empties the lists but leaves installed set, so a later Awake does not register the
    // hooks a second time.
    Engine::AddResetHook([] {
        S().refs.clear();
        S().live.clear();
    });
}

}  // namespace

Vector2 Canvas::ScreenSize() { return detail::UiScreenSize(); }

const std::vector<Canvas*>& Canvas::allCanvases() {
    Prune();
    return S().live;
}

void Canvas::ForceUpdateCanvases() {
    Prune();
    // Walks a copy, because enabling a canvas or calling allCanvases() during layout runs Prune,
    // which refills the live list.
    const std::vector<Canvas*> canvases = S().live;
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        if (auto* scaler = c->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
            scaler->Handle();
        } else {
            c->UpdateRootLayout();
        }
    }
    // Runs after the loop so that the layout controllers work from the root sizes just set.
    LayoutRebuilder::RebuildAll();
}

void Canvas::SetScaleFactor(float factor) {
    // UpdateRootLayout divides by the factor, so it must stay above 0. NaN and infinity become 1,
    // while 0 and negative values become 0.0001.
    scaleFactor_ = std::isfinite(factor) ? std::max(factor, 0.0001f) : 1.0f;
    UpdateRootLayout();
}

bool Canvas::isRootCanvas() const {
    // Only ancestors with an enabled Canvas count, so a nested canvas becomes a root when those
    // above it are disabled.
    for (const GameObject* go = gameObject() ? gameObject()->parent() : nullptr; go; go = go->parent()) {
        if (const auto* c = go->GetComponent<Canvas>(); c && c->enabled()) return false;
    }
    return true;
}

// Keeps overwriting root on the way up, so the topmost enabled canvas wins. Without one above, the
// canvas is its own root.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const GameObject* go = gameObject() ? gameObject()->parent() : nullptr; go; go = go->parent()) {
        if (auto* c = go->GetComponent<Canvas>(); c && c->enabled()) root = c;
    }
    return root;
}

int Canvas::effectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder_;
    for (const GameObject* go = gameObject()->parent(); go; go = go->parent()) {
        // The nearest enabled canvas above applies the same rule to itself, so an overriding
        // canvas midway decides for those below it. With a root at 1, an overriding canvas at 5
        // and a plain one inside that, the innermost gets 5.
        if (const auto* c = go->GetComponent<Canvas>(); c && c->enabled()) return c->effectiveSortingOrder();
    }
    return sortingOrder_;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Canvas::UpdateRootLayout() {
    RectTransform* rt = rectTransform();
    // Nested and world-space canvases keep the rectangle they have; SetScaleFactor still stores
    // the factor for them.
    if (!rt || !gameObject() || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    const Vector2 screen = ScreenSize();
    const float f = scaleFactor_;
    // A 1920 x 1080 screen with factor 2 gives a 960 x 540 rectangle scaled by 2 and centred at
    // (960, 540), so it covers the screen exactly. Each setter below runs only when its value
    // differs, so an unchanged screen causes no writes.
    const Vector2 size{screen.x / f, screen.y / f};
    if (!(rt->anchorMin() == Vector2::zero())) rt->SetAnchorMin(Vector2::zero());
    if (!(rt->anchorMax() == Vector2::zero())) rt->SetAnchorMax(Vector2::zero());
    if (!(rt->pivot() == Vector2{0.5f, 0.5f})) rt->SetPivot({0.5f, 0.5f});
    if (!(rt->sizeDelta() == size)) rt->SetSizeDelta(size);
    if (!(rt->localScale() == Vector3{f, f, f})) rt->SetLocalScale({f, f, f});
    if (!(rt->localRotation() == Quaternion::identity())) rt->SetLocalRotation(Quaternion::identity());
    const Vector3 centre{screen.x / 2, screen.y / 2, 0};
    // Compared with a tolerance, unlike the values above, so that rounding in the world position
    // does not force a write every frame.
    if (!Approximately(rt->position(), centre, 1e-4f)) rt->SetPosition(centre);
    rt->ForceUpdateRectTransforms();
}

void Canvas::Awake() { InstallCanvasHooks(); }

void Canvas::OnEnable() {
    S().refs.emplace_back(this);
    Prune();
    // Lays out at once, so the rectangle is usable before the next frame's layout hook runs.
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        scaler->Handle();
    } else {
        UpdateRootLayout();
    }
}

void Canvas::OnDisable() {
    std::erase_if(S().refs, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
    Prune();
}

void Canvas::Dump(std::ostream& out) const {
    out << " sort=" << effectiveSortingOrder();
    if (scaleFactor_ != 1.0f) out << " scale=" << scaleFactor_;
}

// ---- CanvasScaler --------------------------------------------------------------------------------------

float CanvasScaler::ComputeScaleFactor(Vector2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // A device dpi of 192 with a defaultSpriteDPI of 96 gives a factor of 2. A dpi of 0 or
            // less takes the fallback.
            const float d = dpi > 0 ? dpi : physicalDpiFallback;
            return d / (defaultSpriteDPI > 0 ? defaultSpriteDPI : 96.0f);
        }
        case ScaleMode::ScaleWithScreenSize: break;
    }
    // Sizes of 0 or less would divide by zero or reach log2 with no finite result, so they give a
    // neutral 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float w = screen.x / referenceResolution.x;
    const float h = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(w, h);
        case ScreenMatchMode::Shrink: return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(w);
    const float logH = std::log2(h);
    // Blending the logarithms makes doubling and halving cancel out. A 1600 x 300 screen against
    // 800 x 600 has w = 2 and h = 0.5, so match 0.5 gives 2^0 = 1, where a plain average would
    // give 1.25.
    return std::pow(2.0f, logW + (logH - logW) * match);
}

// Does not test its own enabled flag; the canvas code does that before calling. SetScaleFactor
// also lays the canvas out, so callers need no UpdateRootLayout afterwards.
void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->isRootCanvas()) return;
    canvas->referencePixelsPerUnit = referencePixelsPerUnit;
    canvas->SetScaleFactor(ComputeScaleFactor(Canvas::ScreenSize(), detail::UiScreenDpi()));
}

void CanvasScaler::Dump(std::ostream& out) const {
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
        out << " reference=" << referenceResolution << " match=" << matchWidthOrHeight;
    }
}

// ---- CanvasGroup ---------------------------------------------------------------------------------------

void CanvasGroup::SetAlpha(float a) { alpha_ = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f; }

// Two nested groups at 0.5 give 0.25. A group that ignores its parents still contributes its own
// alpha before the walk ends, and a null object gives 1.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float alpha = 1.0f;
    for (; go; go = go->parent()) {
        for (const CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            alpha *= g->alpha();
            if (g->ignoreParentGroups) return alpha;
        }
    }
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    for (; go; go = go->parent()) {
        for (const CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            // Tested before ignoreParentGroups, so a group that ignores its parents can still
            // forbid interaction itself.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

void CanvasGroup::Dump(std::ostream& out) const {
    out << " alpha=" << alpha_;
    if (!interactable) out << " not-interactable";
    if (!blocksRaycasts) out << " no-raycasts";
}

}  // namespace engine

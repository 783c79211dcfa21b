// Screen-fit components.
#include "ui/ScreenFit.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasScaler.h"
#include "ui/GlobalHelp.h"

namespace bingo {

// Registers three layout components and applies their adjustments to the screen. AutoScale and
// CanvasMatchControl act in Awake and LiuHaiAuto in Start; the hasChange flags keep the automatic
// step from repeating one already made.
[[maybe_unused]] const bool kAutoScaleType =
    engine::ComponentTypes::Define<AutoScale>("AutoScale", [](auto& t) { t.Member("hasChange", &AutoScale::hasChange); });
[[maybe_unused]] const bool kCanvasMatchControlType =
    engine::ComponentTypes::Define<CanvasMatchControl>("CanvasMatchControl", [](auto&) {});
[[maybe_unused]] const bool kLiuHaiAutoType =
    engine::ComponentTypes::Define<LiuHaiAuto>("LiuHaiAuto", [](auto& t) { t.Member("hasChange", &LiuHaiAuto::hasChange); });

void AutoScale::Awake() {
    oldScale = transform()->localScale().x;
    if (!hasChange) ChangeScale();
}

void AutoScale::ChangeScale() {
    // Set before the aspect test, so a screen that needs no scaling counts as handled too.
    hasChange = true;
    const double aspect = GlobalHelp::ScreenAspect();
    if (aspect <= 1.8) return;
    // At an aspect of 2.0, f is about 0.889, and a scale of (1, 1, 1) becomes (0.889, 0.889, 1).
    const float f = static_cast<float>(GlobalHelp::kReferenceAspect / aspect);
    const engine::Vector3 s = transform()->localScale();
    transform()->SetLocalScale({s.x * f, s.x * f, s.z});
}

void CanvasMatchControl::MatchCanvas() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) {
        engine::Log::Warning("CanvasMatchControl: " + gameObject()->name() + " 没有 CanvasScaler");
        return;
    }
    // The limit lies just above 16/9, so 1920 x 1080 still matches the width, while 2340 x 1080
    // matches the height.
    scaler->matchWidthOrHeight = GlobalHelp::ScreenAspect() > 1.7777778 ? 1.0f : 0.0f;
    scaler->Handle();
}

void LiuHaiAuto::MoveRight() {
    hasChange = true;
    if (!GlobalHelp::IsLiuHai()) return;
    engine::Vector3 p = transform()->localPosition();
    p.x += 60;
    transform()->SetLocalPosition(p);
}

}  // namespace bingo

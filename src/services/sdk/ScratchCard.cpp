// The scratch-card stand-in.
#include "services/sdk/ScratchCard.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "services/sdk/SdkRecorder.h"

#include <algorithm>
#include <cmath>

namespace bingo::sdk {

// Turns presses and drags into scratched cells of a square grid over the component's rectangle.
// Both pointer handlers lead to ScratchAt, which finds the cell, marks its neighbourhood, records
// the pass and tests for completion. Registration runs from a static initialiser, and the local
// static keeps it to one definition.
bool ScratchCard::RegisterTemplateType() {
    static const bool registered = engine::ComponentTypes::Define<ScratchCard>("ScratchCard", [](auto& t) {
        t.Member("cells", &ScratchCard::cells);
        t.Member("completeFraction", &ScratchCard::completeFraction);
        // The completion's listeners, as a button's click lists them.
        t.Custom("onComplete", [](ScratchCard& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
            return c.onComplete.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
        });
    });
    return registered;
}

namespace {
[[maybe_unused]] const bool kScratchCardType = ScratchCard::RegisterTemplateType();
}

void ScratchCard::OnPointerDown(engine::PointerEventData& e) { ScratchAt(e.position); }
void ScratchCard::OnDrag(engine::PointerEventData& e) { ScratchAt(e.position); }

float ScratchCard::scratchedFraction() const {
    // No grid exists before the first scratch, so this also avoids dividing by zero.
    if (scratched_.empty()) return 0;
    return static_cast<float>(std::count(scratched_.begin(), scratched_.end(), true)) / scratched_.size();
}

void ScratchCard::ScratchAt(engine::Vector2 screen) {
    const int n = std::clamp(cells, 1, 64);
    // A changed cell count starts a blank grid, but completed_ stays set.
    if (static_cast<int>(scratched_.size()) != n * n) scratched_.assign(static_cast<std::size_t>(n * n), false);
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    engine::Vector2 local;
    if (!rect || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, local)) return;
    const engine::Rect r = rect->rect();
    if (r.width <= 0 || r.height <= 0) return;
    // With 8 cells over a width of 200, an offset of 130 gives 5.2, so column 5. Flooring turns
    // -0.3 into -1, which is rejected below; a plain cast would give 0.
    const int cx = static_cast<int>(std::floor((local.x - r.x) / r.width * n));
    const int cy = static_cast<int>(std::floor((local.y - r.y) / r.height * n));
    if (cx < 0 || cy < 0 || cx >= n || cy >= n) return;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = cx + dx, y = cy + dy;
            if (x >= 0 && y >= 0 && x < n && y < n) scratched_[static_cast<std::size_t>(y * n + x)] = true;
        }
    }
    SdkRecorder::Record({"ScratchCard", "Scratch", {{"cell", {cx, cy}}, {"fraction", scratchedFraction()}}});
    // At 8 x 8 and 0.6, 38 cells (0.594) are too few and 39 (0.609) complete the card.
    if (completed_ || scratchedFraction() < completeFraction) return;
    // Set before the listeners run, so a scratch they cause cannot complete the card twice.
    completed_ = true;
    SdkRecorder::Record({"ScratchCard", "Complete", {{"object", gameObject()->name()}}});
    onComplete.Invoke();
}

}  // namespace bingo::sdk

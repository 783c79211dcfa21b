// The tutorial canvas's spotlight.
#include "hall/Guide.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "hall/GuidanceEventPenetrate.h"

#include <algorithm>
#include <limits>
#include <sstream>

namespace bingo {
namespace {

// Closes a spotlight around a target. OnEnable measures screen and target, writes the centre to
// the material and raises `current` to the farthest canvas corner; Update then eases `current`
// towards `diameter` and writes it to the same material. Update depends on the material that
// OnEnable fetched and does nothing until there is one.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<Guide>("Guide", [](auto& t) {
    t.template Reference<engine::GameObject>("target", [](Guide& g, engine::GameObject* go) { g.target = go; });
});

std::string Text(float v) {
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot in the log, whatever the global locale is.
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

}  // namespace

void Guide::OnEnable() {
    const engine::Vector2 screen = engine::Canvas::ScreenSize();
    screenW = screen.x;
    screenH = screen.y;
    widScale = screenW / kReferenceWidth;
    engine::Log::Info("Guide screenW:" + Text(screenW) + " screenH:" + Text(screenH) + " widScale:" + Text(widScale));
    engine::Canvas* canvas = FindGuidanceCanvas();
    engine::GameObject* go = target.get();
    auto* rect = go ? dynamic_cast<engine::RectTransform*>(go->transform()) : nullptr;
    if (!canvas || !rect) {
        engine::Log::Warning(std::string("Guide: ") + (canvas ? "no target with a rectangle" : "no Canvas") +
                             ", the spotlight is left as it is");
        return;
    }
    corners = rect->GetWorldCorners();
    for (const engine::Vector3& c : corners) engine::Log::Info("Guide corner x:" + Text(c.x) + " y:" + Text(c.y));
    // Zero means not measured yet, so later showings keep the first value. A diagonal of 200 on a
    // screen 1920 wide gives 200 * 0.5 * (1920 / 1280) = 150.
    if (diameter == 0) {
        diameter = engine::Vector2::Distance(WordToCanvasPos(canvas, corners[0]), WordToCanvasPos(canvas, corners[2])) *
                   0.5f * widScale;
        engine::Log::Info("Guide diameter:" + Text(diameter));
    }
    const engine::Vector3 c = GuidanceCornersCenter(corners);
    engine::Log::Info("Guide center x:" + Text(c.x) + " y:" + Text(c.y));
    const engine::Vector2 fromMiddle{c.x - screenW / 2, c.y - screenH / 2};
    engine::Log::Info("Guide _Center x:" + Text(fromMiddle.x) + " y:" + Text(fromMiddle.y));
    if (auto* image = GetComponent<engine::Image>()) material = image->InstanceMaterial();
    if (!material) return;
    material->SetVector("_Center", {fromMiddle.x, fromMiddle.y, 0, 0});
    if (engine::RectTransform* rt = canvas->rectTransform()) {
        for (const engine::Vector3& corner : rt->GetWorldCorners()) {
            // The maximum starts from what the last showing left in `current`: usually the small
            // settled value, which a corner exceeds, so the spotlight opens wide again.
            current = std::max(current, engine::Vector2::Distance(WordToCanvasPos(canvas, corner), fromMiddle));
        }
    }
    material->SetFloat("_Silder", current);
}

void Guide::Update() {
    if (!material) return;
    const float next = engine::SmoothDamp(current, diameter, yVelocity, kSmoothTime,
                                          std::numeric_limits<float>::infinity(), engine::Time::deltaTime());
    // Once a step is too small to count, the material is no longer written; yVelocity carries the
    // speed from frame to frame.
    if (engine::ApproximatelyRelative(next, current)) return;
    current = next;
    material->SetFloat("_Silder", current);
}

engine::Vector2 Guide::WordToCanvasPos(engine::Canvas* canvas, engine::Vector3 world) const {
    return GuidanceWorldToCanvas(canvas, world);
}

void Guide::RemapReferences(const engine::CloneMap& map) {
    target = map.Map(target);
    // A clone would otherwise share the material and move the original's spotlight; its own
    // OnEnable fetches one.
    material = nullptr;
}

}  // namespace bingo

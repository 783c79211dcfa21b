// The tutorial highlights with their pointing hand.
#include "hall/GUID_Rect.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "hall/CircleGuidanceController.h"
#include "hall/RectGuidanceController.h"
#include "ui/GlobalHelp.h"

namespace bingo {
namespace {

// Shows a tutorial highlight: the mask controller is aimed at an image, then the hand is placed
// beside it and appears after a delay. Both shapes compute the hand's position themselves and
// share Highlight, which first cancels any hand still pending. GUID_Rect can also bring up the
// hand alone.
[[maybe_unused]] const bool kRect = engine::ComponentTypes::Define<GUID_Rect>("GUID_Rect", [](auto& t) {
    t.template Reference<RectGuidanceController>("controller", &GUID_Rect::controller);
    t.template Reference<engine::Image>("hand", [](GUID_Rect& c, engine::Image* v) { c.hand = v; });
});
[[maybe_unused]] const bool kCircle = engine::ComponentTypes::Define<GUID_Circle>("GUID_Circle", [](auto& t) {
    t.template Reference<CircleGuidanceController>("controller", &GUID_Circle::controller);
    t.template Reference<engine::Image>("hand", [](GUID_Circle& c, engine::Image* v) { c.hand = v; });
});

}  // namespace

void GuideHighlight::ShowHand() {
    if (hand) hand->gameObject()->SetActive(true);
}

void GuideHighlight::Hide() { gameObject()->SetActive(false); }

// A routine needs an active object, so an inactive one uses a tween sequence instead.
// SetTarget(this) is what lets Highlight cancel that sequence with Kill(this).
void GuideHighlight::ShowHandLater(float delay) {
    auto show = engine::WhileAlive(this, [this] { ShowHand(); });
    if (gameObject()->activeInHierarchy()) {
        StartRoutine(GlobalHelp::WaitSeconds(delay, show));
    } else {
        engine::Tweens::CreateSequence().AppendInterval(delay).AppendCallback(show).SetTarget(this);
    }
}

void GuideHighlight::Highlight(bool bHand, engine::Vector3 handLocalPos) {
    // A hand still waiting from an earlier show must not appear over this one.
    if (gameObject()->activeInHierarchy()) StopAllRoutines();
    // Covers the sequence path of ShowHandLater, as StopAllRoutines covers the routine path.
    engine::Tweens::Kill(this);
    gameObject()->SetActive(true);
    if (!hand) return;
    if (!bHand) {
        hand->gameObject()->SetActive(false);
        return;
    }
    hand->transform()->SetLocalPosition(handLocalPos);
    ShowHandLater(1.2f);
}

// The image's local position is used directly in the hand's parent space, without conversion. An
// image at (100, 50) with offset (20, -30) puts the hand at (120, 20); without an image the offset
// alone counts.
void GUID_Rect::Show(engine::Image* img, engine::Vector3 hand_offset, engine::Vector2 rect_offset, bool bHand) {
    if (controller) controller->SetInfo(img, rect_offset.x, rect_offset.y);
    Highlight(bHand, (img ? img->transform()->localPosition() : engine::Vector3::zero()) + hand_offset);
}

// Cancels nothing, so a wait begun by an earlier Show keeps running.
void GUID_Rect::OnlyShowHand(engine::Image* img, engine::Vector3 hand_offset) {
    if (!hand) return;
    hand->transform()->SetLocalPosition((img ? img->transform()->localPosition() : engine::Vector3::zero()) + hand_offset);
    ShowHandLater(0.35f);
}

void GUID_Rect::RemapReferences(const engine::CloneMap& map) {
    controller = map.Map(controller);
    hand = map.Map(hand);
}

void GUID_Circle::Show(engine::Image* img, engine::Vector3 hand_offset, float circle_offset, bool bHand) {
    if (controller) controller->SetInfo(img, circle_offset);
    engine::Vector3 at = hand_offset;
    if (img && hand) {
        engine::Transform* parent = hand->transform()->parent();
        const engine::Vector3 world = img->transform()->position();
        // Goes through world space because image and hand may have different parents. The offset
        // is added after the conversion, so it is in the units of the hand's parent.
        at = (parent ? parent->InverseTransformPoint(world) : world) + hand_offset;
    }
    Highlight(bHand, at);
}

void GUID_Circle::RemapReferences(const engine::CloneMap& map) {
    controller = map.Map(controller);
    hand = map.Map(hand);
}

}  // namespace bingo

// The list scroller: clamped position, drags along the viewport, jumps and eased scrolls.
#include "engine/ui/ListScroller.h"

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// Keeps one scroll position within 0..range_ and moves it by direct sets, drags or eased scrolls.
// Jumps, drags and scrolls end in SetPosition, which clamps, drops values that change nothing and
// tells the listeners. A jump, a new scroll or an accepted drag first cancels the running scroll
// and discards its callback; Update then advances whatever scroll is left, frame by frame.
ListScroller::ListScroller(const ListScroller& other)
    : Cloneable<ListScroller>(other),
      viewport(other.viewport),
      scrollDirection(other.scrollDirection),
      scrollSensitivity(other.scrollSensitivity),
      draggable(other.draggable),
      position_(other.position_),
      range_(other.range_) {}

void ListScroller::SetPosition(float position) {
    // std::clamp would let a NaN through, and a stored NaN never equals itself, so the check for a
    // change below would report on each call.
    if (!std::isfinite(position)) return;
    position = std::clamp(position, 0.0f, range_);
    if (position == position_) return;
    position_ = position;
    onValueChanged.Invoke(position_);
}

void ListScroller::SetRange(float maxPosition) {
    range_ = std::isfinite(maxPosition) ? std::max(0.0f, maxPosition) : 0.0f;
    // Only a shrinking range moves the position: at 8, a new range of 5 reports 5, while a range
    // of 20 reports nothing.
    if (position_ > range_) SetPosition(range_);
}

float ListScroller::ViewportLength() const {
    const RectTransform* v = viewport.get();
    if (!v) v = dynamic_cast<const RectTransform*>(transform());
    // OnDrag takes a length of 0 as a reason not to move, which also keeps it from dividing by it.
    if (!v) return 0;
    const Rect r = v->rect();
    return scrollDirection == ScrollDirection::Vertical ? r.height : r.width;
}

void ListScroller::JumpTo(float position) {
    scrolling_ = false;
    scrollDone_ = nullptr;
    SetPosition(position);
}

void ListScroller::ScrollTo(float position, float duration, Ease ease, std::function<void()> onComplete) {
    scrolling_ = false;
    scrollDone_ = nullptr;
    // Written as a negation so that a NaN duration also lands here and does not reach the division
    // in Update.
    if (!(duration > 0)) {
        SetPosition(position);
        if (onComplete) onComplete();
        return;
    }
    scrollFrom_ = position_;
    scrollTo_ = std::clamp(position, 0.0f, range_);
    scrollDuration_ = duration;
    scrollElapsed_ = 0;
    scrollEase_ = ease;
    scrollDone_ = std::move(onComplete);
    scrolling_ = true;
}

void ListScroller::Update() {
    // A scroll started during a drag waits: its elapsed time stands still until the drag ends.
    if (!scrolling_ || dragging_) return;
    scrollElapsed_ += Time::deltaTime();
    const float t = std::min(scrollElapsed_ / scrollDuration_, 1.0f);
    SetPosition(scrollFrom_ + (scrollTo_ - scrollFrom_) * Evaluate(scrollEase_, t));
    if (t >= 1) {
        scrolling_ = false;
        // The state is cleared before the callback runs, so the callback can start another
        // ScrollTo without having it wiped here.
        auto done = std::move(scrollDone_);
        scrollDone_ = nullptr;
        if (done) done();
    }
}

bool ListScroller::PointerAlong(const PointerEventData& e, float& along) const {
    const RectTransform* v = viewport.get();
    if (!v) v = dynamic_cast<const RectTransform*>(transform());
    Vector2 local;
    if (!v || !RectTransformUtility::ScreenPointToLocalPointInRectangle(v, e.position, local)) return false;
    // The sign makes a pull up or to the left increase the value, and with it the position.
    along = scrollDirection == ScrollDirection::Vertical ? local.y : -local.x;
    return true;
}

void ListScroller::OnBeginDrag(PointerEventData& e) {
    dragging_ = false;
    if (!draggable || !isActiveAndEnabled() || e.button != PointerEventData::InputButton::Left) return;
    if (!PointerAlong(e, dragStartPointer_)) return;
    scrolling_ = false;
    scrollDone_ = nullptr;
    dragStartPosition_ = position_;
    dragging_ = true;
}

void ListScroller::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    float along = 0;
    const float length = ViewportLength();
    if (length <= 0 || !PointerAlong(e, along)) return;
    // Pulling the content towards the start (up, or left) brings later items in.
    SetPosition(dragStartPosition_ + (along - dragStartPointer_) / length * scrollSensitivity);
}

void ListScroller::OnEndDrag(PointerEventData& e) {
    // Releasing another button leaves a left-button drag running.
    if (e.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ListScroller::RemapReferences(const CloneMap& map) { viewport = map.Map(viewport); }

void ListScroller::Dump(std::ostream& out) const { out << " position=" << position_ << " range=" << range_; }

}  // namespace engine

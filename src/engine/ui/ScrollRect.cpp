// Scroll rects: dragging, wheel, inertia, elastic or clamped bounds, normalised positions.
#include "engine/ui/ScrollRect.h"

#include "engine/core/Time.h"
#include "engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// Moves a content rectangle inside a view rectangle by writing its anchored position. Drag and
// wheel events place the content directly; LateUpdate then handles inertia and the return to the
// bounds, refreshes the bars and reports a changed normalised position. Bounds measures both
// rectangles in the view's space, and Offset, the normalised positions and the bar sizes build on
// it. OnBeginDrag must succeed before OnDrag acts. In a copy, RemapReferences has to run before
// the bars can drive it, as the constructor copies their references but registers no listeners.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Cloneable<ScrollRect>(other),
      content(other.content),
      viewport(other.viewport),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movementType(other.movementType),
      elasticity(other.elasticity),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity) {
    // The copy links itself to the bars once its references point into the copied tree.
    horizontalBar_ = other.horizontalBar_;
    verticalBar_ = other.verticalBar_;
}

void ScrollRect::Link(Ref<Scrollbar>& slot, std::uint64_t& listener, Scrollbar* bar, int axis) {
    // The old bar must lose its listener before the slot is overwritten, or it would go on
    // scrolling this content.
    if (Scrollbar* old = slot.get(); old && listener) old->onValueChanged.RemoveListener(listener);
    listener = 0;
    slot = bar;
    if (!bar) return;
    // The listener holds a Ref and checks it on each call, because the bar can outlive the scroll
    // rect.
    Ref<ScrollRect> self(this);
    listener = bar->onValueChanged.AddListener([self, axis](float v) {
        if (ScrollRect* s = self.get()) s->SetNormalized(v, axis);
    });
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) { Link(horizontalBar_, horizontalListener_, bar, 0); }
void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) { Link(verticalBar_, verticalListener_, bar, 1); }

void ScrollRect::UpdateScrollbars() {
    if (!content) return;
    Rect view;
    Rect b;
    Bounds(view, b);
    if (Scrollbar* h = horizontalBar_.get()) {
        h->SetSize(b.width > 0 ? std::clamp(view.width / b.width, 0.0f, 1.0f) : 1.0f);
        // Set without notifying, otherwise the bar's listener would call SetNormalized and write
        // the content's position back.
        h->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* v = verticalBar_.get()) {
        v->SetSize(b.height > 0 ? std::clamp(view.height / b.height, 0.0f, 1.0f) : 1.0f);
        v->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::Bounds(Rect& view, Rect& bounds) const {
    RectTransform* v = ViewRect();
    RectTransform* c = content.get();
    view = v ? v->rect() : Rect{};
    bounds = view;
    if (!v || !c) return;
    const auto corners = c->GetWorldCorners();
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const Vector3& w : corners) {
        // Taking the extremes of all four corners gives an upright box even when the content is
        // rotated against the view.
        const Vector3 p = v->InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 ScrollRect::Offset(Vector2 delta) const {
    Rect view;
    Rect b;
    Bounds(view, b);
    b.x += delta.x;
    b.y += delta.y;
    Vector2 offset;
    const auto axis = [](float viewMin, float viewMax, float bMin, float bMax) {
        // Content smaller than the view rests at its top or left edge.
        if (bMax - bMin <= viewMax - viewMin) return viewMin - bMin;
        // With a view from 0 to 200 and content 500 wide, content starting at 30 gives -30, and
        // content from -350 to 150 gives 50.
        if (bMin > viewMin) return viewMin - bMin;
        if (bMax < viewMax) return viewMax - bMax;
        return 0.0f;
    };
    if (horizontal) offset.x = axis(view.xMin(), view.xMax(), b.xMin(), b.xMax());
    if (vertical) {
        // Vertical content smaller than the view rests at the top.
        if (b.height <= view.height) {
            // Y grows upwards, so the top edges are matched here; axis would match the lower ones.
            // Content from 0 to 80 in a view from 0 to 200 gives 120.
            offset.y = view.yMax() - b.yMax();
        } else {
            offset.y = axis(view.yMin(), view.yMax(), b.yMin(), b.yMax());
        }
    }
    return offset;
}

void ScrollRect::MoveContent(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 now = c->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (!(position == now)) c->SetAnchoredPosition(position);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    RectTransform* v = ViewRect();
    if (!v || !RectTransformUtility::ScreenPointToLocalPointInRectangle(v, e.position, pointerStart_)) return;
    contentStart_ = content->anchoredPosition();
    lastPosition_ = contentStart_;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), e.position, local)) return;
    // Measured from the start of the drag, not from the last event, so the corrections made below
    // do not add up over the drag.
    Vector2 position = contentStart_ + (local - pointerStart_);
    const Vector2 offset = Offset(position - content->anchoredPosition());
    if (movementType == MovementType::Clamped) {
        position += offset;
    } else if (movementType == MovementType::Elastic) {
        // Beyond the bounds the content follows the pointer less and less.
        Rect view;
        Rect b;
        Bounds(view, b);
        const auto rubber = [](float over, float size) {
            if (size <= 0) return 0.0f;
            // Turns the real overshoot into a smaller visible one that stays below size: 100
            // beyond a view of 200 shows as about 43.
            return (1 - 1 / (std::fabs(over) * 0.55f / size + 1)) * size * (over < 0 ? -1.0f : 1.0f);
        };
        position.x += offset.x - rubber(offset.x, view.width);
        position.y += offset.y - rubber(offset.y, view.height);
    }
    MoveContent(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    // The velocity is kept, so LateUpdate can carry on the movement.
    if (e.button == PointerEventData::InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    Vector2 position = content->anchoredPosition() + delta * (scrollSensitivity * 20.0f);
    if (movementType == MovementType::Clamped) position += Offset(position - content->anchoredPosition());
    MoveContent(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    // The velocity below divides by dt, so a frame without elapsed time moves nothing.
    if (dt > 0) {
        Vector2 position = c->anchoredPosition();
        const Vector2 offset = Offset({});
        if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
            for (int axis = 0; axis < 2; ++axis) {
                float& p = axis == 0 ? position.x : position.y;
                float& v = axis == 0 ? velocity_.x : velocity_.y;
                const float o = axis == 0 ? offset.x : offset.y;
                if (movementType == MovementType::Elastic && o != 0) {
                    // Back inside over about `elasticity` seconds.
                    const float k = std::clamp(dt / std::max(elasticity, 0.001f), 0.0f, 1.0f);
                    p += o * k;
                    // Each step covers just a share of the distance, so the last half unit is
                    // closed at once. With dt 0.02 and elasticity 0.1, an offset of 50 shrinks to
                    // 40.
                    if (std::fabs(o * (1 - k)) < 0.5f) p += o * (1 - k);
                    v = 0;
                } else if (inertia) {
                    // The power of dt makes the decay independent of the frame rate: at 0.135,
                    // 1000 units per second fall to 135 after one second.
                    v *= std::pow(decelerationRate, dt);
                    if (std::fabs(v) < 1) v = 0;
                    p += v * dt;
                } else {
                    v = 0;
                }
            }
            if (movementType == MovementType::Clamped) position += Offset(position - c->anchoredPosition());
            MoveContent(position);
        }
        if (dragging_ && inertia) {
            const Vector2 now = c->anchoredPosition();
            const Vector2 fresh = (now - lastPosition_) / dt;
            // Smooths the speed over several frames: at dt 0.02 a fifth of the difference is
            // taken, from 0.1 upwards all of it.
            velocity_ = velocity_ + (fresh - velocity_) * std::min(dt * 10, 1.0f);
        }
        lastPosition_ = c->anchoredPosition();
    }
    UpdateScrollbars();
    const Vector2 n = normalizedPosition();
    if (!(n == lastNormalized_)) {
        // Stored before the event, so a listener that scrolls again is reported in the next frame.
        lastNormalized_ = n;
        onValueChanged.Invoke(n);
    }
}

float ScrollRect::horizontalNormalizedPosition() const {
    Rect view;
    Rect b;
    Bounds(view, b);
    if (b.width <= view.width) return view.xMin() > b.xMin() ? 1.0f : 0.0f;
    // Content from -75 to 425 in a view from 0 to 200 has 300 hidden, giving 75 / 300 = 0.25.
    return (view.xMin() - b.xMin()) / (b.width - view.width);
}

float ScrollRect::verticalNormalizedPosition() const {
    Rect view;
    Rect b;
    Bounds(view, b);
    if (b.height <= view.height) return view.yMin() > b.yMin() ? 1.0f : 0.0f;
    return (view.yMin() - b.yMin()) / (b.height - view.height);
}

// Inverse of the normalised getters for content larger than the view. It raises no event itself,
// ignores the horizontal and vertical switches and does not clamp, so 1.2 goes past the end.
void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(value)) return;
    Rect view;
    Rect b;
    Bounds(view, b);
    const float hidden = axis == 0 ? b.width - view.width : b.height - view.height;
    const float contentMin = axis == 0 ? b.xMin() : b.yMin();
    const float viewMin = axis == 0 ? view.xMin() : view.yMin();
    // With 300 hidden and the view starting at 0, value 0.5 wants the content's edge at -150; from
    // -60 the shift is -90.
    const float wanted = viewMin - value * hidden;
    Vector2 p = c->anchoredPosition();
    (axis == 0 ? p.x : p.y) += wanted - contentMin;
    c->SetAnchoredPosition(p);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalized(v.x, 0);
    SetNormalized(v.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

void ScrollRect::RemapReferences(const CloneMap& map) {
    content = map.Map(content);
    viewport = map.Map(viewport);
    Scrollbar* h = map.Map(horizontalBar_).get();
    Scrollbar* v = map.Map(verticalBar_).get();
    // Emptied first, so that Link finds no old bar and removes no listener from it.
    horizontalBar_ = nullptr;
    verticalBar_ = nullptr;
    horizontalListener_ = verticalListener_ = 0;
    SetHorizontalScrollbar(h);
    SetVerticalScrollbar(v);
}

void ScrollRect::Dump(std::ostream& out) const {
    if (content) out << " normalized=" << normalizedPosition();
    if (dragging_) out << " dragging";
}

}  // namespace engine

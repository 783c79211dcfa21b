// engine::ScrollRect: drags its content inside its viewport, with clamped, elastic or free movement,
// inertia after a drag, the wheel, and normalised positions (0 at the left or bottom, 1 at the right or top).
#pragma once

#include "engine/core/Component.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Scrollbar;

class ScrollRect : public Cloneable<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll rect's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    UIEvent<Vector2> onValueChanged;

    // Linked both ways: the scroll rect follows the bar's value, and sets the bar's value and size from
    // its content every frame. Null unlinks.
    Scrollbar* horizontalScrollbar() const { return horizontalBar_.get(); }
    Scrollbar* verticalScrollbar() const { return verticalBar_.get(); }
    void SetHorizontalScrollbar(Scrollbar* bar);
    void SetVerticalScrollbar(Scrollbar* bar);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    void OnInitializePotentialDrag(PointerEventData& e) override { velocity_ = {}; (void)e; }
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    RectTransform* ViewRect() const;
    // Content and view bounds in the view's space.
    void Bounds(Rect& view, Rect& content) const;
    // How far the content lies outside the view when moved by delta (0 inside).
    Vector2 Offset(Vector2 delta) const;
    void MoveContent(Vector2 anchoredPosition);
    void SetNormalized(float value, int axis);
    void Link(Ref<Scrollbar>& slot, std::uint64_t& listener, Scrollbar* bar, int axis);
    void UpdateScrollbars();

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 lastPosition_;
    Vector2 lastNormalized_{-1, -1};
    Ref<Scrollbar> horizontalBar_;
    Ref<Scrollbar> verticalBar_;
    std::uint64_t horizontalListener_ = 0;
    std::uint64_t verticalListener_ = 0;
};

}  // namespace engine

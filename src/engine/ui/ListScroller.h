// engine::ListScroller: the scroll position of a virtualised list, in item units (0 shows the first item
// at the start of the viewport), clamped to 0..its range. Dragging moves it by the pointer's travel over
// the viewport's length times the sensitivity; JumpTo sets it at once; ScrollTo eases it to a target
// over a duration in scaled time. Every change is reported through onValueChanged. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/input/EventSystem.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UIEvent.h"

#include <functional>

namespace engine {

class RectTransform;

class ListScroller : public Cloneable<ListScroller>,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    enum class ScrollDirection { Vertical, Horizontal };

    ListScroller() = default;
    // A copy keeps the settings, not the listeners or a running scroll.
    ListScroller(const ListScroller& other);

    Ref<RectTransform> viewport;  // null: the scroller's own rectangle
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    float scrollSensitivity = 1.0f;
    bool draggable = true;
    UIEvent<float> onValueChanged;

    float position() const { return position_; }
    // Clamped to 0..range; reports a change.
    void SetPosition(float position);
    float range() const { return range_; }
    void SetRange(float maxPosition);
    // The viewport's length along the scroll direction.
    float ViewportLength() const;

    // Stops a running scroll and moves at once.
    void JumpTo(float position);
    // Eases from the present position to the target over duration seconds (at once when not above 0);
    // onComplete runs when it arrives. A new jump or scroll replaces a running one without its callback.
    void ScrollTo(float position, float duration, Ease ease, std::function<void()> onComplete = {});
    bool isScrolling() const { return scrolling_; }
    bool isDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    bool PointerAlong(const PointerEventData& e, float& along) const;

    float position_ = 0;
    float range_ = 0;
    bool dragging_ = false;
    float dragStartPointer_ = 0;
    float dragStartPosition_ = 0;
    bool scrolling_ = false;
    float scrollFrom_ = 0;
    float scrollTo_ = 0;
    float scrollDuration_ = 0;
    float scrollElapsed_ = 0;
    Ease scrollEase_ = Ease::Unset;
    std::function<void()> scrollDone_;
};

}  // namespace engine

// The layout contract of UI elements and controllers: an element reports its minimum, preferred and
// flexible sizes per axis with a priority; a controller sizes its own rectangle (a fitter) or places its
// children (a layout group). LayoutUtility reads a rectangle's sizes from the elements on its object;
// LayoutRebuilder runs every enabled controller in the frame's layout phase and from
// Canvas::ForceUpdateCanvases. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

class RectTransform;

// A size of -1 means "no opinion": the element does not take part in that size.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    // Called before the sizes are read, horizontal before vertical, children before parents.
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    // Among the elements of one object, only those of the highest priority count.
    virtual int layoutPriority() const = 0;
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    // Horizontal for every controller first (parents before children), then vertical.
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Sizes its own rectangle.
class ILayoutSelfController : public ILayoutController {};
// Places and sizes its children.
class ILayoutGroup : public ILayoutController {};

// Marks an object as ignored by layout groups (ignoreLayout) or overrides its sizes; a field below 0
// leaves the size to the other elements. Priority 1, above the graphics' 0.
class LayoutElement : public Cloneable<LayoutElement>, public ILayoutElement {
public:
    LayoutElement() { SetReceivesUpdates(false); }
    LayoutElement(const LayoutElement&) = default;

    bool ignoreLayout = false;
    float minWidthValue = -1;
    float minHeightValue = -1;
    float preferredWidthValue = -1;
    float preferredHeightValue = -1;
    float flexibleWidthValue = -1;
    float flexibleHeightValue = -1;
    int layoutPriorityValue = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return layoutPriorityValue; }
};

class LayoutUtility {
public:
    // Axis 0 is horizontal, 1 vertical. Each size is the largest value among the active, enabled
    // elements on the rectangle's object that share the highest priority with an opinion (>= 0); with no
    // opinion: min 0, preferred 0, flexible 0. The preferred size is never below the min size. A null
    // rectangle gives 0.
    static float GetMinSize(const RectTransform* rect, int axis);
    static float GetPreferredSize(const RectTransform* rect, int axis);
    static float GetFlexibleSize(const RectTransform* rect, int axis);
    static float GetMinWidth(const RectTransform* rect) { return GetMinSize(rect, 0); }
    static float GetMinHeight(const RectTransform* rect) { return GetMinSize(rect, 1); }
    static float GetPreferredWidth(const RectTransform* rect) { return GetPreferredSize(rect, 0); }
    static float GetPreferredHeight(const RectTransform* rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleWidth(const RectTransform* rect) { return GetFlexibleSize(rect, 0); }
    static float GetFlexibleHeight(const RectTransform* rect) { return GetFlexibleSize(rect, 1); }
    // The property by the rule above; source (when given) gets the element that gave it, or null.
    static float GetLayoutProperty(const RectTransform* rect, float (ILayoutElement::*property)() const,
                                   float defaultValue, ILayoutElement** source = nullptr);
};

// Runs the layout controllers. A controller component registers itself while enabled (Track in
// OnEnable, Untrack in OnDisable); Rebuild runs every tracked controller that is active and enabled:
// the elements' inputs children first, then the controllers parents first, horizontal before vertical.
class LayoutRebuilder {
public:
    // The component must also be an ILayoutController (anything else is ignored).
    static void Track(Component* controller);
    static void Untrack(Component* controller);
    // Every tracked controller of the scene.
    static void RebuildAll();
    // Only the controllers on root and its descendants.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(LayoutRebuilder);

// Sizes its own rectangle to the min or preferred size of its elements, per axis.
class ContentSizeFitter : public Cloneable<ContentSizeFitter>, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    ContentSizeFitter() { SetReceivesUpdates(false); }
    ContentSizeFitter(const ContentSizeFitter&) = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void OnEnable() override;
    void OnDisable() override;
    void Dump(std::ostream& out) const override;
};

}  // namespace engine

// engine::RectTransform: the transform of UI objects. A rectangle laid out in its parent's rectangle by
// anchors, pivot, anchored position and size delta; the local position follows from them.
//
// Layout: the parent rectangle P (zero when the parent is no RectTransform). Size = P.size x (anchorMax -
// anchorMin) + sizeDelta. The rectangle lies around the pivot: rect.x = -pivot.x x width. The local
// position is the anchor reference point P.min + P.size x (anchorMin + (anchorMax - anchorMin) x pivot)
// plus anchoredPosition. Changing the parent's rectangle moves the children and keeps their anchored
// positions; writing localPosition directly (a move tween) moves the anchored position with it.
// SetParent(p, true) keeps the world position (the anchored position is derived anew in the new parent's
// rectangle); SetParent(p, false) keeps the anchored position (the local position follows the new parent's
// rectangle). Anchors, pivot and size delta stay as they are either way. Main thread only.
#pragma once

#include "engine/core/Transform.h"

#include <array>

namespace engine {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 min() const { return {x, y}; }
    constexpr Vector2 max() const { return {x + width, y + height}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Min edges included, max edges excluded.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r);

class RectTransform : public Cloneable<RectTransform, Transform> {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& other) = default;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 anchoredPosition() const;
    Vector3 anchoredPosition3D() const;
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 offsetMin() const;  // lower-left corner relative to the lower-left anchor
    Vector2 offsetMax() const;  // upper-right corner relative to the upper-right anchor

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetSizeDelta(Vector2 v);
    // Keeps the anchored position: the rectangle moves around the new pivot.
    void SetPivot(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, inset from it, with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in local space, around the pivot.
    Rect rect() const;
    // Corners in local and world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    // Brings this transform and its ancestors in line with their layout (done by every setter and getter;
    // needed only before reading world values after the parent's rectangle changed).
    void ForceUpdateRectTransforms() const;

    void Dump(std::ostream& out) const override;

protected:
    void OnBeforeParentChange() override;
    void OnParentChanged(bool worldPositionStays) override;
    void AdoptFrom(Transform& old) override;

private:
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    // Reconciles the anchored position with a direct write of the local position, or the local position
    // with a change of the parent's rectangle.
    void Refresh() const;
    void RefreshSubtree() const;
    void RefreshChildren() const;
    void WriteLocal();
    void BeginLayoutChange() const { RefreshSubtree(); }
    void EndLayoutChange();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_{};
    mutable Vector3 syncedLocal_{};
    mutable Rect syncedParentRect_{};
    mutable bool synced_ = false;
};

class Camera;

// Screen-space helpers. Canvases map world space to screen pixels (origin lower left), so a screen point
// is a world point on the canvas plane. Every canvas is laid out so, whatever its render mode; a camera
// given to these helpers maps the point only for a rectangle outside any canvas.
class RectTransformUtility {
public:
    // The screen point in the rectangle's local space; false when the transform is null.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& local);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                   Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam);
    static Vector2 WorldToScreenPoint(Vector3 world) { return {world.x, world.y}; }
    static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
};

}  // namespace engine

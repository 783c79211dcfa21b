// RectTransform layout: anchors and pivot in the parent's rectangle, kept in step with the local position.
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"

#include <ostream>
#include <vector>

namespace engine {

// Keeps two descriptions of one place in step: the anchored position, measured from anchors in the
// parent's rectangle, and the local position that Transform works with. The last reconciled local
// position and parent rectangle are remembered, and Refresh compares against them to tell which
// side has changed. Setters that alter the layout edit the fields between BeginLayoutChange and
// EndLayoutChange, which writes the local position and then updates the children. World corners
// and screen tests first reconcile the whole chain of ancestors, because their results depend on
// each local position in it.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(x:" << r.x << ", y:" << r.y << ", w:" << r.width << ", h:" << r.height << ")";
}

Rect RectTransform::ParentRect() const {
    // Under a plain Transform there is no rectangle to anchor to, and a default Rect stands in for
    // it.
    if (const auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    // The point in the parent's space from which the anchored position is measured: the pivot
    // picks a place between the two anchors. For a parent spanning -100 to 100, anchors 0.25 and
    // 0.75 and pivot 0, the anchor is 0.25 and the point -100 + 200 * 0.25 = -50.
    const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vector2::Scale(pr.size(), anchor);
}

Rect RectTransform::rect() const {
    const Vector2 parentSize = ParentRect().size();
    // sizeDelta is added to the stretch between the anchors: a parent 200 wide, anchors 0 and 1
    // and a delta of -20 give 180, which a centred pivot places from -90 to 90. With equal anchors
    // it is the size itself. No position enters here, so the rectangle is right even before a
    // Refresh.
    const Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::Refresh() const {
    const Rect pr = ParentRect();
    Vector3 local = localPosition();
    auto* self = const_cast<RectTransform*>(this);
    // A local position written directly since the last sync wins, even if the parent's rectangle
    // changed too, and the anchored position follows from it. Otherwise a new parent rectangle, or
    // a first sync, moves the object to where its anchored position says.
    if (synced_ && !(local == syncedLocal_)) {
        anchoredPosition_ = Vector2{local.x, local.y} - AnchorReference(pr);
    } else if (!synced_ || !(pr == syncedParentRect_)) {
        const Vector2 p = AnchorReference(pr) + anchoredPosition_;
        local = {p.x, p.y, local.z};
        self->SetLocalPosition(local);
    }
    syncedLocal_ = local;
    syncedParentRect_ = pr;
    synced_ = true;
}

void RectTransform::RefreshChildren() const {
    // A plain Transform child ends the descent.
    for (Transform* child : children()) {
        if (const auto* rt = dynamic_cast<const RectTransform*>(child)) rt->RefreshSubtree();
    }
}

void RectTransform::RefreshSubtree() const {
    Refresh();
    RefreshChildren();
}

void RectTransform::ForceUpdateRectTransforms() const {
    std::vector<const RectTransform*> chain;
    for (const Transform* t = this; t; t = t->parent()) {
        if (const auto* rt = dynamic_cast<const RectTransform*>(t)) chain.push_back(rt);
    }
    // Collected from this object upwards, so walking it backwards starts at the outermost
    // ancestor. Plain transforms in between are skipped but do not end the chain.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Refresh();
}

// Here the anchored position is the truth. The written value is remembered as synced, or the next
// Refresh would take it for a move from outside; z is kept.
void RectTransform::WriteLocal() {
    const Rect pr = ParentRect();
    const Vector2 p = AnchorReference(pr) + anchoredPosition_;
    const Vector3 local{p.x, p.y, localPosition().z};
    SetLocalPosition(local);
    syncedLocal_ = local;
    syncedParentRect_ = pr;
    synced_ = true;
}

void RectTransform::EndLayoutChange() {
    WriteLocal();
    // The children's anchors refer to this rectangle, so their local positions must follow its new
    // size or pivot.
    RefreshChildren();
}

Vector2 RectTransform::anchoredPosition() const {
    Refresh();
    return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition().z};
}

// The lower left corner measured from the lower left anchor. With an anchored position of 10, a
// delta of 100 and a centred pivot, offsetMin is -40 and offsetMax 60; their difference is always
// sizeDelta.
Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    BeginLayoutChange();
    anchorMin_ = v;
    EndLayoutChange();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    BeginLayoutChange();
    anchorMax_ = v;
    EndLayoutChange();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    Refresh();
    anchoredPosition_ = v;
    // Moving leaves the rectangle as it was in its own space, so the children need no refresh.
    WriteLocal();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    Refresh();
    anchoredPosition_ = {v.x, v.y};
    const Vector3 local = localPosition();
    // z must be stored first, because WriteLocal takes z from the local position.
    SetLocalPosition({local.x, local.y, v.z});
    WriteLocal();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    BeginLayoutChange();
    sizeDelta_ = v;
    EndLayoutChange();
}

void RectTransform::SetPivot(Vector2 v) {
    BeginLayoutChange();
    pivot_ = v;
    EndLayoutChange();
}

void RectTransform::SetOffsetMin(Vector2 v) {
    BeginLayoutChange();
    // Moves the lower left corner and keeps the upper right one. From position 10, delta 100 and a
    // centred pivot, changing offsetMin from -40 to -20 gives an offset of 20, delta 80 and
    // position 20, so offsetMax stays 60.
    const Vector2 offset = v - (anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_));
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    EndLayoutChange();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    BeginLayoutChange();
    // The mirror case, with the lower left corner kept: changing offsetMax from 60 to 80 gives
    // delta 120 and position 20, and offsetMin stays -40.
    const Vector2 offset = v - (anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_));
    sizeDelta_ += offset;
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    EndLayoutChange();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    BeginLayoutChange();
    const Vector2 parentSize = ParentRect().size();
    if (axis == Axis::Horizontal) {
        // Solves rect() for the delta: a size of 150 in a parent 200 wide with anchors 0 and 1
        // needs -50. The anchored position stays as it is.
        sizeDelta_.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
    } else {
        sizeDelta_.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
    }
    EndLayoutChange();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    BeginLayoutChange();
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool fromMax = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromMax ? 1.0f : 0.0f;
    // References to the fields of the chosen axis, so the assignments below change the members
    // themselves and leave the other axis alone.
    float& aMin = vertical ? anchorMin_.y : anchorMin_.x;
    float& aMax = vertical ? anchorMax_.y : anchorMax_.x;
    float& delta = vertical ? sizeDelta_.y : sizeDelta_.x;
    float& position = vertical ? anchoredPosition_.y : anchoredPosition_.x;
    const float pivot = vertical ? pivot_.y : pivot_.x;
    // Both anchors go to the edge, so the size no longer depends on the parent's.
    aMin = aMax = anchor;
    delta = size;
    // Places the pivot so that the near edge lies at the inset. For the top edge, inset 10, size
    // 40 and pivot 0.5 give -30, with the upper side at -10; from the bottom the same numbers give
    // 30.
    position = fromMax ? -inset - size * (1.0f - pivot) : inset + size * pivot;
    EndLayoutChange();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    // Lower left, upper left, upper right, lower right: the same order as the quad in
    // Graphic::OnPopulateMesh.
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    ForceUpdateRectTransforms();
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (Vector3& c : corners) c = TransformPoint(c);
    return corners;
}

void RectTransform::OnBeforeParentChange() {
    // The world values read for the move and the anchored position kept by it must both be up to date
    // (a fresh object or a direct local write not reconciled yet).
    ForceUpdateRectTransforms();
}

void RectTransform::OnParentChanged(bool worldPositionStays) {
    if (worldPositionStays) {
        // The local position was set to keep the world place: it is the truth in the new parent.
        const Rect pr = ParentRect();
        const Vector3 local = localPosition();
        anchoredPosition_ = Vector2{local.x, local.y} - AnchorReference(pr);
        syncedLocal_ = local;
        syncedParentRect_ = pr;
        synced_ = true;
    } else {
        // The anchored position is kept and the object moves to where it lies in the new parent.
        WriteLocal();
    }
    // Stretched children see a new rectangle when this one's size follows the new parent.
    RefreshChildren();
}

void RectTransform::AdoptFrom(Transform& old) {
    Transform::AdoptFrom(old);
    // Copied before AnchorReference is used below, which depends on the anchors and the pivot. If
    // the old transform was a plain one, this object's own layout values stay.
    if (auto* rt = dynamic_cast<RectTransform*>(&old)) {
        anchorMin_ = rt->anchorMin_;
        anchorMax_ = rt->anchorMax_;
        sizeDelta_ = rt->sizeDelta_;
        pivot_ = rt->pivot_;
    }
    // The adopted local position is the truth: derive the anchored position from it.
    const Rect pr = ParentRect();
    const Vector3 local = localPosition();
    anchoredPosition_ = Vector2{local.x, local.y} - AnchorReference(pr);
    syncedLocal_ = local;
    syncedParentRect_ = pr;
    synced_ = true;
    RefreshChildren();
}

void RectTransform::Dump(std::ostream& out) const {
    // This read reconciles first, so even a dump may write the local position.
    const Vector2 a = anchoredPosition();
    if (!(a == Vector2::zero())) out << " anchored=" << a;
    out << " size=" << rect().size();
    const Vector3 s = localScale();
    if (!(s == Vector3::one())) out << " scale=" << s;
    if (!(localRotation() == Quaternion::identity())) out << " euler=" << localEulerAngles();
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Vector2& local) {
    if (!rect) return false;
    rect->ForceUpdateRectTransforms();
    // Without a camera the screen point is used directly as a world point at z 0.
    const Vector3 p = rect->InverseTransformPoint({screenPoint.x, screenPoint.y, 0});
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, local)) return false;
    // Tested in the rectangle's own space, so rotation and scale of the object are taken into
    // account.
    return rect->rect().Contains(local);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& local) {
    if (!rect) return false;
    // Under a Canvas the camera is ignored and the screen point is taken as a world point.
    if (!cam || rect->GetComponentInParent<Canvas>()) return ScreenPointToLocalPointInRectangle(rect, screenPoint, local);
    rect->ForceUpdateRectTransforms();
    // The distance is taken along world z: a camera at -10 and a rectangle at 5 give 15.
    const float depth = rect->position().z - cam->transform()->position().z;
    const Vector3 p = rect->InverseTransformPoint(cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, depth}));
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    return rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
    if (!cam) return WorldToScreenPoint(world);
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace engine

// Transforms: hierarchy edits, sibling order, lookups by name and path, and world-space values.
#include "engine/core/Transform.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <limits>
#include <ostream>

namespace engine {
namespace {

// Keeps the hierarchy links and works out world values on demand by walking up the parents;
// nothing is cached, so a change to a parent shows in its descendants at once. Each link has two
// sides that must change together: the parent pointer and the entry in the parent's child list, or
// in World's root list for a root. Divisions by a zero scale give 0 here, so flattened axes don't
// put infinities into local values.
float SafeDivide(float a, float b) { return b == 0 ? 0 : a / b; }

Transform* FindDirectChild(const Transform* t, std::string_view name) {
    for (Transform* child : t->children()) {
        if (child->gameObject()->name() == name) return child;
    }
    return nullptr;
}

}  // namespace

Transform::Transform() { SetReceivesUpdates(false); }

Transform::Transform(const Transform& other)
    : Cloneable<Transform>(other),
      localPosition_(other.localPosition_),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go || !alive() || go->dying_) return;
    if (newParent && (!newParent->alive() || newParent->gameObject()->dying_)) {
        Log::Error("SetParent: the new parent of '" + go->name() + "' is destroyed");
        return;
    }
    // Setting the same parent again leaves the sibling order alone.
    if (newParent == parent_) return;
    // IsChildOf is true for the transform itself, so this covers both cases. A cycle would make
    // root() and the world values recurse or loop without end.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: '" + go->name() + "' can't become a child of itself or of one of its descendants");
        return;
    }
    // The hook goes first, so the world values saved below include what an override changes.
    OnBeforeParentChange();
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    // Read before unlinking, while root() still leads to the old root.
    const bool survivor = root()->gameObject()->dontDestroyOnLoad_;
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        World::UnlinkRoot(go);
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        // A new root stays in the scene it was part of.
        go->dontDestroyOnLoad_ = survivor;
        World::LinkAsRoot(go);
    }
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5.
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one();
        localScale_ = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
    }
    // Called with links and kept world values in place, so an override sees the final state and
    // can adjust it.
    OnParentChanged(worldPositionStays);
    World::UpdateHierarchyActivity(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == ancestor) return true;
    }
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds: index " + std::to_string(index) + " of " +
                   std::to_string(childCount()) + " on '" + name() + "'");
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const auto& roots = World::roots();
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    // A root missing from World's list reports 0.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!gameObject()) return;
    if (parent_) {
        auto& siblings = parent_->children_;
        std::erase(siblings, this);
        // The index counts among the remaining siblings: in A, B, C, moving A to 2 gives B, C, A,
        // and larger values clamp to the same place.
        index = std::clamp(index, 0, static_cast<int>(siblings.size()));
        siblings.insert(siblings.begin() + index, this);
        return;
    }
    World::UnlinkRoot(gameObject());
    index = std::clamp(index, 0, static_cast<int>(World::roots().size()));
    World::LinkAsRoot(gameObject(), index);
}

// Relies on the clamp in SetSiblingIndex.
void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b/" finds the same as "a/b".
        if (part.empty()) continue;
        t = FindDirectChild(t, part);
        if (!t) return nullptr;
    }
    // A path made only of slashes never leaves this transform and counts as not found.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

Transform* Transform::FindInDescendants(std::string_view name, bool includeInactive) const {
    for (Transform* child : children_) {
        // Skips the child's whole subtree too.
        if (!includeInactive && !child->gameObject()->activeInHierarchy()) continue;
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = child->FindInDescendants(name, includeInactive)) return found;
    }
    return nullptr;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion world) {
    // The parent's inverse cancels the parent's factor in rotation(), leaving just the local part.
    localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
    // Multiplied per axis without regard to rotation, so under a rotated parent with uneven scale
    // it only approximates the true extent.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (5, 0, 0), the point
    // (1, 0, 0) becomes (7, 0, 0).
    const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse, outermost parent first: (7, 0, 0) less 5 is 2, divided by
    // 2 is 1. An axis with zero scale can't be recovered and gives 0.
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vector3 unrotated = localRotation_.Inverse() * (inParent - localPosition_);
    return {SafeDivide(unrotated.x, localScale_.x), SafeDivide(unrotated.y, localScale_.y),
            SafeDivide(unrotated.z, localScale_.z)};
}

void Transform::Dump(std::ostream& out) const {
    // Default values are left out, so an untouched transform prints nothing.
    if (!(localPosition_ == Vector3::zero())) out << " pos=" << localPosition_;
    if (!(localScale_ == Vector3::one())) out << " scale=" << localScale_;
    if (!(localRotation_ == Quaternion::identity())) out << " euler=" << localEulerAngles();
}

void Transform::AdoptFrom(Transform& old) {
    localPosition_ = old.localPosition_;
    localRotation_ = old.localRotation_;
    localScale_ = old.localScale_;
    parent_ = old.parent_;
    old.parent_ = nullptr;
    // Replacing the entry in place keeps the sibling index.
    if (parent_) std::replace(parent_->children_.begin(), parent_->children_.end(), &old, this);
    children_ = std::move(old.children_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    old.children_.clear();
    // Without this the children would still point at the old transform.
    for (Transform* child : children_) child->parent_ = this;
}

}  // namespace engine

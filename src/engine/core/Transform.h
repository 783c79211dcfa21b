// engine::Transform: an object's place in the hierarchy (parent, ordered children) and its local
// position, rotation and scale; world values are computed through the parents.
//
// UI objects use a derived transform (RectTransform) instead. Every object has exactly one transform, made
// when the object is made: GameObject::CreateWith<RectTransform>(name, parent) makes an object with a
// derived transform; obj->ReplaceTransform<RectTransform>() swaps the transform of an existing object,
// keeping its parent, children, sibling place and local values (Refs to the old transform read null).
// A derived transform derives from Cloneable<Derived, Transform> so that Instantiate copies it, and may
// override OnBeforeParentChange and OnParentChanged to recompute what depends on its parent.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class Transform : public Cloneable<Transform> {
public:
    Transform();
    Transform(const Transform& other);  // local values only; no parent, no children

    Transform* parent() const { return parent_; }
    // Moves this transform under parent (null: to the scene root), appended as the last child. With
    // worldPositionStays the world position, rotation and scale are kept. Refused (error log) when parent is
    // this transform or one of its descendants.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself

    int childCount() const { return static_cast<int>(children_.size()); }
    // Null (error log) when index is out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    // Clamped into range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names "a/b/c"; null when missing. Inactive children count.
    Transform* Find(std::string_view path) const;
    // Depth-first among descendants (not itself); only active ones unless includeInactive.
    Transform* FindInDescendants(std::string_view name, bool includeInactive = false) const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    void Dump(std::ostream& out) const override;

protected:
    // Before a SetParent that will move this transform, while the old parent is still in place (its world
    // values are read right after).
    virtual void OnBeforeParentChange() {}
    // After the parent changed (also when moved to or from the root); worldPositionStays as given to
    // SetParent: true when the world position, rotation and scale were kept, false when the local values
    // were.
    virtual void OnParentChanged(bool worldPositionStays) { (void)worldPositionStays; }
    // Takes over the hierarchy place and local values of the transform it replaces.
    virtual void AdoptFrom(Transform& old);

private:
    friend class World;
    friend class GameObject;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine

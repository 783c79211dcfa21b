// engine::CanvasGroup: alpha, interactability and raycast blocking for a whole subtree of UI elements,
// and the raycast filter interface that groups and masks implement.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A component that may veto a raycast hit on its object's subtree at a screen point.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

class CanvasGroup : public Cloneable<CanvasGroup>, public ICanvasRaycastFilter {
public:
    CanvasGroup() { SetReceivesUpdates(false); }
    CanvasGroup(const CanvasGroup&) = default;

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);  // clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    bool IsRaycastLocationValid(Vector2) const override { return blocksRaycasts; }

    // The alpha that reaches an object: the product of the enabled groups on it and its ancestors, up to
    // and including a group that ignores its parents.
    static float EffectiveAlpha(const GameObject* go);
    // False when an enabled group on the object or an ancestor is not interactable (up to a group that
    // ignores its parents).
    static bool AllowsInteraction(const GameObject* go);

    void Dump(std::ostream& out) const override;

private:
    float alpha_ = 1.0f;
};

}  // namespace engine

// engine::Mask: clips its subtree to its rectangle; raycasts outside it miss the children too.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

class Mask : public Cloneable<Mask>, public ICanvasRaycastFilter {
public:
    Mask() { SetReceivesUpdates(false); }
    Mask(const Mask&) = default;

    bool showMaskGraphic = true;

    // Inside the object's rectangle (always true while the mask is disabled or inactive).
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;
    void Dump(std::ostream& out) const override;
};

}  // namespace engine

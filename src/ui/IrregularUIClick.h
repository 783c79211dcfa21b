// IrregularUIClick: a picture whose touch area is the polygon collider of its object instead of its
// rectangle; a touch inside the rectangle but outside the polygon goes to whatever lies beneath.
// Main thread only.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PolygonCollider2D.h"

namespace bingo {

class IrregularUIClick : public engine::Cloneable<IrregularUIClick, engine::Image>, public engine::ICanvasRaycastFilter {
public:
    IrregularUIClick() = default;
    IrregularUIClick(const IrregularUIClick& other) : Cloneable<IrregularUIClick, engine::Image>(other) {}

    // The polygon collider of its own object, looked up when first needed; null without one.
    engine::PolygonCollider2D* Polygon() const;

    // Whether a touch at the screen point hits the picture: the point on the picture's plane lies inside
    // the polygon in x and y. No polygon: nothing hits.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint) const override;

private:
    mutable engine::Ref<engine::PolygonCollider2D> _polygon;
    mutable bool lookedUp_ = false;
};

}  // namespace bingo

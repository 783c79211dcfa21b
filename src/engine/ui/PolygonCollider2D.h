// PolygonCollider2D: a polygon in its object's local plane (x, y), for hit tests of irregular touch areas.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine {

class PolygonCollider2D : public Cloneable<PolygonCollider2D> {
public:
    PolygonCollider2D() { SetReceivesUpdates(false); }
    PolygonCollider2D(const PolygonCollider2D&) = default;

    std::vector<Vector2> points;  // local, in order; fewer than three contain nothing
    Vector2 offset;

    // Whether the world point lies inside the polygon (even-odd rule), in x and y; false while disabled.
    bool OverlapPoint(Vector2 worldPoint) const;
};

}  // namespace engine

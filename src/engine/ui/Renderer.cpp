// Renderers, the polygon collider, and their view template types.
#include "engine/ui/Renderer.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Material.h"
#include "engine/ui/PolygonCollider2D.h"

namespace engine {

// Sets a renderer's first material, tests world points against polygon colliders and registers the
// template fields of the component types. The registration runs while the program's globals are
// initialised and binds each key to a member, a setter or a parser. A material from a template
// therefore goes through SetMaterial, which fills the first slot and leaves further ones alone.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials.empty()) {
        materials.push_back(std::move(m));
    } else {
        materials.front() = std::move(m);
    }
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const {
    // Fewer than three points enclose no area; the check also keeps points.size() - 1 from
    // wrapping round on an empty list.
    if (!isActiveAndEnabled() || points.size() < 3) return false;
    const Transform* t = transform();
    const Vector3 local = t ? t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->position().z})
                            : Vector3{worldPoint.x, worldPoint.y, 0};
    const Vector2 p{local.x - offset.x, local.y - offset.y};
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const Vector2 a = points[i], b = points[j];
        // Counts the edges crossed by a ray to the right; an odd count is inside. The first
        // condition skips horizontal edges, so b.y - a.y is not zero. In the square (0,0) (2,0)
        // (2,2) (0,2) the point (1,1) crosses just the edge at x = 2.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

namespace {

template <class T>
void RendererFields(ComponentTypes::Fields<T>& t) {
    t.template Field<std::shared_ptr<Material>>("material", [](T& c, std::shared_ptr<Material> m) { c.SetMaterial(std::move(m)); });
    t.template Member<int>("sortingOrder", &T::sortingOrder);
}

[[maybe_unused]] const bool kRendererTypes = [] {
    ComponentTypes::Define<MeshRenderer>("MeshRenderer", [](auto& t) { RendererFields(t); });
    ComponentTypes::Define<SpriteRenderer>("SpriteRenderer", [](auto& t) {
        RendererFields(t);
        t.template Member<Color>("color", &SpriteRenderer::color);
    });
    ComponentTypes::Define<ParticleSystemRenderer>("ParticleSystemRenderer", [](auto& t) { RendererFields(t); });
    ComponentTypes::Define<PolygonCollider2D>("PolygonCollider2D", [](auto& t) {
        t.template Member<Vector2>("offset", &PolygonCollider2D::offset);
        t.Custom("points", [](PolygonCollider2D& c, const nlohmann::json& v, const TemplateContext&) {
            if (!v.is_array()) return false;
            std::vector<Vector2> points;
            for (const auto& p : v) {
                if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return false;
                points.push_back({p[0].get<float>(), p[1].get<float>()});
            }
            // Assigned once the whole list has parsed, so a malformed entry leaves the old points
            // in place.
            c.points = std::move(points);
            return true;
        });
    });
    return true;
}();

}  // namespace

}  // namespace engine

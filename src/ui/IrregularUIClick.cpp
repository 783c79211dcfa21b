// The polygon touch area of irregular pictures.
#include "ui/IrregularUIClick.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/ui/Material.h"

namespace bingo {

engine::PolygonCollider2D* IrregularUIClick::Polygon() const {
    if (!lookedUp_ || !_polygon) {
        lookedUp_ = true;
        _polygon = GetComponent<engine::PolygonCollider2D>();
    }
    return _polygon.get();
}

bool IrregularUIClick::IsRaycastLocationValid(engine::Vector2 screenPoint) const {
    const engine::PolygonCollider2D* polygon = Polygon();
    // Canvases map screen pixels onto world space: the screen point is the world point on the picture's plane.
    return polygon && polygon->OverlapPoint(screenPoint);
}

[[maybe_unused]] const bool kIrregularUIClickType =
    engine::ComponentTypes::Define<IrregularUIClick>("IrregularUIClick", [](auto& t) {
        t.template Field<engine::Color>("color", [](IrregularUIClick& c, engine::Color v) { c.SetColor(v); });
        t.template Field<bool>("raycastTarget", [](IrregularUIClick& c, bool v) { c.raycastTarget = v; });
        t.template Field<std::shared_ptr<engine::Sprite>>(
            "sprite", [](IrregularUIClick& c, std::shared_ptr<engine::Sprite> s) { c.SetSprite(std::move(s)); });
        t.template Field<std::shared_ptr<engine::Material>>(
            "material", [](IrregularUIClick& c, std::shared_ptr<engine::Material> m) { c.SetMaterial(std::move(m)); });
    });

}  // namespace bingo

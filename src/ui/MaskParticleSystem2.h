// MaskParticleSystem2: clips the effects inside a scrolling list to the list's visible rectangle by writing
// the rectangle, in world units, into the materials of its object's particle systems, images and renderers
// ("_MinX", "_MaxX", "_MinY", "_MaxY"). It clips when created and once more 1.5 s later; the scripts call
// Limit again when the list's content changes. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Material.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
class MeshRenderer;
class ParticleSystem;
class RectTransform;
class SpriteRenderer;
}  // namespace engine

namespace bingo {

class MaskParticleSystem2 : public engine::Cloneable<MaskParticleSystem2> {
public:
    MaskParticleSystem2() { SetReceivesUpdates(false); }
    MaskParticleSystem2(const MaskParticleSystem2&) = default;

    engine::Ref<engine::Transform> m_canvas;
    engine::Ref<engine::RectTransform> scrollView_rectTrans;
    float m_halfWidth = 0;
    float m_halfHeight = 0;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
    std::vector<engine::Ref<engine::Image>> images;
    std::vector<engine::Ref<engine::MeshRenderer>> renders;
    std::vector<engine::Ref<engine::SpriteRenderer>> spriteRenderers;
    std::vector<std::shared_ptr<engine::Material>> m_materialList;
    float top = 0;
    float bottom = 0;
    float timer = 1.5f;

    // One clipping pass; nothing without scrollView_rectTrans.
    void Limit();
    // (x - halfWidth, y + halfHeight, x + halfWidth, y - halfHeight): min x, max y, max x, min y.
    engine::Vector4 CalculateArea(engine::Vector3 position) const;

    static constexpr float kRepeatDelay = 1.5f;

protected:
    void Awake() override;
};

}  // namespace bingo

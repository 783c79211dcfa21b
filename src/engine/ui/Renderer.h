// Renderers of effect objects as data: mesh, sprite and particle renderers with their materials. Nothing
// is drawn; clipping effects write their rectangle into these materials.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class Sprite;

class Renderer : public Cloneable<Renderer> {
public:
    Renderer() { SetReceivesUpdates(false); }
    Renderer(const Renderer&) = default;

    std::vector<std::shared_ptr<Material>> materials;
    // The first material, or null.
    std::shared_ptr<Material> material() const { return materials.empty() ? nullptr : materials.front(); }
    void SetMaterial(std::shared_ptr<Material> m);
    int sortingOrder = 0;
};

class MeshRenderer : public Cloneable<MeshRenderer, Renderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer&) = default;
};

class SpriteRenderer : public Cloneable<SpriteRenderer, Renderer> {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
};

// The renderer beside a particle system.
class ParticleSystemRenderer : public Cloneable<ParticleSystemRenderer, Renderer> {
public:
    ParticleSystemRenderer() = default;
    ParticleSystemRenderer(const ParticleSystemRenderer&) = default;
};

}  // namespace engine

// engine::Graphic: base of the visible UI elements (images, texts): a colour, a material, whether it
// catches raycasts, and the hit test the event system runs on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Mesh.h"

#include <memory>

namespace engine {

class Canvas;
class Material;
class RectTransform;
class Texture2D;

class Graphic : public Cloneable<Graphic> {
public:
    Graphic() { SetReceivesUpdates(false); }
    Graphic(const Graphic&) = default;

    Color color() const { return color_; }
    void SetColor(Color c) {
        color_ = c;
        SetVerticesDirty();
    }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    bool raycastTarget = true;

    // Null reads as the default material (a shared plain one).
    const std::shared_ptr<Material>& material() const;
    void SetMaterial(std::shared_ptr<Material> m) {
        material_ = std::move(m);
        materialOwner_ = nullptr;
    }
    // This graphic's own copy of its material, made on first use (and again for a copied graphic), so
    // that property writes reach no other graphic.
    const std::shared_ptr<Material>& InstanceMaterial();
    bool hasOwnMaterial() const { return material_ != nullptr; }

    // The renderer's own alpha, apart from the colour (cross fades and toggles use it). 0..1.
    float canvasRendererAlpha() const { return rendererAlpha_; }
    void SetCanvasRendererAlpha(float a);
    // Fades the renderer alpha over duration seconds (at once when 0).
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    Canvas* canvas() const;  // the nearest canvas on the object or its ancestors
    RectTransform* rectTransform() const;

    // The hit test of the event system: the point is inside the rectangle and every raycast filter on the
    // object and its ancestors lets it through (canvas groups, masks; an override-sorting canvas ends the
    // walk). Does not look at raycastTarget or activity; the raycaster does.
    virtual bool Raycast(Vector2 screenPoint) const;
    // Sets the rectangle size to the graphic's natural size (sprite or text); nothing for plain graphics.
    virtual void SetNativeSize() {}

    void Dump(std::ostream& out) const override;

    // The mesh, rebuilt by the canvas update pass after SetVerticesDirty: OnPopulateMesh, then every mesh
    // modifier on the object, in order (see Mesh.h, MeshRebuild.h).
    virtual void SetVerticesDirty();
    virtual void SetLayoutDirty() {}
    void SetAllDirty() {
        SetLayoutDirty();
        SetVerticesDirty();
    }
    bool verticesDirty() const { return verticesDirty_; }
    void Rebuild();
    const Mesh& mesh() const { return mesh_; }
    // The texture the mesh is drawn with; the plain white texture unless the graphic has one.
    virtual std::shared_ptr<Texture2D> mainTexture() const;
    static const std::shared_ptr<Texture2D>& whiteTexture();
    void OnEnable() override { SetAllDirty(); }

protected:
    // The rectangle as one quad in the colour; derived graphics draw their own.
    virtual void OnPopulateMesh(VertexHelper& vh);

    // The colour and alpha part of the dump, shared by the derived graphics.
    void DumpColor(std::ostream& out) const;

private:
    Color color_ = Color::white();
    std::shared_ptr<Material> material_;
    const Graphic* materialOwner_ = nullptr;  // this graphic once material_ is its own copy
    float rendererAlpha_ = 1.0f;
    Mesh mesh_;
    bool verticesDirty_ = false;
};

}  // namespace engine

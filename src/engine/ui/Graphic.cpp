// Graphics: colour and renderer alpha, the hit test through raycast filters; images, raw images, masks.
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Material.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// Supplies the material, fading, hit testing and natural size of UI graphics, and the mask's part
// in the hit test. Reads of an unset material fall back to one default shared by all graphics,
// which InstanceMaterial copies before handing out something to write to. Raycast checks the
// graphic's own rectangle, then walks up the parents asking each filter, including Mask. The fade
// works on the renderer alpha and leaves the colour untouched.
const std::shared_ptr<Material>& Graphic::material() const {
    static const std::shared_ptr<Material> defaultMaterial = [] {
        auto m = std::make_shared<Material>("UI/Default");
        m->SetName("Default UI Material");
        return m;
    }();
    return material_ ? material_ : defaultMaterial;
}

const std::shared_ptr<Material>& Graphic::InstanceMaterial() {
    // A copied graphic inherits both the material pointer and the owner pointer. The owner then
    // still names the source graphic, so the copy fails this test and makes its own material. The
    // owner is only compared, never dereferenced.
    if (materialOwner_ != this || !material_) {
        auto copy = std::make_shared<Material>(*material());
        copy->SetName(material()->name() + " (Instance)");
        material_ = std::move(copy);
        materialOwner_ = this;
    }
    return material_;
}

void Graphic::SetCanvasRendererAlpha(float a) { rendererAlpha_ = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f; }

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Ends an earlier fade first, even for an immediate change, as it would otherwise go on
    // writing the renderer alpha. This covers tweens targeted at this graphic, not just fades.
    Tweens::Kill(this);
    if (duration <= 0) {
        SetCanvasRendererAlpha(alpha);
        return;
    }
    // The fade starts from the current renderer alpha, so interrupting one causes no jump.
    // SetTarget is what lets the Kill above find this tween later.
    Tweens::To([this] { return rendererAlpha_; }, [this](float a) { SetCanvasRendererAlpha(a); }, alpha, duration)
        .SetTarget(this)
        .SetEase(Ease::Linear)
        .SetUpdate(ignoreTimeScale);
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Graphic::Raycast(Vector2 screenPoint) const {
    const RectTransform* rt = rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint)) return false;
    bool ignoreParentGroups = false;
    for (const GameObject* go = gameObject(); go; go = go->parent()) {
        bool lastObject = false;
        for (const auto& c : go->components()) {
            if (!c->alive()) continue;
            if (const auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->enabled() && cv->overrideSorting) {
                // Only marks the object: its remaining components are still asked, and the walk
                // stops before the parent.
                lastObject = true;
            }
            const auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c.get());
            if (!filter) continue;
            bool valid = true;
            if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
                if (!group->enabled()) continue;
                // The first enabled group that ignores its parents still has its say; groups met
                // after it are passed over. If that group blocks raycasts and a parent group does
                // not, the hit stands. The walk goes on regardless, because masks further up can
                // still refuse the point.
                if (!ignoreParentGroups && group->ignoreParentGroups) {
                    ignoreParentGroups = true;
                    valid = filter->IsRaycastLocationValid(screenPoint);
                } else if (!ignoreParentGroups) {
                    valid = filter->IsRaycastLocationValid(screenPoint);
                }
            } else {
                // Other filters are asked even when disabled, so they must check their own state,
                // as Mask does.
                valid = filter->IsRaycastLocationValid(screenPoint);
            }
            if (!valid) return false;
        }
        if (lastObject) break;
    }
    return true;
}

void Graphic::DumpColor(std::ostream& out) const {
    const Color c = color_;
    if (c.r != 1 || c.g != 1 || c.b != 1) out << " color=" << c;
    // Alpha is printed even at 1, while the other parts appear only when they differ from their
    // defaults.
    out << " alpha=" << c.a;
    if (rendererAlpha_ != 1) out << " renderAlpha=" << rendererAlpha_;
    const float groups = CanvasGroup::EffectiveAlpha(gameObject());
    if (groups != 1) out << " groupAlpha=" << groups;
    if (!raycastTarget) out << " no-raycast";
}

void Graphic::Dump(std::ostream& out) const { DumpColor(out); }

// ---- Image ---------------------------------------------------------------------------------------------

void Image::SetFillAmount(float amount) { fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f; }

void Image::SetNativeSize() {
    const std::shared_ptr<Sprite>& s = overrideSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    // sizeDelta is measured relative to the anchor rectangle. Bringing both anchors to one point
    // makes it the plain size, so stretched anchors are lost here.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({s->width(), s->height()});
}

// Sliced and tiled images stretch to any size: they prefer nothing beyond 0.
float Image::preferredWidth() const {
    const std::shared_ptr<Sprite>& s = overrideSprite();
    if (!s || type == Type::Sliced || type == Type::Tiled) return 0;
    return s->width();
}

float Image::preferredHeight() const {
    const std::shared_ptr<Sprite>& s = overrideSprite();
    if (!s || type == Type::Sliced || type == Type::Tiled) return 0;
    return s->height();
}

void Image::Dump(std::ostream& out) const {
    const std::shared_ptr<Sprite>& s = overrideSprite();
    if (s) out << " sprite=\"" << s->name() << "\"";
    if (type == Type::Filled) out << " fill=" << fillAmount_;
    DumpColor(out);
}

// ---- RawImage ------------------------------------------------------------------------------------------

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Sized to the part of the texture that is shown: a 256 pixel wide texture with a uvRect width
    // of 0.5 gives 128.
    rt->SetSizeDelta({texture->width() * uvRect.width, texture->height() * uvRect.height});
}

void RawImage::Dump(std::ostream& out) const {
    if (texture) out << " texture=\"" << texture->name() << "\" " << texture->width() << "x" << texture->height();
    DumpColor(out);
}

// ---- Mask ----------------------------------------------------------------------------------------------

bool Mask::IsRaycastLocationValid(Vector2 screenPoint) const {
    // Raycast also asks disabled masks, so an inactive one has to let every point through here.
    if (!isActiveAndEnabled()) return true;
    return RectTransformUtility::RectangleContainsScreenPoint(dynamic_cast<const RectTransform*>(transform()),
                                                              screenPoint);
}

void Mask::Dump(std::ostream& out) const {
    if (!showMaskGraphic) out << " hidden-graphic";
}

}  // namespace engine

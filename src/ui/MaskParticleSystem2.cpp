// The clipping pass of effects inside scrolling lists.
#include "ui/MaskParticleSystem2.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Renderer.h"

namespace bingo {

namespace {

// Clips effects to a scrolling list by writing the list's world-space edges into the materials of
// the active particle systems, images, meshes and sprites below this object. Limit does the whole
// pass, rebuilding its lists from scratch; Awake runs it at once and again after a delay, so that
// objects and layout changed in between are covered. Later changes need another call to Limit.
constexpr const char* kSkippedMaterial = "Default-Material (Instance)";

// Whether go and every object between it and root are active themselves. Asked instead of activeInHierarchy,
// which the children do not have yet while their parent is being activated.
bool ActiveUnder(const engine::GameObject* go, const engine::GameObject* root) {
    // Climbs from go to root, both included. Running out of parents without meeting root also
    // counts as inactive.
    for (; go; go = go->parent()) {
        if (!go->activeSelf()) return false;
        if (go == root) return true;
    }
    return false;
}

template <class T>
std::vector<T*> ActiveComponents(const engine::GameObject* root) {
    std::vector<T*> out;
    // The true argument brings in inactive objects as well, since the filter below makes its own
    // decision about activity.
    for (T* c : root->GetComponentsInChildren<T>(true)) {
        if (ActiveUnder(c->gameObject(), root)) out.push_back(c);
    }
    return out;
}

engine::Routine LimitAgain(MaskParticleSystem2* self) {
    co_await engine::Seconds(MaskParticleSystem2::kRepeatDelay);
    self->Limit();
}

}  // namespace

void MaskParticleSystem2::Awake() {
    Limit();
    StartRoutine(LimitAgain(this));
}

// Packs the edges as left, top, right, bottom, using the half sizes from the last Limit, so Limit
// has to run first.
engine::Vector4 MaskParticleSystem2::CalculateArea(engine::Vector3 position) const {
    return {position.x - m_halfWidth, position.y + m_halfHeight, position.x + m_halfWidth, position.y - m_halfHeight};
}

void MaskParticleSystem2::Limit() {
    engine::RectTransform* list = scrollView_rectTrans.get();
    if (!list) return;
    // An object named Canvas wins over the root of this hierarchy. If neither fits, m_canvas keeps
    // its earlier value, and a null one means a scale of 1.
    if (engine::GameObject* named = engine::GameObject::Find("Canvas")) {
        m_canvas = named->transform();
    } else if (engine::Transform* root = transform()->root(); root && root->gameObject()->GetComponent<engine::Canvas>()) {
        m_canvas = root;
    }
    const float scale = m_canvas ? m_canvas->localScale().x : 1.0f;
    const engine::Vector2 size = list->rect().size();
    // The rect's size is in canvas units, so the canvas scale turns it into world units: a list
    // 600 by 400 at scale 0.01 gives half sizes of 3 and 2.
    m_halfWidth = size.x * 0.5f * scale;
    m_halfHeight = size.y * 0.5f * scale;
    // The position is that of the pivot, so it is the true centre only for a list with its pivot
    // in the middle.
    const engine::Vector3 centre = list->position();

    engine::GameObject* go = gameObject();
    // Cleared first because Limit runs more than once; otherwise each pass would add the same
    // components again.
    particleSystems.clear();
    images.clear();
    renders.clear();
    spriteRenderers.clear();
    m_materialList.clear();
    const auto add = [this](const std::shared_ptr<engine::Material>& m) {
        if (m) m_materialList.push_back(m);
    };
    for (auto* ps : ActiveComponents<engine::ParticleSystem>(go)) {
        particleSystems.emplace_back(ps);
        if (auto* r = ps->GetComponent<engine::ParticleSystemRenderer>()) {
            for (const auto& m : r->materials) {
                if (m && m->name() != kSkippedMaterial) add(m);
            }
        }
    }
    for (auto* image : ActiveComponents<engine::Image>(go)) {
        images.emplace_back(image);
        // An image without its own material shows the shared default one, which every image uses.
        if (image->hasOwnMaterial()) add(image->material());
    }
    for (auto* r : ActiveComponents<engine::MeshRenderer>(go)) {
        renders.emplace_back(r);
        add(r->material());
    }
    for (auto* r : ActiveComponents<engine::SpriteRenderer>(go)) {
        spriteRenderers.emplace_back(r);
        add(r->material());
    }
    // Every material gets the same four limits. With half sizes 3 and 2 around a centre of (1,
    // 0.5), x runs from -2 to 4 and y from -1.5 to 2.5. A material listed twice just gets the same
    // values again.
    for (const auto& m : m_materialList) {
        m->SetFloat("_MaxY", centre.y + m_halfHeight);
        m->SetFloat("_MinY", centre.y - m_halfHeight);
        m->SetFloat("_MinX", centre.x - m_halfWidth);
        m->SetFloat("_MaxX", centre.x + m_halfWidth);
    }
}

[[maybe_unused]] const bool kMaskParticleSystem2Type =
    engine::ComponentTypes::Define<MaskParticleSystem2>("MaskParticleSystem2", [](auto& t) {
        t.template Reference<engine::RectTransform>("scrollView_rectTrans", &MaskParticleSystem2::scrollView_rectTrans);
        t.template Member<float>("timer", &MaskParticleSystem2::timer);
    });

}  // namespace bingo

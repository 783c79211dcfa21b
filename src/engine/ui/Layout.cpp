// Layout sizes from elements, the content size fitter, and the rebuild pass of the frame's layout phase.
#include "engine/ui/Layout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace engine {

namespace {

// Keeps a list of enabled layout controllers and runs them over the object tree each frame. Track
// fills the list and installs the frame hook on first use; the hook calls RebuildAll, which shares
// RunPasses with the immediate rebuild of a subtree. RunPasses finishes the horizontal axis before
// the vertical one, so heights can depend on widths already set. LayoutUtility picks a size from
// the elements on an object, and ContentSizeFitter applies such a size to its own rectangle.
struct RebuildState {
    std::vector<Ref<Component>> tracked;
    bool hookInstalled = false;
};

RebuildState& R() {
    static RebuildState state;
    return state;
}

void InstallLayoutHook() {
    RebuildState& r = R();
    if (r.hookInstalled) return;
    r.hookInstalled = true;
    Engine::AddFrameHook(FramePhase::AfterLateUpdate, [] { LayoutRebuilder::RebuildAll(); }, "layout", -100);
}

int Depth(const GameObject* go) {
    int d = 0;
    for (const GameObject* p = go ? go->parent() : nullptr; p; p = p->parent()) ++d;
    return d;
}

// root counts as under itself, so a rebuild of a subtree includes the controllers on its top
// object.
bool IsUnder(const GameObject* go, const GameObject* root) {
    for (; go; go = go->parent()) {
        if (go == root) return true;
    }
    return false;
}

// Every live controller (optionally only under root), with the depth of its object.
std::vector<std::pair<int, Component*>> Controllers(const GameObject* root) {
    std::vector<std::pair<int, Component*>> out;
    auto& tracked = R().tracked;
    // Destroyed components leave null references behind; removing them first lets the loop below
    // use ref.get() without a check.
    std::erase_if(tracked, [](const Ref<Component>& c) { return !c; });
    for (const Ref<Component>& ref : tracked) {
        Component* c = ref.get();
        if (!c->isActiveAndEnabled()) continue;
        if (root && !IsUnder(c->gameObject(), root)) continue;
        out.emplace_back(Depth(c->gameObject()), c);
    }
    // Stable: controllers of one depth keep the order they were enabled in.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void RunPasses(const GameObject* root) {
    // A separate list, so controllers may be tracked or untracked during the passes without
    // disturbing the loops. One enabled midway waits for the next rebuild.
    const auto controllers = Controllers(root);
    if (controllers.empty()) return;
    for (int axis = 0; axis < 2; ++axis) {
        // Inputs children first: a group's sizes come from its children's.
        for (auto it = controllers.rbegin(); it != controllers.rend(); ++it) {
            // Visits every element on the controller's object, so an object with two controllers
            // has its inputs calculated twice per axis; the calculation must bear repeating.
            for (const auto& c : it->second->gameObject()->components()) {
                auto* element = dynamic_cast<ILayoutElement*>(c.get());
                if (!element || !c->alive() || !c->isActiveAndEnabled()) continue;
                if (axis == 0) element->CalculateLayoutInputHorizontal();
                else element->CalculateLayoutInputVertical();
            }
        }
        // Then the controllers parents first: a parent sizes what its children lay out in.
        for (const auto& [depth, component] : controllers) {
            // Checked again because a controller that ran earlier may have disabled or destroyed
            // this one.
            if (!component->alive() || !component->isActiveAndEnabled()) continue;
            auto* controller = dynamic_cast<ILayoutController*>(component);
            if (!controller) continue;
            if (axis == 0) controller->SetLayoutHorizontal();
            else controller->SetLayoutVertical();
        }
    }
}

}  // namespace

// A higher priority wins only if it has an opinion. With 64 at priority 0 and 100 at priority 1
// the result is 100; if the second reports -1, the 64 stands. On equal priority the larger value
// wins, and equal values keep the first source.
float LayoutUtility::GetLayoutProperty(const RectTransform* rect, float (ILayoutElement::*property)() const,
                                       float defaultValue, ILayoutElement** source) {
    if (source) *source = nullptr;
    if (!rect || !rect->gameObject()) return 0;
    float value = defaultValue;
    // The lowest int, written as a subtraction because 2147483648 does not fit an int. found is
    // still needed, as an element may itself have this priority.
    int bestPriority = -2147483647 - 1;
    bool found = false;
    for (const auto& c : rect->gameObject()->components()) {
        auto* element = dynamic_cast<ILayoutElement*>(c.get());
        if (!element || !c->alive() || !c->isActiveAndEnabled()) continue;
        const int priority = element->layoutPriority();
        // Skips before the property is read, which saves a getter that may walk the children.
        if (found && priority < bestPriority) continue;
        const float v = (element->*property)();
        if (!(v >= 0)) continue;  // no opinion (negative or not a number)
        if (!found || priority > bestPriority) {
            value = v;
            bestPriority = priority;
            found = true;
            if (source) *source = element;
        } else if (v > value) {
            value = v;
            if (source) *source = element;
        }
    }
    return value;
}

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::minWidth : &ILayoutElement::minHeight, 0);
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
    const float preferred =
        GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight, 0);
    // A minimum of 80 with a preferred size of 50 gives 80.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
    return GetLayoutProperty(rect, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}

void LayoutRebuilder::Track(Component* controller) {
    if (!controller || !dynamic_cast<ILayoutController*>(controller)) return;
    InstallLayoutHook();
    auto& tracked = R().tracked;
    for (const Ref<Component>& r : tracked) {
        // Enabling twice keeps the first place in the list, and with it the order among
        // controllers of one depth.
        if (r.get() == controller) return;
    }
    tracked.emplace_back(controller);
}

void LayoutRebuilder::Untrack(Component* controller) {
    // Sweeps out references to destroyed components as well.
    std::erase_if(R().tracked, [controller](const Ref<Component>& r) { return !r || r.get() == controller; });
}

void LayoutRebuilder::RebuildAll() { RunPasses(nullptr); }

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root || !root->gameObject()) return;
    RunPasses(root->gameObject());
}

// The hook flag stays set, so tracking after a reset does not install a second hook.
void LayoutRebuilder::ResetStatics() { R().tracked.clear(); }

// ---- ContentSizeFitter ---------------------------------------------------------------------------------

namespace {
void Fit(const ContentSizeFitter& fitter, ContentSizeFitter::FitMode mode, int axis) {
    if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
    auto* rt = dynamic_cast<RectTransform*>(fitter.transform());
    if (!rt) return;
    // Take a flexible grid on the same object with 5 children, cells of 100, spacing 10 and no
    // padding, preferred on both axes. The horizontal fit sets 3 columns, 320 wide; the vertical
    // fit then finds that 3 columns fit, needs 2 rows and sets 210.
    const float size = mode == ContentSizeFitter::FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                                                    : LayoutUtility::GetPreferredSize(rt, axis);
    const auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
    const Rect r = rt->rect();
    // Writes only on a difference, so a rectangle that already has its size is left untouched.
    if ((axis == 0 ? r.width : r.height) != size) rt->SetSizeWithCurrentAnchors(a, size);
}
}  // namespace

void ContentSizeFitter::SetLayoutHorizontal() { Fit(*this, horizontalFit, 0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(*this, verticalFit, 1); }
void ContentSizeFitter::OnEnable() { LayoutRebuilder::Track(this); }
void ContentSizeFitter::OnDisable() { LayoutRebuilder::Untrack(this); }

void ContentSizeFitter::Dump(std::ostream& out) const {
    auto name = [](FitMode m) {
        switch (m) {
            case FitMode::MinSize: return "min";
            case FitMode::PreferredSize: return "preferred";
            case FitMode::Unconstrained: break;
        }
        return "unconstrained";
    };
    out << " fit=" << name(horizontalFit) << "," << name(verticalFit);
}

}  // namespace engine

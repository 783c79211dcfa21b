// Grid scroll views: content sizing from the grid's settings, item reuse by index, drag and wheel
// scrolling through the vertical scroll bar, and the rank number roll.
#include "ui/ScrollView.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "ui/InputManager.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace bingo {

using engine::GameObject;
using engine::Ref;

namespace {

// Manages a reusable list of grid items and scrolls it through the vertical scroll bar. Init finds
// the scroll view, its bar, content and grid and creates the list that the item methods share.
// Adding or removing an item resizes the content from the grid's settings and the number of active
// items. Update turns drag and wheel input into changes of the bar's value.
[[maybe_unused]] const bool kScrollViewType = engine::ComponentTypes::Define<ScrollView>("ScrollView", [](auto& t) {
    t.Member("isPressed", &ScrollView::isPressed);
});
[[maybe_unused]] const bool kScrollViewHelperType =
    engine::ComponentTypes::Define<ScrollViewHelper>("ScrollViewHelper", [](auto&) {});

[[noreturn]] void OutOfRange(const char* op, std::int32_t index, std::size_t count) {
    throw std::out_of_range(std::string("ScrollView.") + op + ": index " + std::to_string(index) +
                            " is out of range (must be non-negative and less than " + std::to_string(count) + ")");
}

}  // namespace

// The optional is empty until Init, which tells "not initialised" from "no items"; the item
// methods go through here and so throw in the first case.
std::vector<Ref<GameObject>>& ScrollView::Items() {
    if (!objList) throw std::logic_error("ScrollView: Init has not run");
    return *objList;
}

const std::vector<Ref<GameObject>>& ScrollView::Items() const {
    if (!objList) throw std::logic_error("ScrollView: Init has not run");
    return *objList;
}

engine::GridLayoutGroup& ScrollView::Grid() const {
    engine::GridLayoutGroup* g = layoutGroup.get();
    if (!g) throw std::logic_error("ScrollView: the content has no grid layout");
    return *g;
}

void ScrollView::Init() {
    // A second Init drops the entries but not their objects, which stay under the content.
    objList.emplace();
    scrollRect = GetComponent<engine::ScrollRect>();
    rect = dynamic_cast<engine::RectTransform*>(transform());
    engine::ScrollRect* sr = scrollRect.get();
    // Without a ScrollRect the bar, content and grid become null: Update then does nothing, while
    // UpdateContentRect throws.
    scrollbar = sr ? sr->verticalScrollbar() : nullptr;
    content = sr ? sr->content.get() : nullptr;
    layoutGroup = content ? content->GetComponent<engine::GridLayoutGroup>() : nullptr;
}

void ScrollView::UpdateContentRect() {
    engine::RectTransform* c = content.get();
    engine::ScrollRect* sr = scrollRect.get();
    if (!c || !sr) throw std::logic_error("ScrollView.UpdateContentRect: no scroll view or content");
    const engine::GridLayoutGroup& g = Grid();
    const int count = GetCount();
    if (sr->vertical) {
        // Integer division gives the full rows and + 1 the row being filled. With 3 columns, 7
        // active items, cells 100 high, spacing 10 and top padding 20, that is 3 rows and 110 * 3
        // + 20 = 350. An empty list still gets one row.
        const float h = (g.spacing.y + g.cellSize.y) * static_cast<float>(count / g.constraintCount() + 1) +
                        static_cast<float>(g.padding.top);
        c->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, h);
    }
    if (sr->horizontal) {
        // All items count as one row here: 4 items of width 100 with spacing 10 and left padding
        // 20 give 460.
        const float w = (g.spacing.x + g.cellSize.x) * static_cast<float>(count) + static_cast<float>(g.padding.left);
        c->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, w);
    }
}

// Inactive and vanished entries are not counted, which is why deactivating an item and resizing
// shrinks the content.
std::int32_t ScrollView::GetCount() const {
    std::int32_t n = 0;
    for (const Ref<GameObject>& go : Items()) {
        if (go && go->activeSelf()) ++n;
    }
    return n;
}

void ScrollView::SetRectOffset(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom) {
    Grid().padding = {left, right, top, bottom};
}

void ScrollView::SetCellSize(float x, float y) {
    // Compares the squared length, so a size shorter than about 0.00001 is ignored and the grid
    // keeps its former cell size.
    if (x * x + y * y < 9.9999994e-11f) return;
    Grid().cellSize = {x, y};
}

void ScrollView::SetSpacing(float x, float y) { Grid().spacing = {x, y}; }

GameObject* ScrollView::UpdateItem(GameObject* obj, std::int32_t index) {
    auto& items = Items();
    if (index < 0) OutOfRange("UpdateItem", index, items.size());
    GameObject* stored = static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)].get() : nullptr;
    // A live entry at the index is only switched on again, and obj is not added. Otherwise AddItem
    // appends obj at the end, so with 3 entries index 3 gets its matching place. The result is obj
    // when given, else the stored object.
    if (stored) {
        stored->SetActive(true);
    } else {
        AddItem(obj);
    }
    return obj ? obj : stored;
}

bool ScrollView::Contains(std::int32_t index) const { return index < static_cast<std::int32_t>(Items().size()); }

void ScrollView::AddItem(GameObject* obj) {
    auto& items = Items();
    if (obj && content) obj->transform()->SetParent(content.get(), false);
    // A null obj is stored as well and takes up an index, though GetCount skips it.
    items.emplace_back(obj);
    UpdateContentRect();
}

void ScrollView::RemoveItem(GameObject* obj) {
    // Called only for its check, so that a missing Init throws before the object is switched off.
    // The entry stays in the list, which keeps the other indexes stable and lets UpdateItem reuse
    // it.
    Items();
    if (obj) obj->SetActive(false);
    UpdateContentRect();
}

GameObject* ScrollView::GetChild(std::int32_t index) const {
    const auto& items = Items();
    if (index < 0) OutOfRange("GetChild", index, items.size());
    // An index past the end is a normal "not there yet" and gives null; only a negative one is an
    // error.
    if (static_cast<std::size_t>(index) >= items.size()) return nullptr;
    return items[static_cast<std::size_t>(index)].get();
}

void ScrollView::RemoveInHierarchy() {
    for (const Ref<GameObject>& go : Items()) {
        if (go) go->SetActive(false);
    }
}

void ScrollView::Clear() {
    // Fetched first so that a missing Init throws before anything is destroyed. The loop below
    // takes all children of the content, including ones that were never added as items.
    auto& items = Items();
    if (engine::RectTransform* c = content.get()) {
        for (engine::Transform* child : c->children()) engine::Destroy(child->gameObject());
    }
    items.clear();
}

std::vector<GameObject*> ScrollView::GetGameObjectList() const {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& go : Items()) out.push_back(go.get());
    return out;
}

engine::Sequence ScrollView::rank_num_roll(std::int32_t a, std::int32_t b, engine::Text* text) {
    // The lambda holds a reference instead of the raw pointer, because the text may be gone before
    // the roll ends; the steps then do nothing.
    Ref<engine::Text> target(text);
    engine::Sequence seq = engine::Tweens::CreateSequence();
    seq.SetAutoKill(false);
    seq.Append(engine::Tweens::Value(static_cast<float>(a), static_cast<float>(b), 1.0f, [target](float v) {
        // Rounds down, so 5.9 still shows 5 and a number appears only once it is reached.
        if (engine::Text* t = target.get()) t->SetText(std::to_string(static_cast<long long>(std::floor(v))));
    }));
    // Widened before adding, so that two large 32-bit values cannot overflow.
    if (text) text->SetText(std::to_string(static_cast<long long>(a) + b));
    return seq;
}

void ScrollView::Update() {
    engine::Scrollbar* bar = scrollbar.get();
    if (!bar) return;
    if (isPressed) {
        const float dy = engine::Application::isMobilePlatform() ? InputManager::GetTouchDeltaPosition().y
                                                                  : engine::Input::GetAxis("Mouse Y");
        const engine::Vector3 p = InputManager::GetTouchPosition(InputManager::GetTouchId(TouchEvent::Move));
        if (engine::RectTransform* r = rect.get()) {
            // A copy, so the shifts below move only the area tested against the pointer and not
            // the view itself.
            engine::Rect area = r->rect();
            area.x += static_cast<float>(engine::Device::screenWidth() / 4);
            area.y = r->offsetMax().y + r->anchoredPosition().y;
            // The factor reverses the direction and scales the movement: a dy of 2 lowers the
            // bar's value by 0.1.
            if (area.Contains({p.x, p.y})) bar->SetValue(bar->value() + dy * -0.05f);
        }
    }
    const auto platform = engine::Application::platform();
    // Independent of isPressed and of the pointer's position, so the wheel also works without a
    // drag.
    if (platform == engine::RuntimePlatform::WindowsPlayer || platform == engine::RuntimePlatform::WindowsEditor) {
        bar->SetValue(bar->value() + engine::Input::GetAxis("Mouse ScrollWheel"));
    }
}

void ScrollView::RemapReferences(const engine::CloneMap& map) {
    scrollRect = map.Map(scrollRect);
    scrollbar = map.Map(scrollbar);
    rect = map.Map(rect);
    content = map.Map(content);
    layoutGroup = map.Map(layoutGroup);
    // Without a list there is nothing to map, and the clone needs its own Init.
    if (objList) {
        for (auto& go : *objList) go = map.Map(go);
    }
}

}  // namespace bingo

// ScrollView: a scroll view whose content is a grid of item objects that the scripts add once and then
// only activate and deactivate; it sizes the content to the active items, scrolls by dragging while
// `isPressed` is set and, on Windows, by the mouse wheel, and rolls rank numbers. ScrollViewHelper records
// whether its object is being dragged. Operations other than Init need Init first (else a thrown error).
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class GridLayoutGroup;
class RectTransform;
class ScrollRect;
class Scrollbar;
class Text;
}  // namespace engine

namespace bingo {

class ScrollView : public engine::Cloneable<ScrollView> {
public:
    ScrollView() = default;
    ScrollView(const ScrollView&) = default;

    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::Scrollbar> scrollbar;
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::GridLayoutGroup> layoutGroup;
    std::optional<std::vector<engine::Ref<engine::GameObject>>> objList;
    bool isPressed = false;

    void Init();
    void UpdateContentRect();
    std::int32_t GetCount() const;
    void SetRectOffset(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom);
    void SetCellSize(float x, float y);
    void SetSpacing(float x, float y);
    // A negative index throws std::out_of_range.
    engine::GameObject* UpdateItem(engine::GameObject* obj, std::int32_t index);
    bool Contains(std::int32_t index) const;
    void AddItem(engine::GameObject* obj);
    void RemoveItem(engine::GameObject* obj);
    void DeleteItem(engine::GameObject*) {}
    // A negative index throws std::out_of_range.
    engine::GameObject* GetChild(std::int32_t index) const;
    void RemoveInHierarchy();
    void Clear();
    std::vector<engine::GameObject*> GetGameObjectList() const;
    // Shows a + b now, then rolls the text from a to b over one second; the caller owns the sequence.
    engine::Sequence rank_num_roll(std::int32_t a, std::int32_t b, engine::Text* text);

    void Update() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    std::vector<engine::Ref<engine::GameObject>>& Items();
    const std::vector<engine::Ref<engine::GameObject>>& Items() const;
    engine::GridLayoutGroup& Grid() const;
};

class ScrollViewHelper : public engine::Cloneable<ScrollViewHelper>,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
public:
    ScrollViewHelper() { SetReceivesUpdates(false); }
    ScrollViewHelper(const ScrollViewHelper&) = default;

    bool HasChange = false;
    bool isMoveOver = true;

    void OnPointerDown(engine::PointerEventData&) override {}
    void OnPointerUp(engine::PointerEventData&) override {}
    void OnBeginDrag(engine::PointerEventData&) override { isMoveOver = false; }
    void OnDrag(engine::PointerEventData&) override {
        HasChange = true;
        isMoveOver = false;
    }
    void OnEndDrag(engine::PointerEventData&) override { isMoveOver = true; }
};

}  // namespace bingo

// engine::RectList and engine::RectCell: a virtualised list of items in a rectangle. The list keeps a pool
// of cells copied from a template, enough to cover its viewport plus one, and hands each cell the item it
// shows as the list's scroller moves. Cells share one context object. Cell positions are normalised over
// the viewport: 0 is a cell at the viewport's start edge, 1 at its end edge.
//
// The update pass, for each pooled cell: a cell whose item index lies outside the items, or whose
// position lies beyond the end (above 1), gets CellHideFunction(object, its last Index, item count, list
// position) and is hidden; otherwise, when the pass is forced, its index changed or it was hidden, it
// takes the index, is shown and gets UpdateContent(item) then UpdateContentWithTotalCount(object, item,
// Index, count). Every shown cell then gets UpdatePosition(normalised, local) for its place.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Ease.h"
#include "engine/ui/ListScroller.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The shared state of a list's cells; lists derive their own.
class RectListContext {
public:
    virtual ~RectListContext() = default;
};

template <class TItem, class TContext>
class RectCell : public Component {
public:
    int Index = -1;
    TContext* Context = nullptr;

    virtual bool IsVisible() const { return gameObject()->activeSelf(); }
    virtual void SetContext(TContext* context) { Context = context; }
    // Once, after the cell is made and given its context.
    virtual void Initialize() {}
    virtual void SetVisible(bool visible) { gameObject()->SetActive(visible); }
    // Before the pass hides the cell.
    virtual void CellHideFunction(GameObject* /*cell*/, int /*index*/, int /*total*/, float /*position*/) {}
    virtual void UpdateContent(const TItem& item) = 0;
    // After UpdateContent.
    virtual void UpdateContentWithTotalCount(GameObject* /*cell*/, const TItem& /*item*/, int /*index*/, int /*total*/) {}
    virtual void UpdatePosition(float /*position*/) {}
    // Places the cell: local is its start edge's distance from the viewport's start edge.
    virtual void UpdatePosition(float normalizedPosition, float localPosition) {
        (void)normalizedPosition;
        auto* rt = dynamic_cast<RectTransform*>(transform());
        if (!rt) return;
        rt->SetInsetAndSizeFromParentEdge(vertical_ ? RectTransform::Edge::Top : RectTransform::Edge::Left,
                                          localPosition, cellSize_);
    }

    // Set by the list when it makes the cell.
    void SetPlacement(bool vertical, float cellSize) {
        vertical_ = vertical;
        cellSize_ = cellSize;
    }

protected:
    RectCell() = default;
    RectCell(const RectCell& other) : Component(other), vertical_(other.vertical_), cellSize_(other.cellSize_) {}

private:
    bool vertical_ = true;
    float cellSize_ = 100;
};

template <class TItem, class TContext>
class RectList : public Component {
public:
    using Cell = RectCell<TItem, TContext>;

    Ref<GameObject> cellPrefab;   // a cell object, usually inactive; its copies carry a Cell
    float cellSize = 100;         // along the scroll direction
    Ref<ListScroller> scroller;   // null: the scroller on the list's own object, found at first use
    std::shared_ptr<TContext> Context = std::make_shared<TContext>();

    const std::vector<TItem>& ItemsSource() const { return items_; }
    int ItemCount() const { return static_cast<int>(items_.size()); }
    float currentPosition() const { return position_; }
    const std::vector<Ref<Cell>>& pooledCells() const { return pool_; }

    // Hands the items over: the range and sensitivity follow from the viewport and the cell size, and
    // every cell is updated.
    void UpdateContents(std::vector<TItem> items) {
        items_ = std::move(items);
        Relayout();
    }
    // Updates every cell at the present position.
    void Refresh() { UpdatePass(position_, true); }

    // Scroller position that puts the item at alignment (0 start, 0.5 middle, 1 end) of the viewport.
    float PositionFor(int index, float alignment) const {
        const float visible = VisibleItems();
        return static_cast<float>(index) - alignment * (visible - 1);
    }
    void JumpTo(int index, float alignment) {
        if (ListScroller* s = Scroller()) s->JumpTo(PositionFor(index, alignment));
    }
    void ScrollTo(int index, float duration, Ease ease, float alignment, std::function<void()> onComplete = {}) {
        if (ListScroller* s = Scroller()) s->ScrollTo(PositionFor(index, alignment), duration, ease, std::move(onComplete));
    }

    ListScroller* Scroller() {
        if (!scroller) scroller = GetComponent<ListScroller>();
        ListScroller* s = scroller.get();
        if (s && !listening_) {
            listening_ = true;
            Ref<RectList> self(this);
            s->onValueChanged.AddListener([self](float p) {
                if (RectList* l = self.get()) l->UpdatePass(p, false);
            });
        }
        return s;
    }

    void RemapReferences(const CloneMap& map) override {
        cellPrefab = map.Map(cellPrefab);
        scroller = map.Map(scroller);
    }

protected:
    RectList() { SetReceivesUpdates(false); }
    RectList(const RectList& other) : Component(other), cellPrefab(other.cellPrefab), cellSize(other.cellSize), scroller(other.scroller) {}

    // How many items the viewport shows.
    float VisibleItems() const {
        const ListScroller* s = scroller.get();
        const float length = s ? s->ViewportLength() : 0;
        return cellSize > 0 ? length / cellSize : 0;
    }

private:
    void Relayout() {
        ListScroller* s = Scroller();
        if (!s) {
            Log::Error(TypeName() + ": the list has no scroller");
            return;
        }
        const float visible = VisibleItems();
        s->scrollSensitivity = visible;
        s->SetRange(static_cast<float>(items_.size()) - visible);
        UpdatePass(s->position(), true);
    }

    bool Vertical() const {
        const ListScroller* s = scroller.get();
        return !s || s->scrollDirection == ListScroller::ScrollDirection::Vertical;
    }

    void FillPool() {
        const float visible = VisibleItems();
        const std::size_t wanted = static_cast<std::size_t>(std::ceil(visible)) + 1;
        GameObject* prefab = cellPrefab.get();
        if (!prefab) return;
        while (pool_.size() < wanted) {
            GameObject* go = Instantiate(prefab, transform());
            if (!go) return;
            go->SetActive(true);
            Cell* cell = go->template GetComponent<Cell>();
            if (!cell) {
                Log::Error(TypeName() + ": the cell template " + prefab->name() + " has no cell component");
                Destroy(go);
                return;
            }
            cell->SetPlacement(Vertical(), cellSize);
            cell->SetContext(Context.get());
            cell->Initialize();
            cell->SetVisible(false);
            pool_.emplace_back(cell);
        }
    }

    void UpdatePass(float position, bool force) {
        position_ = position;
        FillPool();
        std::erase_if(pool_, [](const Ref<Cell>& c) { return !c; });
        const int n = static_cast<int>(pool_.size());
        if (n == 0) return;
        const ListScroller* s = scroller.get();
        const float length = s ? s->ViewportLength() : 0;
        const float interval = length > 0 ? cellSize / length : 0;
        const int count = ItemCount();
        const int first = static_cast<int>(std::floor(position));
        for (int k = 0; k < n; ++k) {
            const int index = first + k;
            Cell* cell = pool_[static_cast<std::size_t>(((index % n) + n) % n)].get();
            if (!cell) continue;
            const float at = (static_cast<float>(index) - position) * interval;
            if (index < 0 || index >= count || at > 1) {
                cell->CellHideFunction(cell->gameObject(), cell->Index, count, position);
                cell->SetVisible(false);
                continue;
            }
            if (force || cell->Index != index || !cell->IsVisible()) {
                cell->Index = index;
                cell->SetVisible(true);
                const TItem& item = items_[static_cast<std::size_t>(index)];
                cell->UpdateContent(item);
                cell->UpdateContentWithTotalCount(cell->gameObject(), item, cell->Index, count);
            }
            cell->UpdatePosition(at, at * length);
        }
    }

    std::vector<TItem> items_;
    std::vector<Ref<Cell>> pool_;
    float position_ = 0;
    bool listening_ = false;
};

}  // namespace engine

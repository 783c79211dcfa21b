// The recycling table view: layout holders, the visible range, loading, recycling and placing cells,
// full and partial reloads, jumps and timed scrolls to a cell, and the reach notifications.
#include "ui/UITableView.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Time.h"
#include "engine/ui/Layout.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <ostream>

namespace bingo::UIKit {

using engine::RectTransform;
using engine::Vector2;

namespace {

// Extents and margins that are negative, not a number or infinite count as 0.
float Extent(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

// Gives null for a null component and also when the transform is not a RectTransform, so the
// result needs a test before use.
RectTransform* RectOf(engine::Component* c) { return c ? dynamic_cast<RectTransform*>(c->transform()) : nullptr; }

// The cell component's type name with its namespaces ("bingo::UIKit::UITableViewCell").
std::string FullTypeName(const UITableViewCell& cell) {
    // typeid on a reference to a polymorphic object gives its dynamic type, so a derived cell
    // yields its own class name and, in ReuseOrCreateCellOf, its own default reuse queue.
    const char* mangled = typeid(cell).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed string, which is copied into name before the free below.
    // If demangling fails, the raw type name serves as the key instead.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace

// ---- UITableViewCell -----------------------------------------------------------------------------------

UITableViewCell::UITableViewCell(const UITableViewCell& other)
    : engine::Cloneable<UITableViewCell>(other),
      reuseIdentifier_(other.reuseIdentifier_),
      isAutoResize_(other.isAutoResize_),
      lifeCycle_(other.lifeCycle_) {
    // Only the persistent calls are taken over. Listeners added at run time stay with the source,
    // and ReuseOrCreateCellOf adds new ones to each clone; index_ is not copied either.
    DidSelectEvent.persistentCalls = other.DidSelectEvent.persistentCalls;
    ControlClickEvent.persistentCalls = other.ControlClickEvent.persistentCalls;
}

void UITableViewCell::OnPointerClick(engine::PointerEventData& e) {
    if (e.button != engine::PointerEventData::InputButton::Left) return;
    // A cell that is not loaded has no index and reports row 0.
    DidSelectEvent.Invoke(index_.value_or(0));
}

void UITableViewCell::SetData(int, const std::any&) {}

void UITableViewCell::ControlClick(int tag) { ControlClickEvent.Invoke(tag, index_.value_or(0)); }

// Cached for RearrangeCell, which looks the transform up itself when this has not run yet.
void UITableViewCell::Awake() { rectTransform_ = RectOf(this); }

// Redirects the targets of the copied persistent calls from the source's objects to the clone's.
void UITableViewCell::RemapReferences(const engine::CloneMap& map) {
    DidSelectEvent.persistentCalls.Remap(map);
    ControlClickEvent.persistentCalls.Remap(map);
}

void UITableViewCell::Dump(std::ostream& out) const {
    if (!reuseIdentifier_.empty()) out << " reuse=\"" << reuseIdentifier_ << "\"";
    if (index_) out << " row=" << *index_;
}

// ---- UITableView: set-up -------------------------------------------------------------------------------

UITableView::UITableView(const UITableView& other)
    : engine::Cloneable<UITableView>(other),
      _scrollRect(other._scrollRect),
      _viewport(other._viewport),
      _content(other._content),
      tag(other.tag),
      _direction(other._direction),
      _ignoreCellLifeCycle(other._ignoreCellLifeCycle) {}

// The copy constructor takes over only the configuration, not holders, loaded cells or reuse
// queues. These three references still name the source's objects until they are mapped here.
void UITableView::RemapReferences(const engine::CloneMap& map) {
    _scrollRect = map.Map(_scrollRect);
    _viewport = map.Map(_viewport);
    _content = map.Map(_content);
}

void UITableView::Awake() {
    if (!_scrollRect) _scrollRect = GetComponent<engine::ScrollRect>();
    engine::ScrollRect* scroll = _scrollRect.get();
    if (scroll) {
        // A scroll rect without a viewport of its own is used as the viewport itself. References
        // already set by the template are kept.
        if (!_viewport) _viewport = scroll->viewport ? scroll->viewport.get() : RectOf(scroll);
        if (!_content) _content = scroll->content;
        engine::GameObject* owner = scroll->gameObject();
        // An existing pool child is reused, so a table cloned together with its "ReusableCells"
        // object does not get a second one.
        engine::GameObject* pool = owner->FindChild("ReusableCells");
        if (!pool) pool = engine::GameObject::CreateWith<RectTransform>("ReusableCells", owner->transform());
        _cellsPool = pool;
        // The listener holds the table through a reference that it tests on each event, not
        // through a bare this.
        engine::Ref<UITableView> self(this);
        scrollListener_ = scroll->onValueChanged.AddListener([self](Vector2 p) {
            if (UITableView* view = self.get()) view->OnScrollPositionChanged(p);
        });
    }
    CheckContentFitter();
}

void UITableView::OnDestroy() {
    if (engine::ScrollRect* scroll = _scrollRect.get()) scroll->onValueChanged.RemoveListener(scrollListener_);
}

// A fitter that sizes the content would overwrite the length ResizeContent computes, so any axis
// other than Unconstrained is refused with an exception.
void UITableView::CheckContentFitter() const {
    RectTransform* content = _content.get();
    if (!content) return;
    for (auto* fitter : content->gameObject()->GetComponents<engine::ContentSizeFitter>()) {
        if (fitter->horizontalFit != engine::ContentSizeFitter::FitMode::Unconstrained ||
            fitter->verticalFit != engine::ContentSizeFitter::FitMode::Unconstrained) {
            throw InvalidOperationError("ContentSizeFitter which attaching to content can not be set to NON-Unconstrained.");
        }
    }
}

// A real change reloads everything, because positions, extents and ranges all depend on the axis.
// ReloadData throws without a data source, so the source has to be set first; setting the current
// value again does nothing.
void UITableView::SetDirection(UITableViewDirection value) {
    if (value != UITableViewDirection::TopToBottom && value != UITableViewDirection::RightToLeft)
        throw ArgumentOutOfRangeError("direction");
    if (value == _direction) return;
    _direction = value;
    CheckContentFitter();
    ReloadData();
}

// Like SetDirection, a change reloads at once and therefore needs a data source.
void UITableView::SetIgnoreCellLifeCycle(bool value) {
    if (value == _ignoreCellLifeCycle) return;
    _ignoreCellLifeCycle = value;
    ReloadData();
}

// ---- Geometry ------------------------------------------------------------------------------------------

Vector2 UITableView::normalizedPosition() const {
    engine::ScrollRect* scroll = _scrollRect.get();
    // Without a scroll rect the table counts as resting at the top, which is y 1.
    return scroll ? scroll->normalizedPosition() : Vector2{0, 1};
}

// Measured along the scroll axis: the height for TopToBottom, the width for RightToLeft. A missing
// viewport counts as 0.
float UITableView::ViewportLength() const {
    RectTransform* v = _viewport.get();
    if (!v) return 0;
    const engine::Rect r = v->rect();
    return _direction == UITableViewDirection::TopToBottom ? r.height : r.width;
}

float UITableView::ContentLength() const {
    RectTransform* c = _content.get();
    if (!c) return 0;
    const engine::Rect r = c->rect();
    return _direction == UITableViewDirection::TopToBottom ? r.height : r.width;
}

// Lays out the holders row by row and sizes the content. A row takes the largest extent, upper
// margin and lower margin among its cells, and all its cells share these values. Margins of
// neighbouring rows add up. With one cell per row, extent 100, upper margin 10 and lower margin 5,
// two rows get positions 10 and 125 and the content is 230 long. Needs at least count holders, and
// a data source when count is above 0.
void UITableView::ResizeContent(int count) {
    IUITableViewDataSource* source = dataSource();
    IUITableViewMargin* margins = marginDataSource();
    const int n = _numberOfCellsAtRowOrColumn;
    // Rounds up so that a partly filled last row counts: 7 cells at 3 per row give (7 + 2) / 3 = 3
    // rows.
    const int rows = count <= 0 ? 0 : (count + n - 1) / n;
    float t = 0;
    float q = 0;
    for (int r = 0; r < rows; ++r) {
        float u = 0, l = 0, s = 0;
        for (int k = 0; k < n; ++k) {
            // In a partly filled last row the index sticks at the last cell instead of running
            // past the end. With 7 cells at 3 per row, row 2 visits index 6 three times, so the
            // source is asked for it repeatedly.
            const int i = std::min(r * n + k, count - 1);
            if (margins) {
                u = std::max(u, Extent(margins->ScalarForUpperMarginInTableView(this, i)));
                l = std::max(l, Extent(margins->ScalarForLowerMarginInTableView(this, i)));
            }
            s = std::max(s, Extent(source->ScalarForCellInTableView(this, i)));
        }
        for (int k = 0; k < n; ++k) {
            UITableViewCellHolder& h = *_holders[static_cast<std::size_t>(std::min(r * n + k, count - 1))];
            h.scalar = s;
            h.upperMargin = u;
            h.lowerMargin = l;
            // t is where the previous row's cells end and q is that row's lower margin, so the
            // position is the leading edge of the cell itself, after its own upper margin.
            h.position = t + q + u;
        }
        t = t + s + q + u;
        q = l;
    }
    // The lower margin of the last row is still in q and has to be added.
    const float length = count <= 0 ? 0 : t + q;
    if (RectTransform* c = _content.get()) {
        c->SetSizeWithCurrentAnchors(_direction == UITableViewDirection::TopToBottom ? RectTransform::Axis::Vertical
                                                                                      : RectTransform::Axis::Horizontal,
                                     length);
    }
}

// Binary search for the last holder whose position is not beyond p. It relies on positions never
// decreasing with the index, which holds because Extent lets no negative value into the layout.
// With positions 10 and 125, p = 60 gives 0 and p = 125 gives 1; p = 5 lies before the first cell
// and gives 0. An empty table also gives 0, which is no valid index there, so callers rule that
// case out first.
int UITableView::FindIndexOfPosition(float p) const {
    int lo = 0;
    int hi = static_cast<int>(_holders.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const float at = _holders[static_cast<std::size_t>(mid)]->position;
        if (!(at <= p)) hi = mid;  // greater, or a comparison that fails
        else lo = mid + 1;
    }
    return std::max(0, lo - 1);
}

// Turns a normalized position into the first and last index to load, both included. Position 1 is
// the top or right end: with content 1000 and viewport 400, position 0.5 gives start 300 and end
// 700.
UITableView::Range UITableView::RecalculateVisibleRange(Vector2 np) const {
    const float content = ContentLength();
    // Taking the whole content as the viewport makes start 0 and end the content length, so all
    // cells stay in range and scrolling unloads none.
    const float viewport = _ignoreCellLifeCycle ? content : ViewportLength();
    const float along = _direction == UITableViewDirection::TopToBottom ? np.y : np.x;
    const float start = (1 - along) * (content - viewport);
    const float end = start + viewport;
    Range range{FindIndexOfPosition(start), FindIndexOfPosition(end)};
    const int n = _numberOfCellsAtRowOrColumn;
    if (n > 1) {
        const int count = static_cast<int>(_holders.size());
        // Widens the range to whole rows. At 3 per row a from of 4 becomes 3, and a to of 4
        // becomes 3 * ((4 + 1 + 2) / 3) - 1 = 5, capped at the last cell.
        range.from = range.from / n * n;
        range.to = std::min(n * ((range.to + 1 + n - 1) / n) - 1, count - 1);
    }
    return range;
}

// Places one loaded cell. Along the scroll axis it uses the holder's position and extent; across
// it the content is split into n equal shares. Nothing happens when the cell, its RectTransform or
// the content is missing.
void UITableView::RearrangeCell(int index) {
    const UITableViewCellHolder& h = *_holders[static_cast<std::size_t>(index)];
    UITableViewCell* cell = h.loadedCell.get();
    RectTransform* rt = cell ? cell->rectTransform() : nullptr;
    // LoadCell places a cell before activating it, so one instantiated inactive may not have
    // cached its RectTransform in Awake yet.
    if (!rt) rt = RectOf(cell);
    RectTransform* content = _content.get();
    if (!rt || !content) return;
    const engine::Rect cr = content->rect();
    const float W = cr.width, H = cr.height;
    const Vector2 anchor = rt->anchorMax();
    const Vector2 pivot = rt->pivot();
    const int n = _numberOfCellsAtRowOrColumn;
    const int count = static_cast<int>(_holders.size());
    const int rem = count % n;
    const int rows = (count + n - 1) / n;
    int c = index % n;
    float b = 0;
    // Only a partly filled last row is realigned. With 7 cells at 3 per row rem is 1: RightOrTop
    // moves index 6 from column 0 to column 0 + 3 - 1 = 2, while Center sets b to the 2 unused
    // columns.
    if (rem != 0 && index >= n * (rows - 1)) {
        if (_cellAlignment == UITableViewCellAlignment::Center) b = static_cast<float>(n - rem);
        else if (_cellAlignment == UITableViewCellAlignment::RightOrTop) c = c + n - rem;
    }
    const float p = h.position, s = h.scalar;
    if (_direction == UITableViewDirection::TopToBottom) {
        const float w = W / static_cast<float>(n);
        // With pivot and anchor at 0.5, width 300 and 3 columns, column 1 gives 50 + 100 - 150 =
        // 0, the middle of the content. A lone centred cell in the last row has b = 2 and also
        // lands there: 50 + 0 - 0.5 * (300 - 200) = 0.
        const float x = (1 - pivot.x) * w + static_cast<float>(c) * w - anchor.x * (W - b * w);
        // With pivot and anchor at 0.5, height 230, position 125 and extent 100 this gives 115 -
        // 125 - 50 = -60, a cell centre 60 below the middle of the content.
        const float y = anchor.y * H - p - (1 - pivot.y) * s;
        // A cell that does not resize keeps its own size, yet it is still placed by the column
        // width and extent of the layout.
        if (cell->isAutoResize()) {
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, w);
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s);
        }
        rt->SetAnchoredPosition({x, y});
    } else {
        const float hh = H / static_cast<float>(n);
        // Positions count from the right edge here. With pivot and anchor at 0.5, width 230,
        // position 10 and extent 100, the first cell gets 115 - 10 - 50 = 55, right of the middle.
        const float x = anchor.x * W - p - (1 - pivot.x) * s;
        const float y = anchor.y * (H - b * hh) - static_cast<float>(c) * hh - (1 - pivot.y) * hh;
        if (cell->isAutoResize()) {
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s);
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, hh);
        }
        rt->SetAnchoredPosition({x, y});
    }
}

// ---- Loading and unloading -----------------------------------------------------------------------------

void UITableView::ReloadCells(Vector2 np, bool alwaysRearrangeCell) {
    const Range range = RecalculateVisibleRange(np);
    CurrentViewRange = range;
    // Unloading goes first, so that cells which have just left the range already wait in the reuse
    // queues when the data source asks for new ones.
    UnloadUnusedCells(range);
    LoadCells(range, alwaysRearrangeCell);
}

void UITableView::LoadCells(Range range, bool alwaysRearrangeCell) {
    // What is still loaded outside the range are the RecycleWhenReloaded cells that
    // UnloadUnusedCells keeps. The loop below does not reach them, but the content may have been
    // resized, so they are placed again here.
    for (const auto& [i, holder] : _loadedHolders) {
        if (i < range.from || i > range.to) RearrangeCell(i);
    }
    for (int i = range.from; i <= range.to; ++i) {
        _loadedHolders[i] = _holders[static_cast<std::size_t>(i)];
        LoadCell(i, alwaysRearrangeCell);
    }
}

void UITableView::LoadCell(int index, bool alwaysRearrangeCell) {
    UITableViewCellHolder& h = *_holders[static_cast<std::size_t>(index)];
    // While scrolling, a cell that is already loaded is left alone. Calls that follow a layout
    // change pass alwaysRearrangeCell, because its position or extent may be different now.
    if (h.loadedCell) {
        if (alwaysRearrangeCell) RearrangeCell(index);
        return;
    }
    // The data source normally gets its cell from ReuseOrCreateCellOf. A null cell is an error,
    // not a gap in the table.
    UITableViewCell* cell = dataSource()->CellAtIndexInTableView(this, index);
    if (!cell) throw engine::NullReference("The data source gave no cell for index " + std::to_string(index));
    h.loadedCell = cell;
    engine::Transform* t = cell->transform();
    t->SetParent(_content.get(), true);
    // The reparenting above is asked to keep the world transform, which can leave a scale or
    // rotation that makes up for the new parent; both are reset.
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(engine::Quaternion::identity());
    // Placed before it is activated, so the cell does not show up at its old position first.
    RearrangeCell(index);
    cell->gameObject()->SetActive(true);
    // Set before the delegate is told, so a delegate that reads the cell's index or reacts to a
    // click gets the new row.
    cell->index_ = index;
    if (IUITableViewDelegate* d = delegate()) d->CellAtIndexInTableViewWillAppear(this, index);
}

// Unloads what lies outside the range, except RecycleWhenReloaded cells, which stay until
// UnloadAllCells. Entries whose cell has been destroyed meanwhile are cleared out too.
void UITableView::UnloadUnusedCells(Range range) {
    _swapper.clear();
    for (const auto& [i, holder] : _loadedHolders) {
        if (i >= range.from && i <= range.to) continue;
        UITableViewCell* cell = holder->loadedCell.get();
        if (cell && cell->lifeCycle() == UITableViewCellLifeCycle::RecycleWhenReloaded) continue;
        _swapper.push_back(i);
    }
    // The indices are collected first because erasing entries would disturb a loop over
    // _loadedHolders. Moving them into a local list also keeps them intact if a delegate call
    // leads back into this method.
    const std::vector<int> keys = std::move(_swapper);
    _swapper.clear();
    for (int i : keys) UnloadCell(i);
    for (int i : keys) _loadedHolders.erase(i);
}

// Takes the cell off its holder and destroys or queues it. The entry in _loadedHolders stays; the
// caller erases it or, as in ReloadDataAt, loads a new cell into it.
void UITableView::UnloadCell(int index) {
    UITableViewCellHolder& h = *_holders[static_cast<std::size_t>(index)];
    UITableViewCell* cell = h.loadedCell.get();
    // The delegate is told while the cell is still attached, so GetLoadedCellAt can still return
    // it during the call.
    if (IUITableViewDelegate* d = delegate()) d->CellAtIndexInTableViewDidDisappear(this, index);
    h.loadedCell = nullptr;
    if (!cell) return;
    cell->index_.reset();
    if (cell->lifeCycle() == UITableViewCellLifeCycle::DestroyWhenDisappeared) {
        engine::Destroy(cell->gameObject());
        return;
    }
    auto queue = _reusableCellQueues.find(cell->reuseIdentifier());
    // ReuseOrCreateCellOf creates the queue when it hands out a recyclable cell. A cell made some
    // other way, with an identifier that has no queue, fails here.
    if (queue == _reusableCellQueues.end()) throw InvalidOperationError("Queue is not existing.");
    queue->second.emplace_back(cell);
    cell->gameObject()->SetActive(false);
    if (engine::GameObject* pool = _cellsPool.get()) cell->transform()->SetParent(pool->transform(), true);
}

// Ignores the life cycle, so this is also where RecycleWhenReloaded cells go back to their queues.
void UITableView::UnloadAllCells() {
    std::vector<int> keys;
    keys.reserve(_loadedHolders.size());
    for (const auto& [i, holder] : _loadedHolders) keys.push_back(i);
    for (int i : keys) UnloadCell(i);
    _loadedHolders.clear();
}

UITableViewCell* UITableView::ReuseOrCreateCellOf(const UITableViewCell* cellTemplate,
                                                  std::optional<std::string> reuseIdentifier,
                                                  UITableViewCellLifeCycle lifeCycle, bool isAutoResize) {
    if (!cellTemplate) return nullptr;
    // A missing or empty identifier falls back to the class name, so cells of one class share a
    // queue unless the caller separates them.
    const std::string id = reuseIdentifier && !reuseIdentifier->empty() ? *reuseIdentifier : FullTypeName(*cellTemplate);
    if (lifeCycle != UITableViewCellLifeCycle::DestroyWhenDisappeared) {
        auto& queue = _reusableCellQueues[id];
        // Takes the oldest waiting cell. Entries whose cell was destroyed while it waited are
        // dropped on the way, and if none is left a new cell is made.
        while (!queue.empty()) {
            engine::Ref<UITableViewCell> cell = queue.front();
            queue.pop_front();
            // A reused cell keeps the life cycle and resize setting from its creation; the
            // arguments of this call apply to new cells only.
            if (cell) return cell.get();
        }
    }
    UITableViewCell* cell = engine::Instantiate(cellTemplate, nullptr);
    if (!cell) return nullptr;
    cell->reuseIdentifier_ = id;
    cell->isAutoResize_ = isAutoResize;
    cell->lifeCycle_ = lifeCycle;
    engine::Ref<UITableView> self(this);
    engine::Ref<UITableViewCell> cellRef(cell);
    // Listeners are added once, at creation, so a recycled cell does not report a click twice. The
    // delegate is looked up at each click, which lets it be replaced later.
    cell->DidSelectEvent.AddListener([self](int row) {
        UITableView* view = self.get();
        if (!view) return;
        if (IUITableViewDelegate* d = view->delegate()) d->DidSelectRowAtIndexPath(view, row);
    });
    cell->ControlClickEvent.AddListener([self, cellRef](int tag, int row) {
        UITableView* view = self.get();
        if (!view) return;
        if (IUITableViewDelegate* d = view->delegate()) d->CellControlClickAtIndexPath(view, cellRef.get(), tag, row);
    });
    return cell;
}

// ---- Reloads -------------------------------------------------------------------------------------------

void UITableView::ReloadData() { ReloadDataInternal(std::nullopt, std::nullopt); }

// The location overload puts the given cell at the chosen edge or centre of the viewport as part
// of the reload.
void UITableView::ReloadData(int startIndex, UITableViewCellAlignment alignment, bool withMargin, float displacement) {
    ReloadDataInternal(UITableViewCellLocation(startIndex, alignment, withMargin, displacement), std::nullopt);
}

void UITableView::ReloadData(const UITableViewCellLocation& startLocation) { ReloadDataInternal(startLocation, std::nullopt); }

void UITableView::ReloadData(Vector2 startNormalizedPosition) { ReloadDataInternal(std::nullopt, startNormalizedPosition); }

// Full reload: checks the arguments, reads the grid settings, unloads all cells, lays out the new
// count and loads the range at the start position. That position comes from a cell location, from
// a normalized position or, with neither, from where the view is now; giving both is an error.
void UITableView::ReloadDataInternal(const std::optional<UITableViewCellLocation>& startLocation,
                                     const std::optional<Vector2>& startNormalizedPosition) {
    IUITableViewDataSource* source = dataSource();
    if (!source) throw InvalidOperationError("DataSource can not be null!");
    if (startLocation && startNormalizedPosition)
        throw IndexError("You can only choose one between startLocation and startNormalizedPosition.");
    if (startLocation && startLocation->index < 0) throw IndexError("Start index must be more than zero.");
    if (auto* grid = dynamic_cast<IUIGridViewDataSource*>(source)) {
        _cellAlignment = grid->AlignmentOfCellsAtRowOrColumnInGrid(this);
        const int n = grid->NumberOfCellsAtRowOrColumnInGrid(this);
        if (n < 1) throw InvalidOperationError("Number of cells at row or column can not be less than 1!");
        _numberOfCellsAtRowOrColumn = n;
    }
    // Has to come before _holders changes, because UnloadCell finds each holder by its old index.
    UnloadAllCells();
    const int count = std::max(0, source->NumberOfCellsInTableView(this));
    // With no cells the limit is -1, so any start location is refused, even index 0.
    if (startLocation && startLocation->index > count - 1)
        throw IndexError("Start index must be less than quantity of cell.");
    while (static_cast<int>(_holders.size()) > count) _holders.erase(_holders.begin());
    while (static_cast<int>(_holders.size()) < count) _holders.push_back(std::make_shared<UITableViewCellHolder>());
    ResizeContent(count);
    // The content already has length 0 here, and loading a range would reach for holder 0, which
    // does not exist.
    if (count == 0) return;
    if (startLocation) {
        ScrollToCellAt(*startLocation);
    } else if (startNormalizedPosition) {
        ReloadCells(*startNormalizedPosition, false);
        if (engine::ScrollRect* scroll = _scrollRect.get()) scroll->SetNormalizedPosition(*startNormalizedPosition);
    } else {
        // Remembers the position for Update, which loads the range again if the view turns out to
        // have moved after the reload.
        _isReloaded = true;
        _normalizedPositionWhenReloaded = normalizedPosition();
        ReloadCells(_normalizedPositionWhenReloaded, false);
    }
    // Stores the edge state without telling anyone, so the reload itself sends no reach
    // notification and later scrolling is compared with this state.
    CalculateReachableStatus(_isReachingTopmostOrRightmost, _isReachingBottommostOrLeftmost);
}

// Reads extents and margins again and moves the loaded cells, without asking for new ones where a
// cell is already in place. The count must be unchanged, since the holders are kept as they are.
void UITableView::RearrangeDataInternal() {
    IUITableViewDataSource* source = dataSource();
    if (!source) throw InvalidOperationError("DataSource can not be null!");
    if (source->NumberOfCellsInTableView(this) != static_cast<int>(_holders.size()))
        throw InvalidOperationError("Rearrange can not be called if count is changed");
    ResizeContent(static_cast<int>(_holders.size()));
    if (!_holders.empty()) ReloadCells(normalizedPosition(), true);
}

void UITableView::RearrangeData() { RearrangeDataInternal(); }

// Lays out everything first, as the cell's extent may have changed, then swaps only this cell for
// one freshly requested from the data source. If the index is not loaded, the new layout is all
// that happens.
void UITableView::ReloadDataAt(int index) {
    RearrangeDataInternal();
    for (const auto& [i, holder] : _loadedHolders) {
        UITableViewCell* cell = holder->loadedCell.get();
        if (!cell || cell->index() != index) continue;
        const int key = i;
        // Neither call adds or removes a key of _loadedHolders, and the return ends the loop right
        // after them.
        UnloadCell(key);
        LoadCell(key, true);
        return;
    }
}

void UITableView::UnloadData() {
    if (!dataSource()) throw InvalidOperationError("DataSource can not be null!");
    // Cells go before their holders, since unloading looks the holders up by index.
    UnloadAllCells();
    _holders.clear();
    ResizeContent(0);
}

// Adds holders for new cells at the end; existing indices and loaded cells keep their meaning. A
// smaller count is refused, an equal one just lays out again.
void UITableView::AppendData() {
    IUITableViewDataSource* source = dataSource();
    if (!source) throw InvalidOperationError("DataSource can not be null!");
    const int count = source->NumberOfCellsInTableView(this);
    if (count < static_cast<int>(_holders.size()))
        throw InvalidOperationError("AppendData() can not be called if number of cells is decreased");
    while (static_cast<int>(_holders.size()) < count) _holders.push_back(std::make_shared<UITableViewCellHolder>());
    RectTransform* content = _content.get();
    // Size and position are read before ResizeContent changes the content; the growth cannot be
    // worked out afterwards.
    const Vector2 oldSize = content ? content->rect().size() : Vector2{};
    const Vector2 oldPos = content ? content->anchoredPosition() : Vector2{};
    ResizeContent(count);
    if (content) {
        const Vector2 grow = content->rect().size() - oldSize;
        const Vector2 pivot = content->pivot();
        // Keeps the start edge in place, so the cells in view do not jump. With pivot.y 0.5 and a
        // height growing from 200 to 300, the top would rise by 50, so the content is lowered by
        // 100 * (1 - 0.5) = 50.
        content->SetAnchoredPosition({oldPos.x - grow.x * (1 - pivot.x), oldPos.y - grow.y * (1 - pivot.y)});
    }
    if (!_holders.empty()) ReloadCells(normalizedPosition(), true);
}

// Adds the new cells in front and shifts what is loaded: with k = 2, loaded indices 0 to 3 become
// 2 to 5 and keep their cells. A smaller count is refused.
void UITableView::PrependData() {
    IUITableViewDataSource* source = dataSource();
    if (!source) throw InvalidOperationError("DataSource can not be null!");
    const int count = source->NumberOfCellsInTableView(this);
    const int k = count - static_cast<int>(_holders.size());
    if (k < 0) throw InvalidOperationError("PrependData() can not be called if number of cells is decreased.");
    for (int i = 0; i < k; ++i) _holders.insert(_holders.begin(), std::make_shared<UITableViewCellHolder>());
    std::map<int, std::shared_ptr<UITableViewCellHolder>> moved;
    for (auto it = _loadedHolders.rbegin(); it != _loadedHolders.rend(); ++it) {
        // The cell's own index has to follow, or clicks would report the old row.
        if (UITableViewCell* cell = it->second->loadedCell.get()) cell->index_ = it->first + k;
        moved[it->first + k] = it->second;
    }
    // The keys must match the shifted places in _holders again before ReloadCells compares them
    // with a range.
    _loadedHolders = std::move(moved);
    RectTransform* content = _content.get();
    const Vector2 oldSize = content ? content->rect().size() : Vector2{};
    const Vector2 oldPos = content ? content->anchoredPosition() : Vector2{};
    ResizeContent(count);
    if (content) {
        const Vector2 grow = content->rect().size() - oldSize;
        const Vector2 pivot = content->pivot();
        // The counterpart of AppendData: here the end edge stays in place and the growth goes to
        // the start. With pivot.y 0.5 and 100 more height, the content is raised by 50.
        content->SetAnchoredPosition({oldPos.x + grow.x * pivot.x, oldPos.y + grow.y * pivot.y});
    }
    if (!_holders.empty()) ReloadCells(normalizedPosition(), true);
}

// ---- Loaded cells --------------------------------------------------------------------------------------

UITableViewCell* UITableView::GetLoadedCellAt(int index) const {
    // An index outside the table throws, whereas a valid index whose cell is not loaded returns
    // null.
    if (index < 0 || index >= static_cast<int>(_holders.size()))
        throw IndexError("Index is less than 0 or more than count of cells.");
    return _holders[static_cast<std::size_t>(index)]->loadedCell.get();
}

void UITableView::ThrowNotOfType(int index, const std::string& typeName) {
    throw ArgumentError("Cell at index:" + std::to_string(index) + " is not type of " + typeName);
}

// Sorted by index, as _loadedHolders is an ordered map. Cells destroyed from outside are left out.
std::vector<UITableViewCell*> UITableView::GetAllLoadedCells() const {
    std::vector<UITableViewCell*> out;
    for (const auto& [i, holder] : _loadedHolders) {
        if (UITableViewCell* cell = holder->loadedCell.get()) out.push_back(cell);
    }
    return out;
}

// Calls the delegate's appear method again for the loaded cells so that it can refill them,
// without unloading or moving anything. A missing delegate is an error.
void UITableView::RefreshAllLoadedCells() {
    IUITableViewDelegate* d = delegate();
    if (!d) throw engine::NullReference("RefreshAllLoadedCells needs a delegate");
    // The indices are copied first because a delegate may reload the table during the call and
    // change the map.
    std::vector<int> keys;
    for (const auto& [i, holder] : _loadedHolders) keys.push_back(i);
    for (int i : keys) d->CellAtIndexInTableViewWillAppear(this, i);
}

void UITableView::DestroyCachedReusableCells() {
    for (auto& [id, queue] : _reusableCellQueues) {
        for (const auto& cell : queue) {
            if (cell) engine::Destroy(cell->gameObject());
        }
        // The queue is emptied but its map entry stays, since UnloadCell throws when a cell now on
        // display finds no queue for its identifier.
        queue.clear();
    }
}

// Counts only waiting cells that still exist; an unknown identifier gives 0.
int UITableView::reusableCellCount(const std::string& identifier) const {
    auto it = _reusableCellQueues.find(identifier);
    if (it == _reusableCellQueues.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& c) { return static_cast<bool>(c); }));
}

// ---- Scrolling -----------------------------------------------------------------------------------------

void UITableView::CheckIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_holders.size()))
        throw IndexError("Index must be less than cells' number and more than zero.");
}

// Computes the scroll position that brings a cell to the chosen place. With viewport 400, content
// 1400 and a cell of extent 100 at 500, the start offset is 500 for RightOrTop, 350 for Center and
// 200 for LeftOrBottom, so the result along the scroll axis is 0.5, 0.65 and 0.8.
Vector2 UITableView::GetNormalizedPositionOfCellAt(const UITableViewCellLocation& location) const {
    CheckIndex(location.index);
    const UITableViewCellHolder& h = *_holders[static_cast<std::size_t>(location.index)];
    const float v = ViewportLength();
    const float s = h.scalar;
    float p = h.position;
    switch (location.alignment) {
        case UITableViewCellAlignment::RightOrTop:
            p -= location.withMargin ? h.upperMargin : 0;
            break;
        case UITableViewCellAlignment::Center:
            // With margins, the centred span runs from the upper to the lower margin, so only
            // their difference shifts the result; equal margins cancel out.
            p -= 0.5f * (v - (s + (location.withMargin ? h.lowerMargin - h.upperMargin : 0)));
            break;
        case UITableViewCellAlignment::LeftOrBottom:
            p = p - (v - s) + (location.withMargin ? h.lowerMargin : 0);
            break;
    }
    p += location.displacement;
    const Vector2 now = normalizedPosition();
    const float scrollable = ContentLength() - v;
    // Content that fits the viewport cannot scroll and stays at 1, which also avoids a division by
    // zero. Targets beyond either end are clamped, so a cell near the end may not reach the
    // requested place.
    const float along = scrollable <= 0 ? 1.0f : std::clamp(1 - p / scrollable, 0.0f, 1.0f);
    // The other axis keeps its present position.
    if (_direction == UITableViewDirection::TopToBottom) return {std::clamp(now.x, 0.0f, 1.0f), along};
    return {along, std::clamp(now.y, 0.0f, 1.0f)};
}

void UITableView::ScrollToCellAt(const UITableViewCellLocation& location) {
    CheckIndex(location.index);
    const Vector2 target = GetNormalizedPositionOfCellAt(location);
    engine::ScrollRect* scroll = _scrollRect.get();
    if (scroll) scroll->SetNormalizedPosition(target);
    // Uses the position the scroll rect reports after the change instead of the requested one, and
    // loads the cells right away, not with the next scroll event.
    ReloadCells(scroll ? scroll->normalizedPosition() : target, false);
}

void UITableView::ScrollToCellAt(int index, UITableViewCellAlignment alignment, bool withMargin, float displacement) {
    ScrollToCellAt(UITableViewCellLocation(index, alignment, withMargin, displacement));
}

void UITableView::ScrollToCellAt(int index, float time, UITableViewCellAlignment alignment, bool withMargin,
                                 float displacement, std::function<void()> onScrollingFinished) {
    ScrollToCellAt(UITableViewCellLocation(index, alignment, withMargin, displacement), time,
                   std::move(onScrollingFinished));
}

void UITableView::ScrollToCellAt(const UITableViewCellLocation& location, float time,
                                 std::function<void()> onScrollingFinished) {
    // NaN needs its own test because NaN < 0 is false.
    if (time < 0 || std::isnan(time)) throw ArgumentError("Time must be equal to or more than zero.");
    CheckIndex(location.index);
    // A replaced scroll stops where it is and hears that it ended, once.
    if (_autoScroll.running()) {
        StopRoutine(_autoScroll);
        // The routine handle and callback are cleared before the old callback runs, so code called
        // from it does not find the stopped scroll still registered.
        _autoScroll = {};
        auto replaced = std::move(_autoScrollCallback);
        _autoScrollCallback = nullptr;
        if (replaced) replaced();
    }
    // Jumps and calls back before returning; this also keeps AutoScroll from dividing by zero.
    if (time == 0) {
        ScrollToCellAt(location);
        if (onScrollingFinished) onScrollingFinished();
        return;
    }
    // Kept in a member and not handed to the routine, so that a scroll which replaces this one can
    // still call it.
    _autoScrollCallback = std::move(onScrollingFinished);
    _autoScroll = StartRoutine(AutoScroll(location, time, nullptr));
}

// Takes the location by value because the coroutine outlives the call that started it. It moves
// the position in a straight line from start to end: 0.5 s into a 2 s scroll it is a quarter of
// the way.
engine::Routine UITableView::AutoScroll(UITableViewCellLocation location, float time, std::function<void()>) {
    CheckIndex(location.index);
    const Vector2 start = normalizedPosition();
    // Start and end are worked out once, so a layout change during the scroll does not move the
    // target.
    const Vector2 end = GetNormalizedPositionOfCellAt(location);
    const double startTime = engine::Time::time();
    co_await engine::NextFrame;
    for (;;) {
        const float a = std::min(static_cast<float>((engine::Time::time() - startTime) / time), 1.0f);
        if (engine::ScrollRect* scroll = _scrollRect.get()) scroll->SetNormalizedPosition(Vector2::Lerp(start, end, a));
        if (std::fabs(a - 1.0f) < 1e-6f) {
            // Cleared before the callback, so a scroll started from there is not taken for a
            // replacement of this one.
            _autoScroll = {};
            auto done = std::move(_autoScrollCallback);
            _autoScrollCallback = nullptr;
            if (done) done();
            co_return;
        }
        co_await engine::NextFrame;
    }
}

// ---- Scroll events, the reload watch and reach notifications -------------------------------------------

void UITableView::OnScrollPositionChanged(Vector2 position) {
    // With no holders the range would still name index 0, so there is nothing that can be loaded.
    if (_holders.empty()) return;
    ReloadCells(position, false);
    DetectAndNotifyReachableStatus();
}

// After a plain reload, waits for the view to leave the remembered position and then loads the
// range once more. This covers a position that shifts without a scroll event reaching the table.
void UITableView::Update() {
    if (!_isReloaded) return;
    const Vector2 now = normalizedPosition();
    const Vector2 d = now - _normalizedPositionWhenReloaded;
    // The squared distance is compared with about 1e-10, so a move of roughly 0.00001 counts:
    // 0.00002 gives 4e-10 and triggers, while smaller rounding noise does not.
    if (d.x * d.x + d.y * d.y >= 9.9999994e-11f) {
        _isReloaded = false;
        if (!_holders.empty()) ReloadCells(now, false);
    }
}

void UITableView::CalculateReachableStatus(bool& topOrRight, bool& bottomOrLeft) const {
    topOrRight = false;
    bottomOrLeft = false;
    IUITableViewReachable* r = reachable();
    if (!r) return;
    const float tolerance = r->TableViewReachableEdgeTolerance(const_cast<UITableView*>(this));
    const float L = ContentLength() - ViewportLength();
    const Vector2 np = normalizedPosition();
    // d is the distance scrolled from the start edge. With a scrollable length of 1000, a
    // tolerance of 50 and position 0.97, d is 30 and the start counts as reached; the end counts
    // once d exceeds 950. Content that just fits can reach both.
    const float d = (1 - (_direction == UITableViewDirection::TopToBottom ? np.y : np.x)) * L;
    topOrRight = d < tolerance;
    bottomOrLeft = d > L - tolerance;
}

void UITableView::DetectAndNotifyReachableStatus() {
    IUITableViewReachable* r = reachable();
    if (!r) return;
    bool top = false, bottom = false;
    CalculateReachableStatus(top, bottom);
    // Only a change is reported. The new state is stored before the call, so a scroll triggered
    // from the handler does not report it again.
    if (top != _isReachingTopmostOrRightmost) {
        _isReachingTopmostOrRightmost = top;
        if (top) r->TableViewReachedTopmostOrRightmost(this);
        else r->TableViewLeftTopmostOrRightmost(this);
    }
    if (bottom != _isReachingBottommostOrLeftmost) {
        _isReachingBottommostOrLeftmost = bottom;
        if (bottom) r->TableViewReachedBottommostOrLeftmost(this);
        else r->TableViewLeftBottommostOrLeftmost(this);
    }
}

void UITableView::Dump(std::ostream& out) const {
    out << " cells=" << _holders.size() << " loaded=" << _loadedHolders.size();
    if (!_holders.empty()) out << " range=" << CurrentViewRange.from << ".." << CurrentViewRange.to;
}

}  // namespace bingo::UIKit

// ---- View-template types -------------------------------------------------------------------------------

namespace bingo::UIKit {
namespace {

// Shared fields for cell types in templates: the two click events with their persistent calls, and
// the operation that a control inside the cell invokes.
template <class T>
void CellFields(engine::ComponentTypes::Fields<T>& t) {
    t.Custom("DidSelectEvent", [](T& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
        return c.DidSelectEvent.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
    });
    t.Custom("ControlClickEvent", [](T& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
        return c.ControlClickEvent.persistentCalls.ReadTemplate(c.gameObject(), v, ctx);
    });
    // A control of the cell: {"type": "UITableViewCell", "operation": "ControlClick", "argument": tag}.
    t.Operation("ControlClick", [](T& c, const nlohmann::json& arg) {
        // A missing or non-integer argument counts as tag 0.
        c.ControlClick(arg.is_number_integer() ? arg.get<int>() : 0);
    });
}

}  // namespace

// The lambda runs while static objects are initialised and registers both types by name; the
// constant exists to trigger it.
const bool kTableViewTemplateTypes = [] {
    engine::ComponentTypes::Define<UITableView>("UITableView", [](auto& t) {
        t.template Reference<engine::ScrollRect>("_scrollRect", &UITableView::_scrollRect);
        t.template Reference<RectTransform>("_viewport", &UITableView::_viewport);
        t.template Reference<RectTransform>("_content", &UITableView::_content);
        // Written straight into the field, so loading a template does not go through SetDirection
        // and its reload, which would throw before a data source is set.
        t.template Enum<UITableViewDirection>(
            "direction", {{"TopToBottom", UITableViewDirection::TopToBottom}, {"RightToLeft", UITableViewDirection::RightToLeft}},
            &UITableView::_direction);
        t.template Member<bool>("ignoreCellLifeCycle", &UITableView::_ignoreCellLifeCycle);
        t.template Member<int>("tag", &UITableView::tag);
    });
    engine::ComponentTypes::Define<UITableViewCell>("UITableViewCell", [](auto& t) { CellFields(t); });
    return true;
}();

}  // namespace bingo::UIKit

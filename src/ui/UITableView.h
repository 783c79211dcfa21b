// UIKit::UITableView: a recycling list (or grid) inside a scroll view. Every index has a layout holder
// (extent, margins, start position); only the cells that meet the viewport live, and cells that leave
// go back to per-identifier reuse queues under an inactive pool object. Also jumps and timed scrolls to
// a cell and the reach notifications at either end. Misuse throws the errors below with the system's
// messages (scripts see them as Lua errors); the view logs nothing itself. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIEvent.h"

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bingo::UIKit {

enum class UITableViewDirection { TopToBottom = 0, RightToLeft = 1 };
enum class UITableViewCellLifeCycle { RecycleWhenDisappeared = 0, RecycleWhenReloaded = 1, DestroyWhenDisappeared = 2 };
enum class UITableViewCellAlignment { RightOrTop = 0, Center = 1, LeftOrBottom = 2 };

// The error kinds of misuse: a general invalid operation, a bad index, a bad argument, and a value
// outside an enumeration.
class InvalidOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class IndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class ArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class ArgumentOutOfRangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UITableViewCellLocation {
    int index = 0;
    UITableViewCellAlignment alignment = UITableViewCellAlignment::RightOrTop;
    bool withMargin = false;
    float displacement = 0;

    UITableViewCellLocation() = default;
    UITableViewCellLocation(int index_, UITableViewCellAlignment alignment_, bool withMargin_, float displacement_)
        : index(index_), alignment(alignment_), withMargin(withMargin_), displacement(displacement_) {}
};

class UITableView;
class UITableViewCell;

class IUITableViewDataSource {
public:
    virtual ~IUITableViewDataSource() = default;
    virtual UITableViewCell* CellAtIndexInTableView(UITableView* tableView, int index) = 0;
    virtual int NumberOfCellsInTableView(UITableView* tableView) = 0;
    virtual float ScalarForCellInTableView(UITableView* tableView, int index) = 0;
};

class IUIGridViewDataSource : public IUITableViewDataSource {
public:
    virtual int NumberOfCellsAtRowOrColumnInGrid(UITableView* grid) = 0;
    virtual UITableViewCellAlignment AlignmentOfCellsAtRowOrColumnInGrid(UITableView* grid) = 0;
};

class IUITableViewDelegate {
public:
    virtual ~IUITableViewDelegate() = default;
    virtual void CellAtIndexInTableViewWillAppear(UITableView* tableView, int index) = 0;
    virtual void CellAtIndexInTableViewDidDisappear(UITableView* tableView, int index) = 0;
    virtual void DidSelectRowAtIndexPath(UITableView* tableView, int index) = 0;
    virtual void CellControlClickAtIndexPath(UITableView* tableView, UITableViewCell* cell, int tag, int index) = 0;
};

class IUITableViewMargin {
public:
    virtual ~IUITableViewMargin() = default;
    virtual float ScalarForUpperMarginInTableView(UITableView* tableView, int index) = 0;
    virtual float ScalarForLowerMarginInTableView(UITableView* tableView, int index) = 0;
};

class IUITableViewReachable {
public:
    virtual ~IUITableViewReachable() = default;
    virtual void TableViewReachedTopmostOrRightmost(UITableView* tableView) = 0;
    virtual void TableViewReachedBottommostOrLeftmost(UITableView* tableView) = 0;
    virtual void TableViewLeftTopmostOrRightmost(UITableView* tableView) = 0;
    virtual void TableViewLeftBottommostOrLeftmost(UITableView* tableView) = 0;
    virtual float TableViewReachableEdgeTolerance(UITableView* tableView) = 0;
};

// The base of table view cells. A click raises DidSelectEvent (row); the cell's controls raise
// ControlClickEvent (tag, row), usually through a template-bound listener calling the operation
// "ControlClick" with the tag. A copy keeps the events' template-bound listeners, not the run-time ones.
class UITableViewCell : public engine::Cloneable<UITableViewCell>, public engine::IPointerClickHandler {
public:
    UITableViewCell() { SetReceivesUpdates(false); }
    UITableViewCell(const UITableViewCell& other);

    engine::RectTransform* rectTransform() const { return rectTransform_.get(); }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    bool isAutoResize() const { return isAutoResize_; }
    UITableViewCellLifeCycle lifeCycle() const { return lifeCycle_; }
    std::optional<int> index() const { return index_; }

    engine::UIEvent<int> DidSelectEvent;
    engine::UIEvent<int, int> ControlClickEvent;

    void OnPointerClick(engine::PointerEventData& e) override;
    // Shows a row's data; nothing in the base.
    virtual void SetData(int cellIndex, const std::any& sampleData);
    // Raises ControlClickEvent with the tag and the row shown (0 while idle).
    void ControlClick(int tag);

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;
    void Dump(std::ostream& out) const override;

private:
    friend class UITableView;
    engine::Ref<engine::RectTransform> rectTransform_;
    std::string reuseIdentifier_;
    bool isAutoResize_ = false;
    UITableViewCellLifeCycle lifeCycle_ = UITableViewCellLifeCycle::RecycleWhenDisappeared;
    std::optional<int> index_;
};

// A view-held interface pointer that reads null once the component implementing it is destroyed.
template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(I* p)  // NOLINT: reads like a pointer
        : ptr_(p), owner_(dynamic_cast<engine::Component*>(p)), guarded_(static_cast<bool>(owner_)) {}
    I* get() const { return guarded_ && !owner_ ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    I* ptr_ = nullptr;
    engine::Ref<engine::Component> owner_;
    bool guarded_ = false;
};

class UITableView : public engine::Cloneable<UITableView> {
public:
    struct Range {
        int from = 0;
        int to = 0;
    };
    struct UITableViewCellHolder {
        engine::Ref<UITableViewCell> loadedCell;
        float scalar = 0;
        float upperMargin = 0;
        float lowerMargin = 0;
        float position = 0;
    };
    static constexpr float DEFAULT_REACHABLE_EDGE_TOLERANCE = 0.1f;

    UITableView() = default;
    UITableView(const UITableView& other);

    // Scene fields; empty ones are taken from the scroll view on this object at creation.
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::RectTransform> _viewport;
    engine::Ref<engine::RectTransform> _content;
    int tag = 0;
    Range CurrentViewRange;

    IUITableViewDataSource* dataSource() const { return dataSource_.get(); }
    void SetDataSource(IUITableViewDataSource* source) { dataSource_ = source; }
    IUITableViewMargin* marginDataSource() const { return marginDataSource_.get(); }
    void SetMarginDataSource(IUITableViewMargin* source) { marginDataSource_ = source; }
    IUITableViewDelegate* delegate() const { return delegate_.get(); }
    void SetDelegate(IUITableViewDelegate* d) { delegate_ = d; }
    IUITableViewReachable* reachable() const { return reachable_.get(); }
    void SetReachable(IUITableViewReachable* r) { reachable_ = r; }

    UITableViewDirection direction() const { return _direction; }
    // Throws ArgumentOutOfRangeError for a value outside the enumeration.
    void SetDirection(UITableViewDirection value);
    bool ignoreCellLifeCycle() const { return _ignoreCellLifeCycle; }
    void SetIgnoreCellLifeCycle(bool value);
    engine::ScrollRect* scrollRect() const { return _scrollRect.get(); }

    // Full reloads: keeping the position; then jumping to a cell; at a normalized position.
    void ReloadData();
    void ReloadData(int startIndex, UITableViewCellAlignment alignment, bool withMargin, float displacement);
    void ReloadData(const UITableViewCellLocation& startLocation);
    void ReloadData(engine::Vector2 startNormalizedPosition);
    void RearrangeData();
    void ReloadDataAt(int index);
    void UnloadData();
    void AppendData();
    void PrependData();

    engine::Vector2 GetNormalizedPositionOfCellAt(const UITableViewCellLocation& location) const;
    void ScrollToCellAt(const UITableViewCellLocation& location);
    void ScrollToCellAt(int index, UITableViewCellAlignment alignment, bool withMargin, float displacement);
    void ScrollToCellAt(const UITableViewCellLocation& location, float time, std::function<void()> onScrollingFinished);
    void ScrollToCellAt(int index, float time, UITableViewCellAlignment alignment, bool withMargin, float displacement,
                        std::function<void()> onScrollingFinished);

    // An idle cell of the identifier, else a new copy of the template (null template: null). An empty
    // identifier becomes the template cell's full type name.
    template <class T>
    T* ReuseOrCreateCell(const T* cellTemplate, std::optional<std::string> reuseIdentifier,
                         UITableViewCellLifeCycle lifeCycle = UITableViewCellLifeCycle::RecycleWhenDisappeared,
                         bool isAutoResize = false) {
        return static_cast<T*>(ReuseOrCreateCellOf(cellTemplate, std::move(reuseIdentifier), lifeCycle, isAutoResize));
    }
    UITableViewCell* ReuseOrCreateCellOf(const UITableViewCell* cellTemplate, std::optional<std::string> reuseIdentifier,
                                         UITableViewCellLifeCycle lifeCycle, bool isAutoResize);

    // The live cell of the index (null when none); IndexError outside 0..count - 1, ArgumentError when the
    // live cell is not a T (typeName names T in the message).
    template <class T>
    T* GetLoadedCell(int index, const std::string& typeName) const {
        UITableViewCell* cell = GetLoadedCellAt(index);
        if (!cell) return nullptr;
        auto* t = dynamic_cast<T*>(cell);
        if (!t) ThrowNotOfType(index, typeName);
        return t;
    }
    UITableViewCell* GetLoadedCellAt(int index) const;
    [[noreturn]] static void ThrowNotOfType(int index, const std::string& typeName);
    // The live cells, in the loaded map's order.
    std::vector<UITableViewCell*> GetAllLoadedCells() const;
    void RefreshAllLoadedCells();
    void DestroyCachedReusableCells();

    // Read access for tools and tests.
    const std::vector<std::shared_ptr<UITableViewCellHolder>>& holders() const { return _holders; }
    int numberOfCellsAtRowOrColumn() const { return _numberOfCellsAtRowOrColumn; }
    engine::GameObject* cellsPool() const { return _cellsPool.get(); }
    int reusableCellCount(const std::string& identifier) const;
    bool isAutoScrolling() const { return _autoScroll.running(); }
    bool isReachingTopmostOrRightmost() const { return _isReachingTopmostOrRightmost; }
    bool isReachingBottommostOrLeftmost() const { return _isReachingBottommostOrLeftmost; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;
    void Dump(std::ostream& out) const override;

    UITableViewDirection _direction = UITableViewDirection::TopToBottom;
    bool _ignoreCellLifeCycle = false;

private:
    void CheckContentFitter() const;
    void OnScrollPositionChanged(engine::Vector2 position);
    void ReloadDataInternal(const std::optional<UITableViewCellLocation>& startLocation,
                            const std::optional<engine::Vector2>& startNormalizedPosition);
    void ResizeContent(int count);
    Range RecalculateVisibleRange(engine::Vector2 normalizedPosition) const;
    int FindIndexOfPosition(float position) const;
    void ReloadCells(engine::Vector2 normalizedPosition, bool alwaysRearrangeCell);
    void LoadCells(Range range, bool alwaysRearrangeCell);
    void LoadCell(int index, bool alwaysRearrangeCell);
    void UnloadUnusedCells(Range range);
    void UnloadCell(int index);
    void UnloadAllCells();
    void RearrangeCell(int index);
    void RearrangeDataInternal();
    void CheckIndex(int index) const;
    engine::Vector2 normalizedPosition() const;
    float ViewportLength() const;
    float ContentLength() const;
    void CalculateReachableStatus(bool& topOrRight, bool& bottomOrLeft) const;
    void DetectAndNotifyReachableStatus();
    engine::Routine AutoScroll(UITableViewCellLocation location, float time, std::function<void()> onFinished);

    InterfaceRef<IUITableViewDataSource> dataSource_;
    InterfaceRef<IUITableViewMargin> marginDataSource_;
    InterfaceRef<IUITableViewDelegate> delegate_;
    InterfaceRef<IUITableViewReachable> reachable_;

    int _numberOfCellsAtRowOrColumn = 1;
    UITableViewCellAlignment _cellAlignment = UITableViewCellAlignment::RightOrTop;
    std::vector<std::shared_ptr<UITableViewCellHolder>> _holders;
    std::map<int, std::shared_ptr<UITableViewCellHolder>> _loadedHolders;
    std::map<std::string, std::deque<engine::Ref<UITableViewCell>>> _reusableCellQueues;
    std::vector<int> _swapper;
    engine::Ref<engine::GameObject> _cellsPool;
    engine::RoutineHandle _autoScroll;
    std::function<void()> _autoScrollCallback;
    bool _isReloaded = false;
    engine::Vector2 _normalizedPositionWhenReloaded;
    bool _isReachingTopmostOrRightmost = false;
    bool _isReachingBottommostOrLeftmost = false;
    std::uint64_t scrollListener_ = 0;
};

}  // namespace bingo::UIKit

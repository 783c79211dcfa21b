// A table view in a scroll view for tests: a 400 x 300 vertical (or horizontal) viewport on a canvas of
// the screen, content anchored at its start edge, a clamped scroll without inertia, and a C++ data
// source (a grid of perRow cells a row, 1 by default) whose rows, margins, templates and life cycles a test sets, recording what
// the delegate hears.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/EngineFixture.h"
#include "ui/UITableView.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

using bingo::UIKit::UITableView;
using bingo::UIKit::UITableViewCell;
using bingo::UIKit::UITableViewCellAlignment;
using bingo::UIKit::UITableViewCellLifeCycle;
using bingo::UIKit::UITableViewCellLocation;
using bingo::UIKit::UITableViewDirection;

// Plays the data source, margin source and delegate in one object. The view pulls sizes, margins
// and cells from the public fields, and its delegate calls land in heard as short strings. A test
// sets the fields before handing the object to the view through Use(), since the callbacks read
// them at the moment of the call.
struct TestDataSource : bingo::UIKit::IUIGridViewDataSource,
                        bingo::UIKit::IUITableViewMargin,
                        bingo::UIKit::IUITableViewDelegate {
    // One entry per cell: the vector's size is the cell count, and at() throws for an index
    // outside it.
    std::vector<float> extents;
    // Once non-empty, a vector needs an entry for each index the view asks about, because the
    // lookup uses at().
    std::vector<float> upper, lower;  // empty: no margins asked (the margin source is still set)
    // Must hold at least one template before a cell is requested, since the index is taken modulo
    // the size.
    std::vector<UITableViewCell*> templates;  // by index % size
    UITableViewCellLifeCycle lifeCycle = UITableViewCellLifeCycle::RecycleWhenDisappeared;
    bool autoResize = false;
    int perRow = 1;
    UITableViewCellAlignment lastRow = UITableViewCellAlignment::LeftOrBottom;
    // Kept in call order and not cleared here, so a test that wants only later events clears it
    // first.
    std::vector<std::string> heard;  // "appear 3", "disappear 3", "select 3", "control 2 3"
    // Counts requests, not created cells: a request answered with a reused cell counts too.
    int cellRequests = 0;

    UITableViewCell* CellAtIndexInTableView(UITableView* view, int index) override {
        ++cellRequests;
        // With two templates, index 5 gives 5 % 2 = 1, the second template, so neighbouring cells
        // alternate.
        UITableViewCell* t = templates[static_cast<std::size_t>(index) % templates.size()];
        // The life cycle and resize flag are read on each request, so a change applies to cells
        // requested after it.
        return view->ReuseOrCreateCell(t, t->gameObject()->name(), lifeCycle, autoResize);
    }
    int NumberOfCellsInTableView(UITableView*) override { return static_cast<int>(extents.size()); }
    float ScalarForCellInTableView(UITableView*, int index) override { return extents.at(static_cast<std::size_t>(index)); }
    int NumberOfCellsAtRowOrColumnInGrid(UITableView*) override { return perRow; }
    UITableViewCellAlignment AlignmentOfCellsAtRowOrColumnInGrid(UITableView*) override { return lastRow; }
    float ScalarForUpperMarginInTableView(UITableView*, int index) override {
        return upper.empty() ? 0 : upper.at(static_cast<std::size_t>(index));
    }
    float ScalarForLowerMarginInTableView(UITableView*, int index) override {
        return lower.empty() ? 0 : lower.at(static_cast<std::size_t>(index));
    }
    void CellAtIndexInTableViewWillAppear(UITableView*, int index) override { heard.push_back("appear " + std::to_string(index)); }
    void CellAtIndexInTableViewDidDisappear(UITableView*, int index) override {
        heard.push_back("disappear " + std::to_string(index));
    }
    void DidSelectRowAtIndexPath(UITableView*, int index) override { heard.push_back("select " + std::to_string(index)); }
    void CellControlClickAtIndexPath(UITableView*, UITableViewCell*, int tag, int index) override {
        // The tag comes first although both are plain integers: tag 2 at index 3 gives "control 2
        // 3".
        heard.push_back("control " + std::to_string(tag) + " " + std::to_string(index));
    }
};

class TableViewFixture : public EngineFixture {
protected:
    // Builds the canvas, then the scroll object, its content and the view. No data source is
    // attached here, so the direction is already set when a test calls Use().
    explicit TableViewFixture(UITableViewDirection direction = UITableViewDirection::TopToBottom) {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        scrollObject = engine::GameObject::CreateWith<engine::RectTransform>("Scroll", canvas->transform());
        auto* srt = Rect(scrollObject);
        srt->SetSizeDelta({400, 300});
        scrollObject->AddComponent<engine::Image>();  // catches drags between cells
        content = Rect(engine::GameObject::CreateWith<engine::RectTransform>("Content", scrollObject->transform()));
        const bool vertical = direction == UITableViewDirection::TopToBottom;
        // The vertical content spans the viewport's top edge with its pivot there, so added height
        // extends downwards. The horizontal content spans the right edge with its pivot there, so
        // it starts at the right and grows leftwards.
        if (vertical) {
            content->SetAnchorMin({0, 1});
            content->SetAnchorMax({1, 1});
            content->SetPivot({0.5f, 1});
        } else {
            content->SetAnchorMin({1, 0});
            content->SetAnchorMax({1, 1});
            content->SetPivot({1, 0.5f});
        }
        // Size is relative to the anchors: vertical content starts 400 wide and 0 high, horizontal
        // content 0 wide and 300 high.
        content->SetSizeDelta({0, 0});
        content->SetAnchoredPosition({0, 0});
        scroll = scrollObject->AddComponent<engine::ScrollRect>();
        scroll->content = content;
        // Exactly one axis scrolls, the one the direction names.
        scroll->horizontal = !vertical;
        scroll->vertical = vertical;
        // Clamping stops the content at its ends, and without inertia it does not drift on after a
        // drag, which keeps offsets predictable.
        scroll->movementType = engine::ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        view = scrollObject->AddComponent<UITableView>();
        view->_direction = direction;
    }

    // The cast is unchecked, so the object must have been created with a RectTransform.
    static engine::RectTransform* Rect(engine::GameObject* go) { return static_cast<engine::RectTransform*>(go->transform()); }

    // An inactive cell template of that size, anchored and pivoted at its centre.
    UITableViewCell* MakeTemplate(const std::string& name, engine::Vector2 size = {100, 50}) {
        // The template hangs under the canvas rather than the content, so it does not move with
        // the scrolled cells.
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, canvas->transform());
        Rect(go)->SetSizeDelta(size);
        go->AddComponent<engine::Image>();
        auto* cell = go->AddComponent<UITableViewCell>();
        // Switched off last, once the components are in place, so the template itself is neither
        // drawn nor hit by clicks.
        go->SetActive(false);
        return cell;
    }

    // The view receives the source's address in all three roles, so the source must outlive the
    // view's use of it.
    void Use(TestDataSource& source) {
        view->SetDataSource(&source);
        view->SetMarginDataSource(&source);
        view->SetDelegate(&source);
    }

    std::vector<float> Positions() const {
        std::vector<float> out;
        // One position per holder, in the order the view keeps them.
        for (const auto& h : view->holders()) out.push_back(h->position);
        return out;
    }
    float ContentLength() const {
        // Reads the resolved rect along the scrolling axis, so the result is the real length
        // whatever the anchors are.
        return view->direction() == UITableViewDirection::TopToBottom ? content->rect().height : content->rect().width;
    }
    std::vector<int> LoadedRows() const {
        std::vector<int> rows;
        // A loaded cell without an index appears as -1 instead of being dropped, so the result has
        // one entry per loaded cell.
        for (UITableViewCell* c : view->GetAllLoadedCells()) rows.push_back(c->index().value_or(-1));
        return rows;
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* scrollObject = nullptr;
    engine::RectTransform* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    UITableView* view = nullptr;
};

}  // namespace testsupport

// The recycling table view with a C++ data source: holder positions and content length, the visible
// range, cell placement, partial updates, the reload watch, jumps and timed scrolls on a stepped clock,
// reach notifications and the misuse errors.
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Layout.h"
#include "support/LogCapture.h"
#include "support/ui/TableViewFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace testsupport;
using engine::Vector2;

// Runs a table view against a data source whose extents, margins and grid width each test edits
// directly. A change to the source takes effect when the test calls a reload, append, prepend or
// rearrange; scrolling is done by setting the normalized position and stepping frames. The
// normalized position is 1 at the start and 0 at the end, so an offset is (1 - position) *
// (content length - viewport length). The viewport is 400 wide and 300 high, which most expected
// numbers rest on.
class TableViewTest : public TableViewFixture {
protected:
    TestDataSource source;
    UITableViewCell* rowTemplate = MakeTemplate("Row");

    // Gives all rows the same extent and attaches the source. The tests call ReloadData
    // afterwards, which lets them change margins or other source fields in between.
    void Fill(int count, float extent) {
        source.extents.assign(static_cast<std::size_t>(count), extent);
        source.templates = {rowTemplate};
        Use(source);
    }
};

TEST_F(TableViewTest, HolderPositionsAndContentLength) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int perRow;
        std::vector<float> extents, upper, lower, positions;
        float length;
    };
    // Each position is the previous row's end plus this row's upper margin, and the lower margin
    // is added after the extent. In the margins case row 0 starts at 10 and ends at 110 + 20 =
    // 130, row 1 starts there because -5 counts as 0, and 130 + 50 + 5 = 185 starts row 2. In the
    // last grid case row 0 takes margins 4 and 3 from different cells: 4 + 10 + 3 = 17, and the
    // next row starts at 17 + 1 = 18.
    const Case cases[] = {
        {"plain rows", 1, {100, 50, 0}, {}, {}, {0, 100, 150}, 150},
        {"margins; negative, NaN and infinite count as 0", 1, {100, 50, 30}, {10, -5, nan}, {20, 5, inf},
         {10, 130, 185}, 215},
        {"negative extent", 1, {-10, 20}, {}, {}, {0, 0}, 20},
        {"grid of 2: a row takes its largest cell", 2, {10, 40, 20, 20, 5}, {}, {}, {0, 0, 40, 40, 60}, 65},
        {"grid rows take their largest margins", 2, {10, 10, 10}, {0, 4, 1}, {3, 0, 2}, {4, 4, 18}, 30},
        {"empty", 1, {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.extents = c.extents;
        source.upper = c.upper;
        source.lower = c.lower;
        source.perRow = c.perRow;
        source.templates = {rowTemplate};
        // The source is shared by all the cases, so the counter is reset here for the empty case
        // to show that no cell was asked for.
        source.cellRequests = 0;
        Use(source);
        view->ReloadData();
        EXPECT_EQ(Positions(), c.positions);
        EXPECT_FLOAT_EQ(ContentLength(), c.length);
        if (c.extents.empty()) {
            EXPECT_EQ(source.cellRequests, 0);
        }
    }
}

TEST_F(TableViewTest, VisibleRangeByBinarySearch) {
    struct Case {
        const char* what;
        std::vector<float> extents;
        int perRow;
        bool ignoreLifeCycle;
        float ny;
        int from, to;
    };
    const std::vector<float> ten(10, 100);
    // Ten rows leave 1000 - 300 = 700 to scroll. At 0.5 the view covers 350 to 650, which gives
    // rows 3 to 6. A row that starts exactly on the far edge counts as visible: at the top the
    // view ends at 300, where row 3 starts. The grid of 3 has four rows and a length of 400, so
    // its bottom offset of 100 is the start of the second row, index 3.
    const Case cases[] = {
        {"top of ten rows", ten, 1, false, 1, 0, 3},
        {"half way: offset 350", ten, 1, false, 0.5f, 3, 6},
        {"bottom", ten, 1, false, 0, 7, 9},
        {"equal positions give the last", {50, 0, 0, 50, 400}, 1, false, 1, 0, 4},
        {"ignoring the life cycle loads all", ten, 1, true, 1, 0, 9},
        {"grid rows widen the range", std::vector<float>(10, 100), 3, false, 0, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.extents = c.extents;
        source.perRow = c.perRow;
        source.templates = {rowTemplate};
        Use(source);
        view->_ignoreCellLifeCycle = c.ignoreLifeCycle;
        view->ReloadData(Vector2{0, c.ny});
        EXPECT_EQ(view->CurrentViewRange.from, c.from);
        EXPECT_EQ(view->CurrentViewRange.to, c.to);
        // The count also shows that cells of the previous case do not stay loaded when the range
        // changes.
        EXPECT_EQ(static_cast<int>(LoadedRows().size()), c.to - c.from + 1);
    }
    // Equal positions: the search for 50 lands on the last of indices 1..3.
    source.extents = {50, 0, 0, 50, 400};
    source.perRow = 1;
    view->_ignoreCellLifeCycle = false;
    scroll->SetNormalizedPosition({0, 1});
    // The rows add up to 500, which leaves 200 to scroll past a viewport of 300.
    view->ReloadData(Vector2{0, 1 - 50.0f / 200.0f});  // offset 50
    EXPECT_EQ(view->CurrentViewRange.from, 3);
}

TEST_F(TableViewTest, PlacementInBothDirectionsAndTheLastGridRow) {
    // A vertical list: start edge at p from the top, centred across; auto-resize takes the row's size.
    source.autoResize = true;
    Fill(3, 80);
    view->ReloadData();
    UITableViewCell* second = view->GetLoadedCell<UITableViewCell>(1, "UITableViewCell");
    ASSERT_NE(second, nullptr);
    const float H = content->rect().height;
    EXPECT_FLOAT_EQ(H, 240);
    // Positions are measured from the centre of the content with y pointing up: 120 - 80 - 40 = 0,
    // so the second of three equal rows sits exactly in the middle.
    EXPECT_EQ(second->rectTransform()->anchoredPosition(), (Vector2{0, 0.5f * H - 80 - 40}));
    EXPECT_EQ(second->rectTransform()->rect().size(), (Vector2{400, 80}));
    EXPECT_EQ(second->transform()->parent(), content);

    // The last row of a 4-wide grid holding 2 cells, under the three alignments.
    struct Case {
        UITableViewCellAlignment alignment;
        float x4, x5;
    };
    // Four columns across 400 have their centres at -150, -50, 50 and 150. Two cells take the
    // first two, the last two or the middle two of these; cell 1 is in a full row and stays at -50
    // under all three alignments.
    const Case cases[] = {
        {UITableViewCellAlignment::LeftOrBottom, -150, -50},
        {UITableViewCellAlignment::RightOrTop, 50, 150},
        {UITableViewCellAlignment::Center, -50, 50},
    };
    source.autoResize = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        source.extents.assign(6, 50);
        source.perRow = 4;
        source.lastRow = c.alignment;
        view->ReloadData();
        EXPECT_FLOAT_EQ(view->GetLoadedCellAt(4)->rectTransform()->anchoredPosition().x, c.x4);
        EXPECT_FLOAT_EQ(view->GetLoadedCellAt(5)->rectTransform()->anchoredPosition().x, c.x5);
        EXPECT_FLOAT_EQ(view->GetLoadedCellAt(1)->rectTransform()->anchoredPosition().x, -50);  // full row
    }
}

// The same fixture with a right-to-left view: the extents now run along x, and the rows' full
// cross size is the viewport height of 300.
class HorizontalTableViewTest : public TableViewFixture {
protected:
    HorizontalTableViewTest() : TableViewFixture(UITableViewDirection::RightToLeft) {}
};

TEST_F(HorizontalTableViewTest, CellsStackLeftwardFromTheRightEdge) {
    TestDataSource source;
    source.extents = {100, 120, 100, 100, 100, 100, 100, 100};
    source.templates = {MakeTemplate("Col")};
    source.autoResize = true;
    Use(source);
    view->ReloadData();
    const float W = content->rect().width;
    // Seven columns of 100 and one of 120.
    EXPECT_FLOAT_EQ(W, 820);
    UITableViewCell* cell = view->GetLoadedCellAt(1);
    // Counted from the centre: 410 to the right edge, less 100 for cell 0 and 60 for half of this
    // cell, gives x = 250.
    EXPECT_EQ(cell->rectTransform()->anchoredPosition(), (Vector2{0.5f * W - 100 - 60, 0}));
    EXPECT_EQ(cell->rectTransform()->rect().size(), (Vector2{120, 300}));
    EXPECT_EQ(view->CurrentViewRange.from, 0);
    EXPECT_EQ(view->CurrentViewRange.to, 3);  // 400 wide: starts 0, 100, 220, 320
    // The normalized target runs along x: cell 5 at the right edge.
    const Vector2 target = view->GetNormalizedPositionOfCellAt({5, UITableViewCellAlignment::RightOrTop, false, 0});
    EXPECT_FLOAT_EQ(target.x, 0);  // clamped: 520 is past the 420 there is to scroll
    // Cell 2 starts at 100 + 120 = 220, inside the 820 - 400 = 420 there is to scroll, so this
    // target is not clamped.
    EXPECT_NEAR(view->GetNormalizedPositionOfCellAt({2, UITableViewCellAlignment::RightOrTop, false, 0}).x,
                1 - 220.0f / 420.0f, 1e-5);
}

TEST_F(TableViewTest, RecyclingFollowsTheLifeCycles) {
    // Scrolling one screen returns the rows that left to their queue and reuses them for the rows that enter.
    Fill(20, 100);
    view->ReloadData();
    EXPECT_EQ(source.heard, (std::vector<std::string>{"appear 0", "appear 1", "appear 2", "appear 3"}));
    source.heard.clear();
    // Offset 350 of 2000 - 300 = 1700 shows rows 3 to 6. Row 3 is in the old range and in the new
    // one, so it is neither unloaded nor announced again.
    scroll->SetNormalizedPosition({0, 1 - 350.0f / 1700.0f});
    Step();
    // The departures come before the arrivals; this order is what lets the three freed cells serve
    // rows 4 to 6 within the same pass.
    EXPECT_EQ(source.heard, (std::vector<std::string>{"disappear 0", "disappear 1", "disappear 2", "appear 4", "appear 5", "appear 6"}));
    EXPECT_EQ(view->reusableCellCount("Row"), 0);  // the three were reused at once
    // Four requests from the first load and three from the scroll; row 3 was not requested again.
    EXPECT_EQ(source.cellRequests, 7);
    EXPECT_EQ(view->cellsPool()->name(), "ReusableCells");

    // Cells that are destroyed when they leave.
    source.lifeCycle = UITableViewCellLifeCycle::DestroyWhenDisappeared;
    scroll->SetNormalizedPosition({0, 1});
    view->ReloadData();  // the recyclable cells go to their queue
    // Counted after the reload has filled the queue, as the baseline for showing that a destroyed
    // cell adds nothing to it.
    const int pooled = view->reusableCellCount("Row");
    UITableViewCell* first = view->GetLoadedCellAt(0);
    // The reference tests false once the cell is destroyed, which the raw pointer could not tell.
    engine::Ref<UITableViewCell> firstRef(first);
    scroll->SetNormalizedPosition({0, 0});
    Step(2);
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(view->reusableCellCount("Row"), pooled);

    // Cells recycled on reload stay live and placed while off screen, until the next full reload. (A
    // queued cell keeps the life cycle it was made with, so the queue is emptied first.)
    view->DestroyCachedReusableCells();
    EXPECT_EQ(view->reusableCellCount("Row"), 0);
    source.lifeCycle = UITableViewCellLifeCycle::RecycleWhenReloaded;
    scroll->SetNormalizedPosition({0, 1});
    view->ReloadData();
    engine::Ref<UITableViewCell> top(view->GetLoadedCellAt(0));
    scroll->SetNormalizedPosition({0, 0});
    Step();
    EXPECT_TRUE(top);
    EXPECT_EQ(top->index(), 0);
    EXPECT_TRUE(top->gameObject()->activeSelf());
    // Rows 0 to 3 are kept although they are off screen, next to the three rows now visible, so
    // the loaded rows need not be one unbroken range.
    EXPECT_EQ(LoadedRows(), (std::vector<int>{0, 1, 2, 3, 17, 18, 19}));
    view->ReloadData();  // all went to the queue; the visible rows took them back
    EXPECT_EQ(LoadedRows(), (std::vector<int>{17, 18, 19}));
    // Seven cells were queued by the reload and three taken back.
    EXPECT_EQ(view->reusableCellCount("Row"), 4);
}

TEST_F(TableViewTest, PartialUpdates) {
    Fill(20, 100);
    view->ReloadData();
    // The offset falls in the middle of row 10, so a small rounding error cannot change which row
    // comes first.
    scroll->SetNormalizedPosition({0, 1 - 1050.0f / 1700.0f});  // rows 10..13
    Step();
    ASSERT_EQ(view->CurrentViewRange.from, 10);
    UITableViewCell* at10 = view->GetLoadedCellAt(10);
    // World coordinates are compared because prepending lengthens the content, and a cell's
    // position inside the content changes with that even when it stands still on screen.
    const Vector2 world10 = engine::Vector2{at10->transform()->position().x, at10->transform()->position().y};

    // Prepending three rows keeps the same cells where they were, now showing 13..16.
    source.extents.insert(source.extents.begin(), 3, 100);
    source.heard.clear();
    // Three rows add 300 in front, so the offset has to go from 1050 to 1350, out of 2000 to
    // scroll instead of 1700, for the picture to stay still.
    view->PrependData();
    EXPECT_EQ(at10->index(), 13);
    EXPECT_EQ(view->GetLoadedCellAt(13), at10);
    EXPECT_NEAR(at10->transform()->position().y, world10.y, 1e-3);
    EXPECT_EQ(view->CurrentViewRange.from, 13);
    // The loaded cells are renumbered in place; none goes through disappear and appear.
    EXPECT_TRUE(source.heard.empty());

    // Appending grows the end without moving what shows.
    source.extents.insert(source.extents.end(), 5, 100);
    view->AppendData();
    // 20 rows, 3 in front and 5 at the end make 28 of 100 each.
    EXPECT_FLOAT_EQ(ContentLength(), 2800);
    EXPECT_NEAR(at10->transform()->position().y, world10.y, 1e-3);
    EXPECT_EQ(view->CurrentViewRange.from, 13);

    // ReloadDataAt rebuilds a row on screen; off screen it only rearranges.
    source.heard.clear();
    view->ReloadDataAt(14);
    // Row 14 lies in the visible range 13 to 16, so its cell is taken out and requested again.
    EXPECT_EQ(source.heard, (std::vector<std::string>{"disappear 14", "appear 14"}));
    source.heard.clear();
    // Row 27 is the last of the 28 and off screen. Its growth by 200 takes the length from 2800 to
    // 3000 without a cell being touched.
    source.extents[27] = 300;
    view->ReloadDataAt(27);
    EXPECT_TRUE(source.heard.empty());
    EXPECT_FLOAT_EQ(ContentLength(), 3000);

    view->UnloadData();
    EXPECT_TRUE(view->holders().empty());
    EXPECT_TRUE(LoadedRows().empty());
    EXPECT_FLOAT_EQ(ContentLength(), 0);
}

TEST_F(TableViewTest, ReloadWatchAfterTheDataShrinksAtTheEnd) {
    Fill(20, 100);
    view->ReloadData();
    scroll->SetNormalizedPosition({0, 0});  // the end: rows 17..19
    Step();
    // Eight rows are 800 long and leave 500 to scroll, where the view stood at 1700 before.
    source.extents.resize(8);
    view->ReloadData();  // holders dropped from the front, loaded at the kept normalized position
    EXPECT_EQ(view->holders().size(), 8u);
    EXPECT_FALSE(LoadedRows().empty());
    // With no position events at all (the scroll view disabled), the first frame on which the position
    // differs still runs one more pass, and only one.
    scroll->SetEnabled(false);
    scroll->SetNormalizedPosition({0, 0.5f});  // offset 250: rows 2..5
    Step();
    EXPECT_EQ(view->CurrentViewRange.from, 2);
    EXPECT_EQ(view->CurrentViewRange.to, 5);
    scroll->SetNormalizedPosition({0, 1});
    Step(2);
    // The position now asks for the first rows, but the one extra pass has been used and the
    // disabled scroll view reports no movement, so the range stays as it was.
    EXPECT_EQ(view->CurrentViewRange.from, 2);
}

TEST_F(TableViewTest, TargetPositionsOfCells) {
    struct Case {
        const char* what;
        bool margins;
        int count;
        UITableViewCellLocation location;
        float ny;
    };
    // A location is an index, an alignment, whether margins count, and a displacement. For row 5
    // of ten the offsets are 500 at the top, 500 + 50 - 150 = 400 centred and 600 - 300 = 300 at
    // the bottom. With margins each row takes 130, the length is 1300 and 1000 can be scrolled:
    // row 3 spans 390 to 520 with its margins, its middle is 455, and centring gives 455 - 150 =
    // 305.
    const Case cases[] = {
        {"first at the top", false, 10, {0, UITableViewCellAlignment::RightOrTop, false, 0}, 1},
        {"top", false, 10, {5, UITableViewCellAlignment::RightOrTop, false, 0}, 1 - 500.0f / 700},
        {"centre", false, 10, {5, UITableViewCellAlignment::Center, false, 0}, 1 - 400.0f / 700},
        {"bottom", false, 10, {5, UITableViewCellAlignment::LeftOrBottom, false, 0}, 1 - 300.0f / 700},
        {"last at the bottom", false, 10, {9, UITableViewCellAlignment::LeftOrBottom, false, 0}, 0},
        {"displacement moves toward the end", false, 10, {5, UITableViewCellAlignment::RightOrTop, false, 20}, 1 - 520.0f / 700},
        {"clamped past the end", false, 10, {9, UITableViewCellAlignment::RightOrTop, false, 0}, 0},
        {"last with its margin at the bottom", true, 10, {9, UITableViewCellAlignment::LeftOrBottom, true, 0}, 0},
        {"top with the upper margin", true, 10, {3, UITableViewCellAlignment::RightOrTop, true, 0}, 1 - 390.0f / 1000},
        {"centre with margins", true, 10, {3, UITableViewCellAlignment::Center, true, 0}, 1 - (400 - 0.5f * (300 - 110)) / 1000},
        {"short content stays at the start", false, 2, {1, UITableViewCellAlignment::LeftOrBottom, false, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.count, 100);
        // Set on every pass, because the source keeps the margins of the case before.
        source.upper = c.margins ? std::vector<float>(10, 10) : std::vector<float>{};
        source.lower = c.margins ? std::vector<float>(10, 20) : std::vector<float>{};
        view->ReloadData();
        EXPECT_NEAR(view->GetNormalizedPositionOfCellAt(c.location).y, c.ny, 1e-5);
        view->ScrollToCellAt(c.location);
        // Two rows fill 200 of a viewport of 300, so there is no distance to scroll and just the
        // computed target is compared.
        if (c.count == 10) {
            EXPECT_NEAR(scroll->normalizedPosition().y, c.ny, 1e-4);
        }
    }
}

TEST_F(TableViewTest, TimedScrollLandsOnTheFirstFrameAtOrAfterItsTime) {
    Fill(20, 100);
    view->ReloadData();
    int calls = 0;
    const double start = engine::Time::time();
    const float target = 1 - 1000.0f / 1700;
    view->ScrollToCellAt({10, UITableViewCellAlignment::RightOrTop, false, 0}, 0.5f, [&] { ++calls; });
    float last = 1;
    // The frame limit ends the loop even if the callback does not come; the check on calls after
    // it then fails.
    for (int frame = 0; frame < 30 && calls == 0; ++frame) {
        Step();
        const double elapsed = engine::Time::time() - start;
        const float y = scroll->normalizedPosition().y;
        // The small slack absorbs rounding in the summed frame times. The arrival frame is left
        // out, since the callback has run by then.
        if (elapsed < 0.5 - 1e-6) {
            EXPECT_EQ(calls, 0);
            EXPECT_LT(y, last);
            // The movement is linear in time: the target is about 0.412, so half way, at 0.25
            // seconds, the position should be about 0.706.
            EXPECT_NEAR(y, 1 + (target - 1) * static_cast<float>(elapsed / 0.5), 1e-4);
        }
        last = y;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_GE(engine::Time::time() - start, 0.5 - 1e-6);
    // Arrival may come late by less than a thirtieth of a second, because it waits for a frame.
    EXPECT_LT(engine::Time::time() - start, 0.5 + 1.0 / 30);
    EXPECT_NEAR(scroll->normalizedPosition().y, target, 1e-5);
    EXPECT_NE(view->GetLoadedCellAt(10), nullptr);
    Step(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(TableViewTest, TimedScrollRulings) {
    Fill(20, 100);
    view->ReloadData();
    std::vector<std::string> done;
    // A scroll replaced by another stops where it is and hears once; the new one hears once, on arrival.
    view->ScrollToCellAt({10, UITableViewCellAlignment::RightOrTop, false, 0}, 1.0f, [&] { done.push_back("first"); });
    Step(5);
    const float stoppedAt = scroll->normalizedPosition().y;
    view->ScrollToCellAt(2, 0.2f, UITableViewCellAlignment::RightOrTop, false, 0, [&] { done.push_back("second"); });
    // No frame has passed since the second call, so the first callback ran inside it.
    EXPECT_EQ(done, (std::vector<std::string>{"first"}));
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, stoppedAt);
    Step(10);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 200.0f / 1700, 1e-5);
    // Further frames show that the replaced scroll does not resume and that neither callback runs
    // twice.
    Step(40);
    EXPECT_EQ(done.size(), 2u);

    // A time of 0 jumps at once, then hears once.
    view->ScrollToCellAt({15, UITableViewCellAlignment::RightOrTop, false, 0}, 0.0f, [&] { done.push_back("now"); });
    EXPECT_EQ(done.back(), "now");
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 1500.0f / 1700, 1e-5);
    // Checked without a step: a jump updates the visible range before the call returns.
    EXPECT_EQ(view->CurrentViewRange.from, 15);
    EXPECT_FALSE(view->isAutoScrolling());
}

// A cell type that the loaded rows do not have, so that the typed lookup in MisuseErrors is
// refused.
struct OtherCell : engine::Cloneable<OtherCell, UITableViewCell> {};

// Writes each notification down in the order it arrives, so that a test can check order and
// silence together. The default tolerance it returns lies between the 0.05 and 0.2 units of
// distance tried below.
struct EdgeListener : bingo::UIKit::IUITableViewReachable {
    std::vector<std::string> heard;
    void TableViewReachedTopmostOrRightmost(UITableView*) override { heard.push_back("reached top"); }
    void TableViewReachedBottommostOrLeftmost(UITableView*) override { heard.push_back("reached bottom"); }
    void TableViewLeftTopmostOrRightmost(UITableView*) override { heard.push_back("left top"); }
    void TableViewLeftBottommostOrLeftmost(UITableView*) override { heard.push_back("left bottom"); }
    float TableViewReachableEdgeTolerance(UITableView*) override { return UITableView::DEFAULT_REACHABLE_EDGE_TOLERANCE; }
};

TEST_F(TableViewTest, ReachNotificationsFollowScrollingOnly) {
    EdgeListener edges;
    Fill(13, 100);  // 1000 longer than the viewport
    view->SetReachable(&edges);
    view->ReloadData();
    EXPECT_TRUE(view->isReachingTopmostOrRightmost());  // stored silently
    EXPECT_TRUE(edges.heard.empty());
    scroll->SetNormalizedPosition({0, 1 - 0.05f / 1000});  // inside the tolerance
    Step();
    EXPECT_TRUE(edges.heard.empty());
    scroll->SetNormalizedPosition({0, 1 - 0.2f / 1000});
    Step();
    EXPECT_EQ(edges.heard, (std::vector<std::string>{"left top"}));
    // The top was left one step earlier and is not announced again, although this jump moves much
    // further away from it.
    scroll->SetNormalizedPosition({0, 0});
    Step();
    EXPECT_EQ(edges.heard, (std::vector<std::string>{"left top", "reached bottom"}));
    // A reload at the end stores the state without a word; scrolling back is heard.
    view->ReloadData();
    EXPECT_EQ(edges.heard.size(), 2u);
    scroll->SetNormalizedPosition({0, 1});
    Step();
    // One jump from end to end gives two notifications, the edge reached before the edge left.
    EXPECT_EQ(edges.heard, (std::vector<std::string>{"left top", "reached bottom", "reached top", "left bottom"}));
}

TEST_F(TableViewTest, MisuseErrors) {
    using namespace bingo::UIKit;
    enum Kind { General, Index, Argument, OutOfRange };
    struct Case {
        const char* message;
        Kind kind;
        std::function<void()> call;
    };
    // Turns the thrown type into a Kind and hands the message out. The result -1 equals no Kind,
    // so a call that throws nothing fails its case. Handlers are tried in order: if
    // ArgumentOutOfRangeError derived from ArgumentError, the earlier handler would take it and
    // the direction case would come out as Argument.
    auto kindOf = [](const std::function<void()>& call, std::string& what) -> int {
        try {
            call();
        } catch (const InvalidOperationError& e) {
            what = e.what();
            return General;
        } catch (const IndexError& e) {
            what = e.what();
            return Index;
        } catch (const ArgumentError& e) {
            what = e.what();
            return Argument;
        } catch (const ArgumentOutOfRangeError& e) {
            what = e.what();
            return OutOfRange;
        }
        return -1;
    };
    TestDataSource empty;
    Fill(5, 100);
    // The calls capture by reference and run later, each on five freshly loaded rows, so index 5
    // is the first invalid one. Adding or removing an extent makes the source's count differ from
    // the count the view loaded.
    const Case cases[] = {
        {"DataSource can not be null!", General, [&] { view->SetDataSource(nullptr); view->ReloadData(); }},
        {"DataSource can not be null!", General, [&] { view->SetDataSource(nullptr); view->AppendData(); }},
        {"Number of cells at row or column can not be less than 1!", General, [&] { source.perRow = 0; view->ReloadData(); }},
        {"Start index must be more than zero.", Index, [&] { view->ReloadData(-1, UITableViewCellAlignment::Center, false, 0); }},
        {"Start index must be less than quantity of cell.", Index, [&] { view->ReloadData(UITableViewCellLocation(5, UITableViewCellAlignment::Center, false, 0)); }},
        {"Rearrange can not be called if count is changed", General, [&] { source.extents.push_back(1); view->RearrangeData(); }},
        {"Rearrange can not be called if count is changed", General, [&] { source.extents.pop_back(); view->ReloadDataAt(0); }},
        {"AppendData() can not be called if number of cells is decreased", General, [&] { source.extents.pop_back(); view->AppendData(); }},
        {"PrependData() can not be called if number of cells is decreased.", General, [&] { source.extents.pop_back(); view->PrependData(); }},
        {"Index is less than 0 or more than count of cells.", Index, [&] { view->GetLoadedCellAt(5); }},
        {"Cell at index:0 is not type of OtherCell", Argument, [&] { view->GetLoadedCell<OtherCell>(0, "OtherCell"); }},
        {"Index must be less than cells' number and more than zero.", Index, [&] { view->ScrollToCellAt(5, UITableViewCellAlignment::Center, false, 0); }},
        {"Index must be less than cells' number and more than zero.", Index, [&] { view->ScrollToCellAt({-1, UITableViewCellAlignment::Center, false, 0}, 1.0f, nullptr); }},
        {"Time must be equal to or more than zero.", Argument, [&] { view->ScrollToCellAt({1, UITableViewCellAlignment::Center, false, 0}, -1.0f, nullptr); }},
        {"direction", OutOfRange, [&] { view->SetDirection(static_cast<UITableViewDirection>(7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Undoes what the previous case did to the count, the grid width and the attached source,
        // then loads, so that the cases do not depend on their order.
        source.extents.assign(5, 100);
        source.perRow = 1;
        Use(source);
        view->ReloadData();
        std::string what;
        EXPECT_EQ(kindOf(c.call, what), c.kind);
        EXPECT_EQ(what, c.message);
    }
    // A fitter on the content that fits is refused when the view wakes.
    testsupport::LogCapture log(true);
    auto* fitter = content->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    // The fitter must be in place before this view is added, as the content is examined on waking.
    // The refusal shows in the log and is not thrown to the caller.
    scrollObject->AddComponent<UITableView>();
    EXPECT_TRUE(log.Contains("ContentSizeFitter which attaching to content can not be set to NON-Unconstrained."));
}

}  // namespace

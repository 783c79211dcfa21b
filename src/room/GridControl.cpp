// The mini game's grid path finder.
#include "room/GridControl.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace bingo {

namespace {

// Halves go to the even integer.
int RoundHalfEven(float v) {
    // Works from the floor, so negative values follow the same rule: 2.5 gives 2, 3.5 gives 4,
    // -0.5 gives 0 and -1.5 gives -2.
    const double floor = std::floor(v);
    const double diff = v - floor;
    double r = diff > 0.5 ? floor + 1 : diff < 0.5 ? floor : (std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
    return static_cast<int>(r);
}

// The caller owns logged and starts it at false, so one walk over the grid reports its first unset
// cell and stays quiet about the others.
void LogUnset(bool& logged, int x, int y, const char* walk) {
    if (logged) return;
    logged = true;
    engine::Log::Error(std::string("GridControl.") + walk + ": 格子 [" + std::to_string(x) + "," + std::to_string(y) +
                       "] 没有设置，跳过");
}

}  // namespace

// Both arguments are ignored and the size is fixed at kSize. Existing cells are dropped, so
// SetIswall has to fill the grid again before a search.
void GridControl::Init(std::int32_t, std::int32_t) {
    w = h = kSize;
    grid = {};
}

void GridControl::SetIswall(bool wall, std::int32_t x, std::int32_t y, engine::GameObject* obj) {
    if (x < 0 || y < 0 || x >= w || y >= h) {
        engine::Log::Error("GridControl.SetIswall: [" + std::to_string(x) + "," + std::to_string(y) + "] 在格子外");
        return;
    }
    // A new node replaces the old one, so a NodeItemPtr handed out earlier for this cell no longer
    // belongs to the grid.
    auto node = std::make_shared<NodeItem>();
    node->isWall = wall;
    // The local position is stored, so positions passed to the searches must be in the same local
    // space.
    node->pos = obj ? obj->transform()->localPosition() : engine::Vector3{};
    node->x = x;
    node->y = y;
    grid[x][y] = node;
}

// Compares rounded x and y and ignores z: a cell at 1.6 matches a position at 2.4, since both
// round to 2. If two cells round alike, the one with the lower x index, then the lower y index, is
// returned. Walls can match too.
NodeItemPtr GridControl::getItem(engine::Vector3 position) const {
    const int px = RoundHalfEven(position.x), py = RoundHalfEven(position.y);
    bool logged = false;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const NodeItemPtr& cell = grid[x][y];
            if (!cell) {
                LogUnset(logged, x, y, "getItem");
                continue;
            }
            if (RoundHalfEven(cell->pos.x) == px && RoundHalfEven(cell->pos.y) == py) return cell;
        }
    }
    return nullptr;
}

NodeItemPtr GridControl::getMostNearestItem(engine::Vector3 position) const {
    NodeItemPtr best;
    float bestDistance = 0;
    bool logged = false;
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y) {
            const NodeItemPtr& cell = grid[x][y];
            if (!cell) {
                LogUnset(logged, x, y, "getMostNearestItem");
                continue;
            }
            const float d = engine::Vector3::Distance(cell->pos, position);
            if (!best || (d < bestDistance && !cell->isWall)) {
                best = cell;
                bestDistance = d;
            }
        }
    }
    return best;
}

std::vector<NodeItemPtr> GridControl::getNeibourhood(const NodeItemPtr& node) const {
    std::vector<NodeItemPtr> out;
    if (!node) return out;
    // Four straight steps and no diagonals. Walls are returned as well; Search filters them out.
    const int steps[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    bool logged = false;
    for (const auto& s : steps) {
        const int x = node->x + s[0], y = node->y + s[1];
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        if (!grid[x][y]) {
            LogUnset(logged, x, y, "getNeibourhood");
            continue;
        }
        out.push_back(grid[x][y]);
    }
    return out;
}

// Counts 14 for a diagonal step and 10 for a straight one: from (0,0) to (3,1) that is 14 + 2 * 10
// = 34. Between neighbours it is 10, so four real steps cost 40 and this estimate stays below
// that.
std::int32_t GridControl::getDistanceNodes(const NodeItem& a, const NodeItem& b) {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    const int lo = std::min(dx, dy), hi = std::max(dx, dy);
    return 14 * lo + 10 * (hi - lo);
}

std::optional<std::vector<NodeItemPtr>> GridControl::FindingPath(engine::Vector3 start, engine::Vector3 end) {
    return Search(getItem(start), getItem(end));
}

std::optional<std::vector<NodeItemPtr>> GridControl::FindingPath2(engine::Vector3 start, engine::Vector3 end) {
    return Search(getMostNearestItem(start), getMostNearestItem(end));
}

// Returns nullopt if an end is missing or cannot be reached, and an empty path if both ends are
// the same cell. Costs and parents live in the shared nodes and survive from one search to the
// next.
std::optional<std::vector<NodeItemPtr>> GridControl::Search(const NodeItemPtr& startCell, const NodeItemPtr& endCell) {
    if (!startCell || !endCell) return std::nullopt;
    std::vector<NodeItemPtr> open{startCell};
    std::unordered_set<const NodeItem*> closed;
    while (!open.empty()) {
        // The pick rule keeps an entry only when it is no worse in total and strictly nearer the end.
        NodeItemPtr current = open.front();
        for (const NodeItemPtr& entry : open) {
            if (entry->fCost() <= current->fCost() && entry->hCost < current->hCost) current = entry;
        }
        // current is its own shared pointer, not a reference into open, so it stays valid when the
        // entry is erased.
        std::erase(open, current);
        closed.insert(current.get());
        if (current == endCell) return generatePath(startCell, endCell);
        for (const NodeItemPtr& next : getNeibourhood(current)) {
            // The start cell is not tested for being a wall, but a wall as the end is not entered,
            // so the search then runs dry unless it is also the start.
            if (next->isWall || closed.count(next.get()) != 0) continue;
            const int cost = current->gCost + getDistanceNodes(*current, *next);
            const bool inOpen = std::find(open.begin(), open.end(), next) != open.end();
            // A cell not in open may still carry costs of an earlier search, so !inOpen overwrites
            // them whatever they are. The start's leftover gCost is added to each cost alike and
            // does not change the comparisons.
            if (cost < next->gCost || !inOpen) {
                next->gCost = cost;
                next->hCost = getDistanceNodes(*next, *endCell);
                next->parent = current;
                if (!inOpen) open.push_back(next);
            }
        }
    }
    return std::nullopt;
}

// Follows the parents from end back to start and then reverses. The start is left out and the end
// is included: a route A, B, C gives B, C.
std::vector<NodeItemPtr> GridControl::generatePath(const NodeItemPtr& start, const NodeItemPtr& end) const {
    std::vector<NodeItemPtr> path;
    if (!end || end == start) return path;
    NodeItemPtr cell = end;
    while (cell != start) {
        // Parents that form a ring would keep this loop from reaching start, so the length limit
        // ends it.
        if (static_cast<int>(path.size()) >= kMaxPath) {
            engine::Log::Error("GridControl.generatePath: 超过 " + std::to_string(kMaxPath) + " 格，父格成环");
            return {};
        }
        path.push_back(cell);
        // The parent link does not own its node, so lock() gives null when no parent was set or
        // its node is gone.
        NodeItemPtr up = cell->parent.lock();
        if (!up) {
            engine::Log::Error("GridControl.generatePath: 格子 [" + std::to_string(cell->x) + "," +
                               std::to_string(cell->y) + "] 没有父格");
            return {};
        }
        cell = up;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace bingo

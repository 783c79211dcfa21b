// GridControl and NodeItem: the path finder of a mini game for the scripts, on a 5 x 5 grid of cells
// with walls (four neighbours, straight steps cost 10 and diagonal distances 14 in the estimate). Cells
// keep the costs and parents of the last search; a new search starts from them. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bingo {

struct NodeItem {
    bool isWall = false;
    engine::Vector3 pos{};
    std::int32_t x = 0, y = 0;
    std::int32_t gCost = 0, hCost = 0;
    std::weak_ptr<NodeItem> parent;
    std::int32_t fCost() const { return gCost + hCost; }
};
using NodeItemPtr = std::shared_ptr<NodeItem>;

class GridControl : public engine::Cloneable<GridControl> {
public:
    static constexpr int kSize = 5;
    // A path longer than every cell of the grid can only come from a parent loop.
    static constexpr int kMaxPath = kSize * kSize;

    std::array<std::array<NodeItemPtr, kSize>, kSize> grid{};  // [x][y]
    std::int32_t w = kSize, h = kSize;

    // A new empty 5 x 5 grid, whatever the arguments.
    void Init(std::int32_t x, std::int32_t y);
    // A cell outside the grid is refused with a logged error.
    void SetIswall(bool wall, std::int32_t x, std::int32_t y, engine::GameObject* obj);
    // Walks skip unset cells (logged once a walk).
    NodeItemPtr getItem(engine::Vector3 position) const;
    NodeItemPtr getMostNearestItem(engine::Vector3 position) const;
    std::vector<NodeItemPtr> getNeibourhood(const NodeItemPtr& node) const;
    static std::int32_t getDistanceNodes(const NodeItem& a, const NodeItem& b);
    std::optional<std::vector<NodeItemPtr>> FindingPath(engine::Vector3 start, engine::Vector3 end);
    std::optional<std::vector<NodeItemPtr>> FindingPath2(engine::Vector3 start, engine::Vector3 end);
    // The cells from start (left out) to end; empty when end is none or start, or when the parents stop
    // before start or run past kMaxPath cells (logged).
    std::vector<NodeItemPtr> generatePath(const NodeItemPtr& start, const NodeItemPtr& end) const;

private:
    std::optional<std::vector<NodeItemPtr>> Search(const NodeItemPtr& start, const NodeItemPtr& end);
};

}  // namespace bingo

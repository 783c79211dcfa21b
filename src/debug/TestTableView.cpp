// The list test component.
#include "debug/TestTableView.h"

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace bingo {

// Builds the 20 rows in a local vector and moves them to the list in a single UpdateData call;
// with no list assigned it logs a warning and builds nothing.
void TestTableView::Start() {
    BaseTableView* list = baseTableView.get();
    if (!list) {
        engine::Log::Warning("TestTableView: no baseTableView");
        return;
    }
    std::vector<BaseItemData> items;
    items.reserve(20);
    for (int i = 0; i < 20; ++i) items.emplace_back("Cell " + std::to_string(i));
    list->UpdateData(std::move(items));
}

}  // namespace bingo

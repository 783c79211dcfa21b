// TestTableView: fills its script list with 20 items, "Cell 0" to "Cell 19". Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "ui/BaseTableView.h"

namespace bingo {

class TestTableView : public engine::Cloneable<TestTableView> {
public:
    engine::Ref<BaseTableView> baseTableView;

    TestTableView() { SetReceivesUpdates(false); }
    TestTableView(const TestTableView&) = default;
    void RemapReferences(const engine::CloneMap& map) override { baseTableView = map.Map(baseTableView); }

protected:
    void Start() override;
};

}  // namespace bingo

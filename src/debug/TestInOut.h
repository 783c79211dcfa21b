// TestInOut: two test buttons that post the panel slide messages 5000 (in) and 5001 (out); at start it
// also puts a copy of the out button at the top level of the scene, named "复制体". Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace bingo {

class TestInOut : public engine::Cloneable<TestInOut> {
public:
    engine::Ref<engine::Button> inBtn, outBtn;

    TestInOut() { SetReceivesUpdates(false); }
    TestInOut(const TestInOut&) = default;
    void RemapReferences(const engine::CloneMap& map) override {
        inBtn = map.Map(inBtn);
        outBtn = map.Map(outBtn);
    }

protected:
    void Start() override;
};

}  // namespace bingo

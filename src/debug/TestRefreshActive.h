// TestRefreshActive: a test button that sets the novice-gift flag once and asks the hall to refresh its
// activity buttons (local message 1009). Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace bingo {

class TestRefreshActive : public engine::Cloneable<TestRefreshActive> {
public:
    engine::Ref<engine::Button> btn;

    TestRefreshActive() { SetReceivesUpdates(false); }
    TestRefreshActive(const TestRefreshActive&) = default;
    void RemapReferences(const engine::CloneMap& map) override { btn = map.Map(btn); }

    // Nothing once the flag is set.
    void Click();

protected:
    void Start() override;
};

}  // namespace bingo

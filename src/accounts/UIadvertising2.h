// UIadvertising2: the reward popup. When first active it shows the tickets and the items the server will
// give (the first and second child of GrayBg); collect claims the reward (271) once, clears the pending
// reward, closes the popup and refreshes the player's figures. Main thread.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

#include <cstdint>

namespace bingo {

class UIadvertising2 : public engine::Cloneable<UIadvertising2> {
public:
    engine::Ref<engine::GameObject> GrayBg;
    engine::Ref<engine::Button> CollectBtn;

    void CollectBtnClick();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void OnEnable() override;

private:
    bool filled_ = false;
    bool collected_ = false;
    std::uint64_t listener_ = 0;
};

}  // namespace bingo

// JumpToReady: a test scene's jump from the hall into the Ready scene of game 1. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace bingo {

class JumpToReady : public engine::Cloneable<JumpToReady> {
public:
    engine::Ref<engine::Button> JumpBtn;

    JumpToReady() { SetReceivesUpdates(false); }
    JumpToReady(const JumpToReady&) = default;
    void RemapReferences(const engine::CloneMap& map) override { JumpBtn = map.Map(JumpBtn); }

    // Sets game 1 and the hall-to-Ready flag; only in the hall does it park the progress views, clear the
    // dim layer and load "Ready".
    void JumpBtnClick();

protected:
    void Start() override;
};

}  // namespace bingo

// ScratchCard: the stand-in of the platform's scratch-card component. Its rectangle is a grid of cells;
// each drag over it scratches the cell under the pointer and its neighbours, and once the scratched share
// reaches completeFraction the completion event fires, once: onComplete's listeners run, those a template
// lists first ("onComplete": [{"target": path, "type": "ScratchSendMsg", "operation": "ScratchComplete"}]).
// Each scratch pass and the completion are recorded (service "ScratchCard"). Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/UIEvent.h"

#include <string>
#include <vector>

namespace bingo::sdk {

class ScratchCard : public engine::Cloneable<ScratchCard>, public engine::IPointerDownHandler, public engine::IDragHandler {
public:
    int cells = 8;                 // the grid is cells x cells over the rectangle
    float completeFraction = 0.6f;  // share of cells scratched that completes the card
    engine::UIEvent<> onComplete;  // a template lists its listeners under "onComplete"

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;

    float scratchedFraction() const;
    bool completed() const { return completed_; }

    static bool RegisterTemplateType();

private:
    void ScratchAt(engine::Vector2 screen);
    std::vector<bool> scratched_;
    bool completed_ = false;
};

}  // namespace bingo::sdk

// CardChoose_2020: the card-count buttons of the Ready scene's card-choice panel (1 to 4 cards). The
// choice goes to Player.userChooseCardNum, where the scripts read it for the card and bet choice 508;
// once the round's cards are taken (Player.hasSelectCard) a press stores the value but keeps the highlight.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "net/Package.h"

#include <cstdint>
#include <vector>

namespace bingo {

class CardChoose_2020 : public engine::Cloneable<CardChoose_2020> {
public:
    engine::Ref<engine::Button> btn1, btn2, btn3, btn4;
    engine::Ref<engine::Button> freeBtn;
    engine::Ref<engine::Button> hardLevelBtn_4;
    engine::Ref<engine::GameObject> ClickMask;
    std::vector<engine::Ref<engine::Button>> btnArr;
    std::int32_t cardNum = 4;

    void BtnClick(engine::Button* btn, std::int32_t count);
    // Stores the count; unless the choice is locked, highlights btn alone and posts 5005.
    void Click(engine::Button* btn, std::int32_t count, bool withSound);
    void IsAllowChoose(const PackagePtr& pack) { (void)pack; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

// CommonWayWinAni: the game scene's win-way banner when the scene opens, and the ready and go calls the
// scripts play before the first ball. Main thread only.
class CommonWayWinAni : public engine::Cloneable<CommonWayWinAni> {
public:
    engine::Ref<engine::Image> winWayImage;
    engine::Ref<engine::GameObject> blackBgObj;
    engine::Ref<engine::GameObject> readyGoObj;
    engine::Ref<engine::GameObject> winWayModelObj, pos1;

    void ShowReadyAnimation();
    void ShowGoAnimation();

protected:
    void Awake() override;

private:
    void ReadyGo(int textId, const char* voice, float seconds);
    engine::Routine BlockTouchesOff();
};

}  // namespace bingo

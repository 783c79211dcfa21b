// BoxAniControl: the end-of-round reward chest of the game scene. StartAni runs one fixed chain of tweens
// and waits (bonus banner, chest shake and opening, three items to the item counter, three tickets to the
// ticket counter) and ends by loading "Ready", about 19 s later. Every wait and tween of the chain belongs
// to this component: destroying it (leaving the scene) ends the chain, and nothing of it runs later.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Animator.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bingo {

class BoxAniControl : public engine::Cloneable<BoxAniControl> {
public:
    engine::Ref<engine::GameObject> blackBgObj, rootObj, boxModel, ticketModel;
    engine::Ref<engine::Animator> tuZiAni;
    engine::Ref<engine::GameObject> item_1, item_2, item_3;
    engine::Ref<engine::GameObject> itemTargetObj, itemTicketObj, ticketTargeObj;

    void StartAni();
    void ShowBoxAni();
    void ItemFly();
    void OneItemFly(engine::GameObject* item, const std::string& effectPath, std::int32_t left);
    void ShowTicketAni();
    void TicketFly();
    void OneTicketFly(std::int32_t left);
    engine::Routine my();

    // The scene change at the end of the chain; replaceable for tools. Default: the game's bundles
    // dropped and "Ready" loaded.
    static void JumpSceneWhenGameOver();

protected:
    void Awake() override;

private:
    // fn after seconds, on a wait owned by this component.
    void After(float seconds, std::function<void()> fn);
    void Rabbit(int state);
    void ItemCounterFade(float alpha);
};

}  // namespace bingo

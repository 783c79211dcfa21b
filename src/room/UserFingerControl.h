// The small mini-game pieces beside the grid: the finger brush of the sand-scratch game
// (UserFingerControl), the scratch card's completion relay to the scripts (ScratchSendMsg) and the garden
// scene's close button (GardenSceneClose). Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/ParticleSystem.h"

namespace bingo {

class UserFingerControl : public engine::Cloneable<UserFingerControl>,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler,
                          public engine::IPointerUpHandler {
public:
    static constexpr float kRestSeconds = 0.3f;

    engine::Ref<engine::GameObject> shaZi_EffectObj;
    engine::Ref<engine::ParticleSystem> shaZi_Effect_ParticleSystem;
    float FingerDownTimer = 0;
    bool IsStartFingerDownTimer = false;
    engine::Vector3 lastPos{};

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void MoveTo(engine::Vector2 screen);
};

class ScratchSendMsg : public engine::Cloneable<ScratchSendMsg> {
public:
    // Pushes local 5006 for the scripts.
    void ScratchComplete();

protected:
    void Awake() override;
};

class GardenSceneClose : public engine::Cloneable<GardenSceneClose> {
public:
    engine::Ref<engine::GameObject> GardenMain;

    // 5024 at once; 0.8 s later the sounds, 5001, 5013 and the panel exit; 0.5 s after that the hall.
    void Click();
    engine::Routine Do();

protected:
    void Awake() override;

private:
    engine::Routine CloseLater();
};

}  // namespace bingo

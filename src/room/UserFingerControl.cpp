// The finger brush, the scratch relay and the garden close button.
#include "room/UserFingerControl.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Selectable.h"
#include "room/RoomEffects.h"
#include "room/RoomMessages.h"
#include "startup/GameManager.h"
#include "ui/utilAni.h"

namespace bingo {

// --- Finger brush.

void UserFingerControl::Awake() {
    // An effect object already assigned to the field is kept. If there is none and Show yields
    // nothing, MoveTo and Update return at once and the brush has no effect to move.
    if (!shaZi_EffectObj) shaZi_EffectObj = RoomEffects::Show("effect/2021/scratch_brush", gameObject());
    if (shaZi_EffectObj && !shaZi_Effect_ParticleSystem)
        shaZi_Effect_ParticleSystem = shaZi_EffectObj->GetComponentInChildren<engine::ParticleSystem>(true);
    // Starting from the real position means the first Update does not mistake the initial
    // placement for a movement.
    if (shaZi_EffectObj) lastPos = shaZi_EffectObj->transform()->position();
}

void UserFingerControl::MoveTo(engine::Vector2 screen) {
    if (!shaZi_EffectObj) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::Error("UserFingerControl: 没有主相机");
        return;
    }
    engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The camera conversion also yields a depth, which is replaced so the brush stays on the z = 0
    // plane.
    world.z = 0;
    shaZi_EffectObj->transform()->SetPosition(world);
}

void UserFingerControl::OnPointerDown(engine::PointerEventData& e) {
    // The effect is moved before it plays, so the particles start under the finger and not where
    // the last stroke ended.
    MoveTo(e.position);
    if (shaZi_Effect_ParticleSystem) shaZi_Effect_ParticleSystem->Play();
}

void UserFingerControl::OnDrag(engine::PointerEventData& e) {
    engine::Log::Info("OnDrag  ");
    // Update may have stopped the particles while the finger rested, so a drag that goes on has to
    // start them again.
    if (shaZi_Effect_ParticleSystem && !shaZi_Effect_ParticleSystem->isPlaying()) shaZi_Effect_ParticleSystem->Play();
    MoveTo(e.position);
    if (AppAudio* audio = AppAudio::Get())
        audio->PlayAudioFromABPath(1, "MiNiGame/1003/1003.abpack", "geme_sand", false, 100);
}

void UserFingerControl::OnPointerUp(engine::PointerEventData&) {
    if (shaZi_Effect_ParticleSystem) shaZi_Effect_ParticleSystem->Stop();
}

void UserFingerControl::Update() {
    if (!shaZi_EffectObj) return;
    const engine::Vector3 now = shaZi_EffectObj->transform()->position();
    // Rest means an exactly unchanged position, and any movement sets the timer back to zero. With
    // frames of 0.125 s the sum reaches 0.375 on the third still frame, passes kRestSeconds and
    // stops the particles.
    if (now == lastPos) {
        FingerDownTimer += engine::Time::deltaTime();
        if (FingerDownTimer > kRestSeconds) {
            if (shaZi_Effect_ParticleSystem) shaZi_Effect_ParticleSystem->Stop();
            FingerDownTimer = 0;
        }
    } else {
        FingerDownTimer = 0;
    }
    lastPos = now;
}

// --- Scratch relay.

void ScratchSendMsg::Awake() {
    // The operation can be invoked after this component is gone, so it holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<ScratchSendMsg> self(this);
    RegisterOperation("ScratchComplete", [self] {
        if (self) self->ScratchComplete();
    });
}

void ScratchSendMsg::ScratchComplete() {
    engine::Log::Info("15行 ScratchComplete ==============");
    RoomMessages::Push(PackCommand::CC_GGL_OVER, "ScratchSendMsg");
}

// --- Garden close.

void GardenSceneClose::Awake() {
    engine::Ref<GardenSceneClose> self(this);
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([self] {
        if (self) self->Click();
    });
}

void GardenSceneClose::Click() {
    auto cover = std::make_shared<Package>(PackCommand::CC_CoverSceneEffect_Appear);
    cover->WriteString("yun_zhuanchang");
    RoomMessages::Push(cover, "GardenSceneClose");
    StartRoutine(CloseLater());
}

engine::Routine GardenSceneClose::CloseLater() {
    co_await engine::Seconds(0.8f);
    if (AppAudio* audio = AppAudio::Get()) {
        audio->PlayNewAudio(1, "close_click", false, 100);
        audio->PlayClickAudio();
    }
    RoomMessages::Push(PackCommand::CC_UIOut, "GardenSceneClose");
    RoomMessages::Push(PackCommand::CC_SomeViewPushOutToShow, "GardenSceneClose");
    // GardenMain is tested after the wait because it may have been destroyed meanwhile. The
    // messages and the return to the hall do not depend on it.
    if (GardenMain) utilAni::UIOutEffect(GardenMain->transform(), engine::Vector3::one(), nullptr, 1, 0);
    // The exit effect gets this half second before the hall replaces the scene, about 1.3 s after
    // the click in total.
    co_await engine::Seconds(0.5f);
    if (GameManager* gm = GameManager::Instance.get()) gm->BackToHall();
}

engine::Routine GardenSceneClose::Do() {
    co_await engine::Seconds(0.1f);
    if (!GardenMain) co_return;
    // The panel is activated before its entry effect starts on the transform.
    GardenMain->SetActive(true);
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, "windowUi_in", false, 100);
    utilAni::UIInEffect(GardenMain->transform(), engine::Vector3::one(), nullptr, 1, 0.1f);
}

}  // namespace bingo

// The garden's last tutorial step and the walking character of the hall.
#include "hall/UIHuaYuan.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "hall/HallScreens.h"
#include "ui/AppAudio.h"
#include "ui/GlobalHelp.h"

namespace bingo {

namespace {

// Leads the player through building the gate, and separately keeps a character walking. On
// activation the talk text is shown, its end puts a circle on the first button, that button's
// click reveals the gate and moves the circle there, and the gate's click plays the building and
// then opens the award popup. The guide and the award are reached through optional hooks in
// HallScreens, each tested before its call, so the clicks still work without a guide. RoleAni
// builds one tween sequence per lap and starts the next from its completion.
void Sound(const char* name) {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, name, false, 1);
}

engine::Image* ImageOf(const engine::Ref<engine::Button>& b) {
    return b ? b->gameObject()->GetComponent<engine::Image>() : nullptr;
}

engine::Graphic* GraphicOfChild(engine::Transform* t, int i) {
    // Only the upper bound is tested, so i must not be negative. A missing transform, child or
    // graphic gives null, which White and the callers accept.
    if (!t || i >= t->childCount()) return nullptr;
    return t->GetChild(i)->gameObject()->GetComponent<engine::Graphic>();
}

// Alpha 1 restores a graphic that was faded out; alpha 0 prepares one for fading in.
void White(engine::Graphic* g, float alpha = 1) {
    if (g) g->SetColor({1, 1, 1, alpha});
}

}  // namespace

// --- UIHuaYuan.

bool UIHuaYuan::WithGuide() const {
    // An unset hook counts as no guide. Each failed check writes the log line below, so one
    // showing can log it several times.
    if (HallScreens::GuideAlive && HallScreens::GuideAlive()) return true;
    engine::Log::Info("UIHuaYuan: 没有 GUID, 不显示气泡和圆圈");
    return false;
}

void UIHuaYuan::Awake() {
    if (bgImg) {
        if (auto* parent = dynamic_cast<engine::RectTransform*>(transform()->parent())) {
            const engine::Rect r = parent->rect();
            bgImg->SetSizeDelta({r.width, r.height});
        }
    }
    // The listeners hold a Ref and test it before use, instead of relying on a bare this.
    engine::Ref<UIHuaYuan> self(this);
    if (btn) btn->onClick.AddListener([self] { if (self) self->onClickBtn1(); });
    if (btn_men) btn_men->onClick.AddListener([self] { if (self) self->onClickBtnMen(); });
    if (img_kuang) {
        // Pulses without end: 1 s down to half alpha and 1 s back, a 2 s cycle.
        engine::Tweens::CreateSequence()
            .Append(engine::Tweens::Fade(img_kuang.get(), 0.5f, 1))
            .Append(engine::Tweens::Fade(img_kuang.get(), 1, 1))
            .SetLoops(-1)
            .SetTarget(img_kuang.get());
    }
    RegisterOperation("ShowIn", [this] { ShowIn(); });
}

void UIHuaYuan::ShowIn() { gameObject()->SetActive(true); }

void UIHuaYuan::OnEnable() {
    // The award popup fades the CanvasGroup of the object that opened it, and ShowAward passes
    // this one along, so the alpha has to be restored for another showing.
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->SetAlpha(1);
    if (tf_up) tf_up->gameObject()->SetActive(false);
    if (img_buildmen) img_buildmen->gameObject()->SetActive(false);
    // These four were faded to 0 by onClickBtnMen.
    White(img_sanjiao.get());
    White(img_kuang.get());
    White(ImageOf(btn_men));
    White(ImageOf(btn));
    if (img_kuang) img_kuang->gameObject()->SetActive(true);
    if (!WithGuide()) return;
    engine::Ref<UIHuaYuan> self(this);
    if (HallScreens::TalkShowText) HallScreens::TalkShowText(kTalk, [self] { if (self) self->FinishGuid(); });
}

void UIHuaYuan::FinishGuid() {
    // The guide is checked again because it may have gone while the talk was on screen.
    if (!WithGuide() || !HallScreens::CircleShow || !btn) return;
    HallScreens::CircleShow(btn->gameObject(), {40, -40, 0}, 50, true);
}

void UIHuaYuan::onClickBtn1() {
    Sound("littleButton_click");
    if (!tf_up) return;
    tf_up->gameObject()->SetActive(true);
    // Read once and captured by the callback below, so hiding the first circle and showing the
    // second follow the same answer.
    const bool guide = WithGuide();
    if (guide && HallScreens::CircleHide) HallScreens::CircleHide();
    engine::Graphic* gate = GraphicOfChild(tf_up.get(), 0);
    engine::Graphic* arrow = GraphicOfChild(tf_up.get(), 1);
    // Both start transparent before the sequence runs; otherwise the arrow would stand fully
    // visible during the gate's fade.
    White(gate, 0);
    White(arrow, 0);
    Sound("huamen_appear");
    engine::Ref<UIHuaYuan> self(this);
    engine::Sequence seq = engine::Tweens::CreateSequence();
    if (gate) seq.Append(engine::Tweens::Fade(gate, 1, 1.3f));
    if (arrow) seq.Append(engine::Tweens::Fade(arrow, 1, 0.2f));
    // Comes after 1.3 + 0.2 = 1.5 s when both graphics exist, so the circle marks a gate that is
    // already visible. A missing graphic just shortens the wait.
    seq.AppendCallback([self, guide] {
        if (!self || !guide || !HallScreens::CircleShow || !self->btn_men) return;
        HallScreens::CircleShow(self->btn_men->gameObject(), {40, -40, 0}, 0, true);
    });
    seq.SetTarget(tf_up.get());
}

void UIHuaYuan::onClickBtnMen() {
    Sound("littleButton_click");
    if (img_sanjiao) engine::Tweens::Fade(img_sanjiao.get(), 0, 0.3f);
    if (img_kuang) engine::Tweens::Fade(img_kuang.get(), 0, 0.3f);
    if (auto* men = ImageOf(btn_men)) engine::Tweens::Fade(men, 0, 0.3f);
    if (particleObj) particleObj->SetActive(true);
    engine::Ref<UIHuaYuan> self(this);
    // Runs once the old graphics have faded: swaps in the built gate, lets it pop to 1.2 and back
    // in 0.2 s, and leaves 2.7 s to look at it before the award, about 3 s after the click.
    auto built = [self] {
        if (!self) return;
        if (HallScreens::GuideAlive && HallScreens::GuideAlive() && HallScreens::CircleHide) HallScreens::CircleHide();
        if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "xingxingBoom", false, 0.6f);
        if (self->img_buildmen) self->img_buildmen->gameObject()->SetActive(true);
        // The pulse set up in Awake loops forever, so the frame is taken off the screen by
        // deactivating its object.
        if (self->img_kuang) self->img_kuang->gameObject()->SetActive(false);
        if (self->img_buildmen) {
            engine::Transform* t = self->img_buildmen->transform();
            engine::Tweens::CreateSequence()
                .Append(engine::Tweens::Scale(t, 1.2f, 0.1f))
                .Append(engine::Tweens::Scale(t, 1.0f, 0.1f))
                .SetTarget(t);
        }
        self->StartRoutine(GlobalHelp::WaitSeconds(2.7f, [self] { if (self) self->ShowAward(); }));
    };
    // The button's fade carries the continuation. Without an image there is nothing to wait for,
    // so built runs at once and the tutorial still goes on.
    if (auto* image = ImageOf(btn)) engine::Tweens::Fade(image, 0, 0.3f).OnComplete(built);
    else built();
}

void UIHuaYuan::ShowAward() {
    if (particleObj) particleObj->SetActive(false);
    // The popup is looked up by type name and opened through a hook, so this code does not depend
    // on the UIAward class.
    engine::Component* award = HallScreens::FindByTypeName(uiAward.get(), "UIAward");
    if (!award) {
        engine::Log::Error("UIHuaYuan: 没有 UIAward");
        return;
    }
    if (HallScreens::AwardShowIn) HallScreens::AwardShowIn(award, gameObject());
    else HallScreens::LogMissing("AwardShowIn");
}

// --- RoleAni.

void RoleAni::Start() { Walk(); }

void RoleAni::PlayeAni(const std::string& name, AniDirection dire) {
    // The enum's number is part of the animation name: "walk" with RightBottom plays "walk_2".
    // Renumbering AniDirection would break that link.
    if (ani) ani->Play(name + "_" + std::to_string(static_cast<int>(dire)));
}

void RoleAni::Walk() {
    if (ani) ani->speed = 0;
    // Without this return an empty list would make an empty sequence whose completion calls Walk
    // again, with no pause between.
    if (aniConfig.empty()) return;
    engine::Ref<RoleAni> self(this);
    engine::Sequence seq = engine::Tweens::CreateSequence();
    for (const AniStrcut& step : aniConfig) {
        // One pause before and one after each move, so the character rests 2 to 6 s between two
        // moves.
        seq.AppendInterval(engine::Random::Range(1.0f, 3.0f));
        seq.AppendCallback([self] {
            if (!self || !self->ani) return;
            self->ani->speed = 1;
            const auto n = static_cast<std::int32_t>(self->aniConfig.size());
            // index is public and the list may change size during a lap, so it is brought back
            // into range before use. With three steps it runs 0, 1, 2, 0, staying level with the
            // loop's steps because it advances once per step.
            if (self->index < 0 || self->index >= n) self->index = 0;
            self->PlayeAni(self->aniName, self->aniConfig[static_cast<std::size_t>(self->index)].dir);
            self->index = (self->index + 1) % n;
        });
        seq.Append(engine::Tweens::LocalMove(transform(), step.targetPos, step.time)
                       .SetEase(engine::Ease::Linear)
                       .OnComplete([self] {
                           if (self && self->ani) self->ani->speed = 0;
                       }));
        seq.AppendInterval(engine::Random::Range(1.0f, 3.0f));
    }
    seq.OnComplete([self] {
        if (!self) return;
        if (self->ani) self->ani->speed = 0;
        // A new sequence for each lap, rather than a looping one, draws new random pauses.
        self->Walk();
    });
    seq.SetTarget(transform());
}

}  // namespace bingo

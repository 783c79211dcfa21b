// The horse-race screen and the horse-race building's button.
#include "hall/UISaiMa.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/AppAudio.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

namespace bingo {

namespace {

// Runs the horse-race screen's entrance and exit, and the hall button that belongs to the race.
// Activation starts OnEnable, which staggers four blocks, their buttons and the sliding bars;
// closing sends the same parts out again and deactivates the screen after the movements. Both
// directions work from the bar positions stored in Awake, which therefore has to run first.
// BuildSaima is independent of that: it fades its button in, wobbles it on a random timer while
// enabled, and reports a press upwards.
void Sound(const char* name) {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, name, false, 1);
}

void FitToParent(engine::RectTransform* rect, engine::Transform* self) {
    if (!rect || !self) return;
    // The cast gives null both for a missing parent and for one that is not a RectTransform; the
    // size is then left alone.
    auto* parent = dynamic_cast<engine::RectTransform*>(self->parent());
    if (!parent) return;
    const engine::Rect r = parent->rect();
    rect->SetSizeDelta({r.width, r.height});
}

engine::Vector3 Up(engine::Vector3 p, float dy) { return {p.x, p.y + dy, p.z}; }

void ShowButton(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->gameObject()->SetActive(on);
}

}  // namespace

// --- UISaiMa.

void UISaiMa::Awake() {
    FitToParent(bgImg.get(), transform());
    // These are the resting places; the entrance and exit compute their offsets from them, not
    // from where a bar happens to be, so repeated showings do not drift.
    if (tf_top1) init_top1_pos = tf_top1->localPosition();
    if (tf_top2) init_top2_pos = tf_top2->localPosition();
    if (tf_top3) init_top3_pos = tf_top3->localPosition();
    if (tf_bottom) init_bottom_pos = tf_bottom->localPosition();
    engine::Ref<UISaiMa> self(this);
    if (closeBtn) closeBtn->onClick.AddListener([self] { if (self) self->OnClickCloseBtn(); });
    // The list holds pointers to the Ref fields, hence the double dereference. These four buttons
    // get a click sound here and nothing more.
    for (const auto* b : {&btn1, &btn2, &btn3, &btn4}) {
        if (*b) (*b)->onClick.AddListener([self] { if (self) self->OnClickEffect(); });
    }
    RegisterOperation("UIShowIn", [this] { UIShowIn(); });
}

void UISaiMa::UIShowIn() { gameObject()->SetActive(true); }

void UISaiMa::OnEnable() {
    // Hidden first, so that the buttons appear after their blocks have started and the close
    // button after the bottom bar has arrived.
    for (const auto* b : {&btn1, &btn2, &btn3, &btn4, &closeBtn}) ShowButton(*b, false);
    if (bgImg) {
        if (auto* image = bgImg->gameObject()->GetComponent<engine::Image>()) image->SetColor(GlobalHelp::greyColor);
    }
    const float delays[] = {0.01f, 0.15f, 0.3f, 0.45f};
    const engine::Ref<engine::Transform>* blocks[] = {&tf_1, &tf_2, &tf_3, &tf_4};
    for (int i = 0; i < 4; ++i) {
        // Block i starts at delays[i], and its button follows at 0.2, 0.4, 0.6 or 0.8 s; the
        // second block, for instance, starts at 0.15 s and its button comes at 0.4 s.
        if (*blocks[i]) utilAni::UIInEffect(blocks[i]->get(), {1, 1, 1}, nullptr, 1, delays[i]);
    }
    Sound("block_in");
    // The sound just above and those of the first three buttons make four, one per block, so the
    // fourth button comes in silently.
    StartRoutine(GlobalHelp::WaitSeconds(0.2f, [this] { FinishIn(btn1, true); }));
    StartRoutine(GlobalHelp::WaitSeconds(0.4f, [this] { FinishIn(btn2, true); }));
    StartRoutine(GlobalHelp::WaitSeconds(0.6f, [this] { FinishIn(btn3, true); }));
    StartRoutine(GlobalHelp::WaitSeconds(0.8f, [this] { FinishIn(btn4, false); }));
    auto drop = [](const engine::Ref<engine::Transform>& t, engine::Vector3 home, float dy) {
        if (!t) return;
        // The bar jumps to its offset and slides home: with a home y of 300 and dy 180 it starts
        // at 480 and reaches 300 after 0.8 s.
        t->SetLocalPosition(Up(home, dy));
        engine::Tweens::LocalMove(t.get(), home, 0.8f);
    };
    drop(tf_top1, init_top1_pos, 180);
    drop(tf_top2, init_top2_pos, 200);
    drop(tf_top3, init_top3_pos, 180);
    if (tf_bottom) {
        tf_bottom->SetLocalPosition(Up(init_bottom_pos, -180));
        engine::Ref<UISaiMa> self(this);
        // The close button returns at the end of this slide, so closing by it cannot begin while
        // the bars are still coming in.
        engine::Tweens::LocalMove(tf_bottom.get(), init_bottom_pos, 0.8f).OnComplete([self] {
            if (!self || !self->closeBtn) return;
            ShowButton(self->closeBtn, true);
            utilAni::ButtonEffect1(self->closeBtn->transform(), {1, 1, 1});
        });
    }
}

void UISaiMa::FinishIn(const engine::Ref<engine::Button>& button, bool sound) {
    // The sound stands for the block, so it plays even when the button is missing.
    if (sound) Sound("block_in");
    if (!button) return;
    ShowButton(button, true);
    utilAni::ButtonEffect1(button->transform(), {1, 1, 1});
}

void UISaiMa::OnClickCloseBtn() {
    Sound("close_click");
    UIShowOut();
    gameObject()->SendMessageUpwards("MainShowIn");
}

void UISaiMa::UIShowOut() {
    Sound("block_out");
    engine::Ref<UISaiMa> self(this);
    // The callbacks of the first three blocks each add a sound to the one above, again four in
    // total; the fourth block has no callback.
    if (tf_1) utilAni::UIOutEffect(tf_1.get(), {1, 1, 1}, [self] { if (self) self->Out1(); }, 0.35f, 0.01f);
    if (tf_2) utilAni::UIOutEffect(tf_2.get(), {1, 1, 1}, [self] { if (self) self->Out2(); }, 0.35f, 0.2f);
    if (tf_3) utilAni::UIOutEffect(tf_3.get(), {1, 1, 1}, [self] { if (self) self->Out3(); }, 0.35f, 0.4f);
    if (tf_4) utilAni::UIOutEffect(tf_4.get(), {1, 1, 1}, nullptr, 0.35f, 0.6f);
    // The offsets mirror those in OnEnable, so the bars leave to where they came from. Change them
    // in both places.
    if (tf_top1) engine::Tweens::LocalMove(tf_top1.get(), Up(init_top1_pos, 180), 0.8f);
    if (tf_top2) engine::Tweens::LocalMove(tf_top2.get(), Up(init_top2_pos, 200), 0.8f);
    if (tf_top3) engine::Tweens::LocalMove(tf_top3.get(), Up(init_top3_pos, 180), 0.8f);
    if (tf_bottom) engine::Tweens::LocalMove(tf_bottom.get(), Up(init_bottom_pos, -180), 0.8f);
    if (bgImg) {
        if (auto* image = bgImg->gameObject()->GetComponent<engine::Image>()) engine::Tweens::Fade(image, 0, 0.7f);
    }
    // The bars take 0.8 s and the background 0.7 s; 0.9 s lets both finish before the screen goes
    // inactive.
    StartRoutine(GlobalHelp::WaitSeconds(0.9f, [this] { gameObject()->SetActive(false); }));
}

void UISaiMa::OnClickEffect() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayClickAudio();
}

void UISaiMa::Out1() { Sound("block_out"); }
void UISaiMa::Out2() { Sound("block_out"); }
void UISaiMa::Out3() { Sound("block_out"); }

// --- BuildSaima.

void BuildSaima::Start() {
    engine::Ref<BuildSaima> self(this);
    if (btn) btn->onClick.AddListener([self] { if (self) self->onClickBtn(); });
    RegisterOperation("InAni", [this] { InAni(); });
    // Wobbling is the scripts' choice: they switch the component on again.
    SetEnabled(false);
}

void BuildSaima::InAni() {
    if (!btn) return;
    auto* image = btn->gameObject()->GetComponent<engine::Image>();
    // Made transparent before the activation, so the button does not flash at full strength ahead
    // of the fade. Without an image it simply appears.
    if (image) image->SetColor({1, 1, 1, 0});
    btn->gameObject()->SetActive(true);
    if (image) engine::Tweens::Fade(image, 1, 0.3f);
}

void BuildSaima::Update() {
    offset_time += engine::Time::deltaTime();
    // diff_time starts at 0, so the first update wobbles at once. After that a new wait is drawn
    // each time: with 5.2 the next wobble comes once 5.2 s of frame time have added up.
    if (offset_time < diff_time) return;
    if (btn) StartRoutine(utilAni::ImageInEffect2(btn->transform(), 0.1f, init_scale_btn));
    offset_time = 0;
    diff_time = engine::Random::Range(4.0f, 7.0f);
}

void BuildSaima::onClickBtn() {
    Sound("SoftButton_click");
    if (btn) utilAni::ButtonClickEffect(btn->transform(), init_scale_btn);
    // Opens nothing itself; the press is passed up the hierarchy, as the counterpart of the
    // "MainShowIn" sent when the screen closes.
    gameObject()->SendMessageUpwards("MainShowOut");
}

}  // namespace bingo

// The award popup's sequence.
#include "hall/UIAward.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/GlobalHelp.h"

#include <sstream>

namespace bingo {
namespace {

using engine::Ease;
using engine::Tweens;

// Plays the popup as a chain of timers and tweens that starts on activation. OnEnable resets what
// a previous showing left behind and schedules ShowAward at 1.0 s and ShowTop at 2.5 s. ShowAward
// schedules FlyAni 1.2 s later, the ticket's landing schedules CloseUI, and CloseUI's end
// deactivates the object. The steps share the referenced objects and the two start positions taken
// in Awake, so Awake has to run before the first OnEnable. The steps are also registered by name,
// and the fields by name for loading.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<UIAward>("UIAward", [](auto& t) {
    using Part = engine::Ref<engine::Transform> UIAward::*;
    const std::pair<const char*, Part> parts[] = {
        {"tf_menpiao", &UIAward::tf_menpiao},         {"tf_jinqian", &UIAward::tf_jinqian},
        {"tf_guang", &UIAward::tf_guang},             {"tf_top_menpiao", &UIAward::tf_top_menpiao},
        {"tf_top_jinqian", &UIAward::tf_top_jinqian}, {"tf_biaoti", &UIAward::tf_biaoti}};
    for (const auto& [name, field] : parts) {
        // A structured binding cannot be captured by plain name in C++17, hence the init-capture.
        // It copies the member pointer, so the setter does not depend on the loop or the array.
        t.template Reference<engine::Transform>(name, [field = field](UIAward& c, engine::Transform* v) { c.*field = v; });
    }
    t.template Reference<engine::Text>("text_menpiao", &UIAward::text_menpiao);
    t.template Reference<engine::Text>("text_jinqian", &UIAward::text_jinqian);
    t.template Reference<engine::CanvasGroup>("topGroup", &UIAward::topGroup);
    t.template Reference<engine::Button>("btnCollect", &UIAward::btnCollect);
    t.template Reference<engine::Image>("bgImg", &UIAward::bgImg);
    using Object = engine::Ref<engine::GameObject> UIAward::*;
    const std::pair<const char*, Object> objects[] = {{"particleObj_open", &UIAward::particleObj_open},
                                                      {"menpian_daoda_effect", &UIAward::menpian_daoda_effect},
                                                      {"jinqian_daoda_effect", &UIAward::jinqian_daoda_effect},
                                                      {"upperObj", &UIAward::upperObj}};
    for (const auto& [name, field] : objects) {
        t.template Reference<engine::GameObject>(name, [field = field](UIAward& c, engine::GameObject* v) { c.*field = v; });
    }
});

void Show(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

void LogCoin(engine::Transform* coin) {
    if (!coin) return;
    std::ostringstream out;
    out << "UIAward: 金币位置 " << coin->localPosition();
    engine::Log::Info(out.str());
}

}  // namespace

// Runs from the default constructor, so the names are registered before Awake or OnEnable.
void UIAward::RegisterOperations() {
    RegisterOperation("ShowTop", [this] { ShowTop(); });
    RegisterOperation("ShowAward", [this] { ShowAward(); });
    RegisterOperation("FlyAni", [this] { FlyAni(); });
    RegisterOperation("CloseUI", [this] { CloseUI(); });
}

void UIAward::Awake() {
    // The flight moves the icons onto the top bar, so their places are recorded here for OnEnable
    // to restore.
    if (tf_menpiao) init_menpiao_pos = tf_menpiao->localPosition();
    if (tf_jinqian) init_jinqian_pos = tf_jinqian->localPosition();
    LogCoin(tf_jinqian.get());
}

void UIAward::OnEnable() {
    // From here to the icon loop, the state left by an earlier showing is undone: arrival effects,
    // trails and highlights go off, and the icons hidden on landing come back.
    Show(menpian_daoda_effect, false);
    Show(jinqian_daoda_effect, false);
    SetShown(text_menpiao, false);
    SetShown(text_jinqian, false);
    for (engine::Transform* icon : {tf_menpiao.get(), tf_jinqian.get()}) SetShown(ChildAt(icon, 1), false);
    for (engine::Transform* top : {tf_top_menpiao.get(), tf_top_jinqian.get()}) SetShown(ChildAt(top, 0), false);
    SetShown(tf_guang, false);
    SetShown(btnCollect, false);
    if (btnCollect) btnCollect->transform()->SetLocalScale(engine::Vector3::one());
    SetShown(tf_menpiao, true);
    SetShown(tf_jinqian, true);
    if (topGroup) topGroup->SetAlpha(0);
    // CloseUI fades this image to 0, so its colour has to be set again on each showing.
    if (bgImg) bgImg->SetColor(GlobalHelp::greyColor);
    const std::pair<engine::Transform*, engine::Vector3> icons[] = {{tf_menpiao.get(), init_menpiao_pos},
                                                                    {tf_jinqian.get(), init_jinqian_pos}};
    for (const auto& [icon, pos] : icons) {
        if (!icon) continue;
        icon->SetLocalPosition(pos);
        if (auto* image = PartOf<engine::Image>(icon)) image->SetColor(engine::Color::white());
    }
    LogCoin(tf_jinqian.get());

    PlayPopupSound(1, "reward_apper");
    // Switching off and then on gives a fresh activation even if the object was already active.
    Show(particleObj_open, false);
    Show(particleObj_open, true);

    for (const auto& [icon, pos] : icons) {
        if (!icon) continue;
        if (auto* group = PartOf<engine::CanvasGroup>(icon)) group->SetAlpha(1);
        // Zero is the start of the pop to full size below; without it a second showing would start
        // at scale 1 and show no growth.
        icon->SetLocalScale(engine::Vector3::zero());
    }
    if (auto* title = PartOf<engine::Image>(tf_biaoti)) {
        title->SetColor(GlobalHelp::whiteA);
        // The callback captures nothing from the popup, so it needs no WhileAlive wrapper, unlike
        // the timers below.
        Tweens::Fade(title, 1, 1.0f).OnComplete([] { PlayPopupSound(2, "congratulations "); });
    }
    for (const auto& [icon, pos] : icons) {
        if (icon) Tweens::Scale(icon, 1.0f, 0.5f);
    }
    // Counted from activation: ShowAward at 1.0 s, FlyAni at 1.0 + 1.2 = 2.2 s, ShowTop at 2.5 s,
    // landing at 2.2 + 0.7 = 2.9 s, CloseUI at 2.9 + 1.5 = 4.4 s. The top bar therefore starts to
    // appear while the icons are in the air; changing one delay shifts the steps chained after it,
    // but not ShowTop.
    StartRoutine(GlobalHelp::WaitSeconds(1.0f, engine::WhileAlive(this, [this] { ShowAward(); })));
    StartRoutine(GlobalHelp::WaitSeconds(2.5f, engine::WhileAlive(this, [this] { ShowTop(); })));
}

void UIAward::ShowIn(engine::GameObject* go) {
    gameObject()->SetActive(true);
    // CloseUI is what reads upperObj, seconds later, so setting it after the activation is early
    // enough. A null go leaves just the popup itself to be hidden.
    upperObj = go;
}

void UIAward::ShowTop() {
    if (topGroup) Tweens::Fade(topGroup.get(), 1, 1.0f);
}

void UIAward::ShowAward() {
    for (engine::Text* text : {text_menpiao.get(), text_jinqian.get()}) {
        if (!text) continue;
        SetShown(text, true);
        text->SetColor(GlobalHelp::whiteA);
        Tweens::Fade(text, 1, 0.5f);
    }
    SetShown(tf_guang, true);
    for (engine::Transform* top : {tf_top_menpiao.get(), tf_top_jinqian.get()}) {
        if (!top) continue;
        // The target swells to 1.5 and returns to 1.0 in 0.3 + 0.3 = 0.6 s, which ends before the
        // flight begins 1.2 s after this call.
        engine::Sequence seq = Tweens::CreateSequence();
        seq.Append(Tweens::Scale(top, 1.5f, 0.3f).SetEase(Ease::InCirc));
        seq.Append(Tweens::Scale(top, 1.0f, 0.3f).SetEase(Ease::InCirc));
        seq.SetTarget(top);
    }
    StartRoutine(GlobalHelp::WaitSeconds(1.2f, engine::WhileAlive(this, [this] { FlyAni(); })));
}

void UIAward::Fly(engine::Transform* icon, engine::Transform* target, std::function<void()> arrived) {
    // With either end missing, arrived is dropped rather than called, so whatever the caller hung
    // on the landing does not happen.
    if (!icon || !target) {
        engine::Log::Warning("UIAward: 图标或目标缺失, 不飞");
        return;
    }
    // World positions are used because the icon and its target may have different parents, which
    // makes their local positions incomparable.
    const auto path = GlobalHelp::GetPathPoint(icon->position(), target->position(), 0.25f, 1);
    Tweens::Path(icon, path, 0.7f, engine::PathType::CatmullRom, 10).SetEase(Ease::InQuad).OnComplete(std::move(arrived));
    engine::Sequence seq = Tweens::CreateSequence();
    // Runs beside the path tween: 0.35 s up and 0.35 s down match the 0.7 s flight, so the icon is
    // largest halfway and back to scale 1.0 on landing.
    seq.Append(Tweens::Scale(icon, 1.5f, 0.35f).SetEase(Ease::OutQuad));
    seq.Append(Tweens::Scale(icon, 1.0f, 0.35f).SetEase(Ease::InQuad));
    seq.SetTarget(icon);
}

void UIAward::FlyAni() {
    Show(particleObj_open, false);
    PlayPopupSound(1, "icon_fly");
    for (engine::Transform* icon : {tf_menpiao.get(), tf_jinqian.get()}) SetShown(ChildAt(icon, 1), true);
    // Both icons leave together and land together. The coin's landing changes visuals only; the
    // sound and the closing belong to the ticket's, so they happen once.
    Fly(tf_jinqian.get(), tf_top_jinqian.get(), engine::WhileAlive(this, [this] {
            SetShown(ChildAt(tf_jinqian.get(), 1), false);
            SetShown(tf_jinqian, false);
            Show(jinqian_daoda_effect, true);
            SetShown(ChildAt(tf_top_jinqian.get(), 0), true);
        }));
    Fly(tf_menpiao.get(), tf_top_menpiao.get(), engine::WhileAlive(this, [this] {
            PlayPopupSound(1, "icon_arrive");
            SetShown(ChildAt(tf_menpiao.get(), 1), false);
            SetShown(ChildAt(tf_top_menpiao.get(), 0), true);
            SetShown(tf_menpiao, false);
            Show(menpian_daoda_effect, true);
            // The popup may have been deactivated during the flight; the closing timer is started
            // only if it is still active in the hierarchy.
            if (gameObject()->activeInHierarchy()) {
                StartRoutine(GlobalHelp::WaitSeconds(1.5f, engine::WhileAlive(this, [this] { CloseUI(); })));
            }
        }));
    for (engine::Text* text : {text_menpiao.get(), text_jinqian.get()}) {
        // The amounts stay behind and are gone after 0.5 s, before the icons land at 0.7 s.
        if (text) Tweens::Fade(text, 0, 0.5f);
    }
}

// The fades all last 0.8 s, so hiding at the end of any one of them cuts none short. The opener's
// CanvasGroup is optional; without one it stays visible until it is deactivated.
void UIAward::CloseUI() {
    if (auto* title = PartOf<engine::Image>(tf_biaoti)) Tweens::Fade(title, 0, 0.8f);
    if (bgImg) Tweens::Fade(bgImg.get(), 0, 0.8f);
    if (auto* group = upperObj ? upperObj->GetComponent<engine::CanvasGroup>() : nullptr) Tweens::Fade(group, 0, 0.8f);
    // Shared by both branches below, so the popup is deactivated after 0.8 s with or without a
    // topGroup.
    const auto hide = engine::WhileAlive(this, [this] {
        Show(upperObj, false);
        gameObject()->SetActive(false);
    });
    if (topGroup) {
        Tweens::Fade(topGroup.get(), 0, 0.8f).OnComplete(hide);
    } else {
        StartRoutine(GlobalHelp::WaitSeconds(0.8f, hide));
    }
    gameObject()->SendMessageUpwards("MainShowIn");
}

void UIAward::RemapReferences(const engine::CloneMap& map) {
    // The list holds pointers to the members, so the assignment changes the fields themselves. A
    // new reference field must be added here too, or a clone keeps pointing at the source's
    // object; the recorded positions are plain values and need no mapping.
    for (engine::Ref<engine::Transform>* f :
         {&tf_menpiao, &tf_jinqian, &tf_guang, &tf_top_menpiao, &tf_top_jinqian, &tf_biaoti}) {
        *f = map.Map(*f);
    }
    text_menpiao = map.Map(text_menpiao);
    text_jinqian = map.Map(text_jinqian);
    topGroup = map.Map(topGroup);
    btnCollect = map.Map(btnCollect);
    bgImg = map.Map(bgImg);
    for (engine::Ref<engine::GameObject>* f : {&particleObj_open, &menpian_daoda_effect, &jinqian_daoda_effect, &upperObj}) {
        *f = map.Map(*f);
    }
}

}  // namespace bingo

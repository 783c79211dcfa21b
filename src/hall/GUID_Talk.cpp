// The tutorial's speech bubbles.
#include "hall/GUID_Talk.h"

#include "content/BundleAssets.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/RectGuidanceController.h"
#include "ui/GlobalHelp.h"

namespace bingo {
namespace {

// Drives the tutorial speech bubbles, from the template fields they load to their closing
// callback. Show resets the bubble, activates it and starts the walk-in, growth and typing tweens;
// the end of typing calls OnTyped, where the kinds differ. The hall bubble waits a second and
// closes, while the garden and Ready bubbles merely allow a click to close them. Both ways end in
// WaitFinish, which shrinks the bubble, deactivates it and runs callBack_finish. Each new show
// begins with StopShowing, so leftovers of the previous one cannot interfere.
template <class T>
void BubbleFields(engine::ComponentTypes::Fields<T>& t) {
    t.template Reference<engine::Transform>("tf_ren", [](T& c, engine::Transform* v) { c.tf_ren = v; });
    t.template Reference<engine::RectTransform>("tf_pao", [](T& c, engine::RectTransform* v) { c.tf_pao = v; });
    t.template Reference<engine::Text>("talkText", [](T& c, engine::Text* v) { c.talkText = v; });
    t.template Field<engine::Vector3>("init_ren_pos", [](T& c, engine::Vector3 v) { c.init_ren_pos = v; });
}
// A canClose value from the template lasts only until the first enable, which sets it to false.
template <class T>
void ClickFields(engine::ComponentTypes::Fields<T>& t) {
    BubbleFields(t);
    t.template Reference<engine::Button>("clickButton", [](T& c, engine::Button* v) { c.clickButton = v; });
    t.template Field<bool>("canClose", [](T& c, bool v) { c.canClose = v; });
}

[[maybe_unused]] const bool kTalk = engine::ComponentTypes::Define<GUID_Talk>("GUID_Talk", [](auto& t) { BubbleFields(t); });
[[maybe_unused]] const bool kGarden =
    engine::ComponentTypes::Define<GUID_Garden_Talk>("GUID_Garden_Talk", [](auto& t) { ClickFields(t); });
[[maybe_unused]] const bool kReady = engine::ComponentTypes::Define<GUID_Ready_Talk>("GUID_Ready_Talk", [](auto& t) {
    ClickFields(t);
    t.template Reference<RectGuidanceController>("controller", &GUID_Ready_Talk::controller);
});

}  // namespace

// ---- shared steps ------------------------------------------------------------------------------------

engine::Transform* GuideTalkBubble::root() const {
    // The parent of tf_pao is what gets scaled, moved and faded, so its other children follow
    // along. Without tf_pao or a parent, the bubble's own transform serves instead.
    engine::RectTransform* pao = tf_pao.get();
    return pao && pao->parent() ? pao->parent() : transform();
}

// Null when the root has no CanvasGroup; callers then skip the fade.
engine::CanvasGroup* GuideTalkBubble::rootGroup() const { return root()->gameObject()->GetComponent<engine::CanvasGroup>(); }

void GuideTalkBubble::StopShowing() {
    if (gameObject()->activeInHierarchy()) StopAllRoutines();
    // Tweens are killed by target, so this list must name each object that Show, ShowPlayBtnText
    // or WaitFinish animates. One left out could let an old typing or shrink tween complete during
    // the new show and close it early.
    for (const engine::Object* target :
         {static_cast<const engine::Object*>(tf_ren.get()), static_cast<const engine::Object*>(tf_pao.get()),
          static_cast<const engine::Object*>(root()), static_cast<const engine::Object*>(rootGroup()),
          static_cast<const engine::Object*>(talkText.get()),
          static_cast<const engine::Object*>(tf_pao ? tf_pao->gameObject()->GetComponent<engine::Image>() : nullptr)}) {
        if (target) engine::Tweens::Kill(target);
    }
}

void GuideTalkBubble::Show(const std::string& info, std::function<void()> call_finish, float typingTime,
                           const engine::Vector3* restPos, const engine::Vector3* talkPos) {
    StopShowing();
    const Look l = look();
    // WaitFinish leaves the root at alpha 0 and half scale, so both are restored before the bubble
    // is shown again.
    if (engine::CanvasGroup* group = rootGroup()) group->SetAlpha(1);
    root()->SetLocalScale(engine::Vector3::one());
    if (tf_pao) tf_pao->SetSizeDelta(l.startSize);
    if (talkText) talkText->SetText("");
    callBack_finish = std::move(call_finish);
    // Activation comes before the positions below because OnEnable can change them: the hall
    // bubble recentres its root, and the garden bubble may create its character, which sets tf_ren
    // and init_ren_pos.
    gameObject()->SetActive(true);
    if (restPos) init_ren_pos = *restPos;
    if (engine::Transform* ren = tf_ren.get()) {
        // Starts enterDx away from the resting place. In the hall, rest x -847 and enterDx -200
        // give a start at -1047 and a walk right to -847; the Ready bubble's +200 brings the
        // character in from the right.
        ren->SetLocalPosition(init_ren_pos + engine::Vector3(l.enterDx, 0, 0));
        engine::Tweens::LocalMove(ren, init_ren_pos, 1.5f);
    }
    if (talkPos) root()->SetLocalPosition(*talkPos);
    if (tf_pao) engine::Tweens::Size(tf_pao.get(), l.endSize, 1.8f);
    if (talkText) {
        engine::Tweens::Type(talkText.get(), info, typingTime).OnComplete(engine::WhileAlive(this, [this] { OnTyped(); }));
    } else {
        // Without a text component there is no typing to wait for, so the bubble moves on at once
        // and can still close.
        OnTyped();
    }
    if (auto* image = tf_pao ? tf_pao->gameObject()->GetComponent<engine::Image>() : nullptr) {
        image->SetColor({1, 1, 1, 0});
        engine::Tweens::Fade(image, 1, 0.5f);
    }
}

void GuideTalkBubble::WaitFinish() {
    const Look l = look();
    if (engine::Transform* ren = tf_ren.get()) engine::Tweens::LocalMove(ren, init_ren_pos + engine::Vector3(l.leaveDx, 0, 0), 0.5f);
    // The end of the shrink closes the bubble, as it runs for 0.5 s like the walk-out, while the
    // fade below takes only 0.25 s.
    engine::Tweens::Scale(root(), 0.5f, 0.5f).OnComplete(engine::WhileAlive(this, [this] {
        gameObject()->SetActive(false);
        if (callBack_finish) callBack_finish();
    }));
    if (engine::CanvasGroup* group = rootGroup()) engine::Tweens::Fade(group, 0, 0.25f);
}

// May be called repeatedly: an existing character or a missing parent makes it return. After a
// failed load tf_ren stays unset, so the next call tries again.
void GuideTalkBubble::CreateCharacter(engine::Transform* parent, engine::Vector3 localPos, float yRotation) {
    if (tf_ren || !parent) return;
    auto view = BundleAssets::Load<engine::ViewTemplate>(kActorBundle, kActorAsset);
    if (!view) return;  // the loader logged why; the bubble goes on without its character
    engine::GameObject* copy = view->Instantiate(parent);
    if (!copy) return;
    copy->transform()->SetLocalPosition(localPos);
    copy->transform()->SetLocalEulerAngles({0, yRotation, 0});
    tf_ren = copy->transform();
    // Later shows walk the character back to this place, so it replaces any init_ren_pos from the
    // template.
    init_ren_pos = copy->transform()->localPosition();
}

void GuideTalkBubble::RemapReferences(const engine::CloneMap& map) {
    tf_ren = map.Map(tf_ren);
    tf_pao = map.Map(tf_pao);
    talkText = map.Map(talkText);
}

// ---- hall bubble ---------------------------------------------------------------------------------------

void GUID_Talk::OnEnable() {
    if (!enabledOnce_) CreateRenWu();
    enabledOnce_ = true;
    // Each enable returns to the normal mode: self-closing, centred and catching clicks, undoing
    // what ShowPlayBtnText changed.
    playBtnText_ = false;
    root()->SetLocalPosition(engine::Vector3::zero());
    if (auto* image = GetComponent<engine::Image>()) image->raycastTarget = true;
    if (engine::GameObject* renwu = gameObject()->FindChild("renwu"); renwu && renwu->activeSelf()) renwu->SetActive(false);
}

void GUID_Talk::CreateRenWu() { CreateCharacter(transform(), {-847, -472, 0}, 180); }

void GUID_Talk::ShowText(const std::string& info, std::function<void()> call_finish) {
    CreateRenWu();
    Show(info, std::move(call_finish), 2.0f, nullptr, nullptr);
}

// With 2 s of typing, this 1 s wait and the 0.5 s shrink, a ShowText callback comes about 3.5 s
// after the show.
void GUID_Talk::OnTyped() {
    if (playBtnText_) return;
    StartRoutine(GlobalHelp::WaitSeconds(1.0f, engine::WhileAlive(this, [this] { WaitFinish(); })));
}

void GUID_Talk::ShowPlayBtnText(const std::string& info, engine::GameObject* /*targetObj*/, engine::Vector2 /*offset*/,
                                std::function<void()> call_finish) {
    StopShowing();
    gameObject()->SetActive(true);
    // Set after the activation above, since OnEnable clears the flag, recentres the root and turns
    // the raycast target back on.
    playBtnText_ = true;
    if (auto* image = GetComponent<engine::Image>()) image->raycastTarget = false;
    root()->SetLocalPosition({0, 200, 0});
    if (engine::GameObject* renwu = gameObject()->FindChild("renwu")) {
        renwu->SetActive(true);
        const float y = tf_pao ? tf_pao->TransformPoint(tf_pao->localPosition()).y : renwu->transform()->position().y;
        renwu->transform()->SetPosition({renwu->transform()->position().x, y, 0});
    }
    if (engine::CanvasGroup* group = rootGroup()) group->SetAlpha(1);
    root()->SetLocalScale(engine::Vector3::one());
    if (tf_pao) tf_pao->SetSizeDelta({420, 270});
    if (talkText) talkText->SetText("");
    callBack_finish = std::move(call_finish);
    if (tf_pao) engine::Tweens::Size(tf_pao.get(), {1400, 270}, 1.8f);
    // No completion handler, so typing does not lead to a close here. The stored callback runs
    // only if WaitFinish is called.
    if (talkText) engine::Tweens::Type(talkText.get(), info, 2.0f);
    if (auto* image = tf_pao ? tf_pao->gameObject()->GetComponent<engine::Image>() : nullptr) {
        image->SetColor({1, 1, 1, 0});
        engine::Tweens::Fade(image, 1, 0.5f);
    }
}

// ---- click-to-close bubbles ----------------------------------------------------------------------------

void GuideClickBubble::OnEnable() {
    // Later enables stop here, so the button keeps one listener and a click is handled once.
    if (listening_) return;
    listening_ = true;
    canClose = false;
    if (clickButton) clickButton->onClick.AddListener(engine::WhileAlive(this, [this] { OnClick(); }));
    OnFirstEnable();
}

void GuideClickBubble::OnClick() {
    if (!canClose) return;
    // Cleared before the wait, so a second click within the 0.3 s cannot start another close.
    canClose = false;
    StartRoutine(GlobalHelp::WaitSeconds(0.3f, engine::WhileAlive(this, [this] { WaitFinish(); })));
}

// Closes at once without running callBack_finish. StopShowing goes first because it stops the
// routines only while the object is active.
void GuideClickBubble::Hide() {
    StopShowing();
    canClose = false;
    gameObject()->SetActive(false);
}

void GuideClickBubble::RemapReferences(const engine::CloneMap& map) {
    GuideTalkBubble::RemapReferences(map);
    clickButton = map.Map(clickButton);
}

void GUID_Garden_Talk::CreateRenWu() {
    engine::GameObject* layer = gameObject()->FindChild("RenwuLayer");
    // Without a "RenwuLayer" child the parent is null and no character is created.
    CreateCharacter(layer ? layer->transform() : nullptr, {650, -100, 0}, 0);
}

void GUID_Garden_Talk::ShowGardenText(const std::string& info, std::function<void()> call_finish) {
    // Must precede Show, which calls OnTyped directly when there is no text component; clearing it
    // afterwards would leave the bubble deaf to clicks.
    canClose = false;
    Show(info, std::move(call_finish), 2.0f, nullptr, nullptr);
}

// textShowTime has no effect, as this bubble stays until it is clicked. The two positions are
// local: the character's resting place, and the place of the bubble's root.
void GUID_Ready_Talk::ShowText(const std::string& info, std::function<void()> call_finish, float textAniTime,
                               float /*textShowTime*/, engine::Vector3 init_ren_pos_put,
                               engine::Vector3 init_talk_pos_put) {
    canClose = false;
    Show(info, std::move(call_finish), textAniTime, &init_ren_pos_put, &init_talk_pos_put);
}

// Only aims the mask and activates the object; text and tweens are not restarted.
void GUID_Ready_Talk::ShowRect(engine::Image* img, engine::Vector2 rect_offset) {
    if (controller) controller->SetInfo(img, rect_offset.x, rect_offset.y);
    gameObject()->SetActive(true);
}

void GUID_Ready_Talk::RemapReferences(const engine::CloneMap& map) {
    // The base versions map the character, bubble, text and button, so this call has to stay.
    GuideClickBubble::RemapReferences(map);
    controller = map.Map(controller);
}

}  // namespace bingo

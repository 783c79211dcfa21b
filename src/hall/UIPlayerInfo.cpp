// The player info popup's opening and closing.
#include "hall/UIPlayerInfo.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

namespace bingo {
namespace {

// Opens and closes the player window. Activation triggers OnEnable, which plays the in-effects; a
// click on the close button plays the out-effect, whose end deactivates the object so that it can
// be opened again. Both directions use the scale that Awake read from the window.
[[maybe_unused]] const bool kType = engine::ComponentTypes::Define<UIPlayerInfo>("UIPlayerInfo", [](auto& t) {
    t.template Reference<engine::Button>("closeBtn", &UIPlayerInfo::closeBtn);
    t.template Reference<engine::Transform>("info", &UIPlayerInfo::info);
    t.template Reference<engine::Image>("bgImg", &UIPlayerInfo::bgImg);
});

}  // namespace

void UIPlayerInfo::RegisterOperations() {
    RegisterOperation("ShowIn", [this] { ShowIn(); });
    RegisterOperation("onClickCloseBtn", [this] { onClickCloseBtn(); });
    RegisterOperation("FinishUIOut", [this] { FinishUIOut(); });
}

void UIPlayerInfo::Awake() {
    // Read before any effect changes the scale; without info it stays at one.
    if (info) initScale = info->localScale();
}

void UIPlayerInfo::OnEnable() {
    // The listener is added on the first enable only; adding it on each would make one click close
    // the window several times.
    if (firstEnable_()) {
        if (closeBtn) closeBtn->onClick.AddListener(engine::WhileAlive(this, [this] { onClickCloseBtn(); }));
    }
    PlayPopupSound(1, "windowUi_in");
    // Undoes the fade to 0 that closing leaves on the background.
    if (bgImg) bgImg->SetColor(GlobalHelp::greyColor);
    utilAni::UIInEffect(info.get(), initScale, nullptr, 1, 0.3f);
    if (closeBtn) StartRoutine(utilAni::ImageInEffect1(closeBtn->transform(), 0.3f, engine::Vector3::one(), 1, 1));
}

void UIPlayerInfo::ShowIn() { gameObject()->SetActive(true); }

void UIPlayerInfo::onClickCloseBtn() {
    PlayPopupSound(1, "close_click");
    if (closeBtn) utilAni::ButtonClickEffect(closeBtn->transform(), closeBtn->transform()->localScale());
    // Deactivation waits for the effect's end, because an inactive object could not show it.
    utilAni::UIOutEffect(info.get(), initScale, engine::WhileAlive(this, [this] { FinishUIOut(); }), 1, 0);
    if (bgImg) engine::Tweens::Fade(bgImg.get(), 0, 0.9f);
    gameObject()->SendMessageUpwards("MainShowIn");
}

void UIPlayerInfo::FinishUIOut() { gameObject()->SetActive(false); }

void UIPlayerInfo::RemapReferences(const engine::CloneMap& map) {
    closeBtn = map.Map(closeBtn);
    info = map.Map(info);
    bgImg = map.Map(bgImg);
}

}  // namespace bingo

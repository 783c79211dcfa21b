// The settings icon and the opening of the settings popup.
#include "hall/ShowSetting.h"

#include "base/Player.h"
#include "content/BundleAssets.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "hall/MidCanvasControl.h"
#include "services/UPTraceApiHelper.h"
#include "startup/Helper.h"
#include "ui/AppAudio.h"

namespace bingo {

// Opens the settings popup in two steps. Start wires the button to BtnClick, which reports the tap
// and queues an action on the mid canvas; ShowSettingView is that action and builds the popup.
// Both steps test for a new player outside the hall, because the queued action may run later than
// the tap.
bool ShowSetting::IsNewPlayerOutsideHall() {
    return Player::level == 1 && Player::exp == 0 && Player::currentScene != PlayerCurrentScene::PlayerAtHallScene;
}

void ShowSetting::Start() {
    auto* button = gameObject()->GetComponent<engine::Button>();
    if (!button) return;
    // The listener holds a Ref and tests it, since the button may fire after this component is
    // gone.
    engine::Ref<ShowSetting> self(this);
    button->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
}

void ShowSetting::BtnClick() {
    // Reported before the new-player test, so taps that open nothing are counted too.
    UPTraceApiHelper::ClickHallIcon("hallSetting");
    if (IsNewPlayerOutsideHall()) return;
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) {
        engine::Log::Error("ShowSetting: 没有 MidCanvasControl");
        return;
    }
    engine::Ref<ShowSetting> self(this);
    mid->AddPush(ABName::None, "", "", -1, nullptr,
                 [self] {
                     if (self) self->ShowSettingView();
                 },
                 false, true, 3, true);
    // An active dim layer means the queue is already showing something; the entry then just waits
    // there.
    if (mid->blackBg && !mid->blackBg->activeSelf()) mid->ShowPush();
}

void ShowSetting::ShowSettingView() {
    if (IsNewPlayerOutsideHall()) return;
    engine::Log::Info("ShowSettingView  Player.roundNumForGame:" + std::to_string(Player::roundNumForGame));
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid || !mid->blackBg) {
        engine::Log::Error("ShowSetting: 没有 MidCanvasControl");
        return;
    }
    auto view = BundleAssets::Load<engine::ViewTemplate>(kBundle, kTemplate);
    if (!view) return;  // logged by the loader
    // The popup is created under the layer before the layer is activated, so the layer does not
    // come up empty; the tween starts last, on a visible popup.
    engine::GameObject* screen = engine::Instantiate(view, mid->blackBg->transform());
    mid->blackBg->SetActive(true);
    Helper::UIOpenTweener(screen);
}

}  // namespace bingo

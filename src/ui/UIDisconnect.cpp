// UIDisconnect: the panel's buttons, the reconnect with its 10 s cool-down, and the quit to the hall.
#include "ui/UIDisconnect.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Selectable.h"
#include "ui/UiHooks.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"
#include "base/AppState.h"
#include "ui/AppAudio.h"

namespace bingo {
namespace {

// Runs the disconnect panel: a reconnect click or message reopens the connections, hides the panel
// and starts a cool-down, and quit loads the hall. Setup wires the buttons and the message handler
// once, and Teardown undoes exactly that. TopUI calls both and feeds CountDown each frame, which
// re-enables the button at the end and may ask TopUI for the panel again.
[[maybe_unused]] const bool kUIDisconnectType =
    engine::ComponentTypes::Define<UIDisconnect>("UIDisconnect", [](auto& t) {
        t.template Reference<engine::GameObject>("quitBtn", &UIDisconnect::quitBtn);
        t.template Reference<engine::GameObject>("recBtn", &UIDisconnect::recBtn);
    });

constexpr std::uintptr_t kReconnectKey = 1027;

PackageEventHandler ReconnectHandler(UIDisconnect* panel) {
    engine::Ref<UIDisconnect> weak = panel;
    // Setup and Teardown each build a new handler, and the two closures cannot be compared, so the
    // panel and the key identify the registration.
    return PackageEventHandler::Keyed(panel, kReconnectKey, [weak](const PackagePtr& pack) {
        if (auto* p = weak.get()) p->ReconnectBtnClickMsg(pack);
    });
}

void PlayClick() {
    if (auto* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
}

engine::Button* ButtonOf(const engine::Ref<engine::GameObject>& go) {
    auto* obj = go.get();
    return obj ? obj->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

// The wiring state is not copied, so a clone runs its own Setup on its own buttons.
UIDisconnect::UIDisconnect(const UIDisconnect& other)
    : engine::Cloneable<UIDisconnect>(other), quitBtn(other.quitBtn), recBtn(other.recBtn) {}

void UIDisconnect::RemapReferences(const engine::CloneMap& map) {
    quitBtn = map.Map(quitBtn);
    recBtn = map.Map(recBtn);
}

engine::Button* UIDisconnect::ReconnectButton() const { return ButtonOf(recBtn); }

void UIDisconnect::Setup() {
    if (setUp_) return;
    setUp_ = true;
    engine::Ref<UIDisconnect> self = this;
    if (auto* quit = ButtonOf(quitBtn)) {
        // Remembers the very button that was wired, so Teardown removes the listener from it even
        // if quitBtn has changed since.
        quitListenerOn_ = quit;
        quitListener_ = quit->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnQuit();
        });
    }
    if (auto* rec = ReconnectButton()) {
        recListenerOn_ = rec;
        recListener_ = rec->onClick.AddListener([self] {
            PlayClick();
            if (auto* p = self.get()) p->OnReconnect();
        });
    }
    NetEventHandler::AddNetEvent(PackCommand::CC_ReconnectBtnClick, ReconnectHandler(this));
}

void UIDisconnect::Teardown() {
    // Both the overlay and OnDestroy may call this; the second call finds nothing to do.
    if (!setUp_) return;
    setUp_ = false;
    if (auto* quit = quitListenerOn_.get()) quit->onClick.RemoveListener(quitListener_);
    if (auto* rec = recListenerOn_.get()) rec->onClick.RemoveListener(recListener_);
    quitListenerOn_ = nullptr;
    recListenerOn_ = nullptr;
    NetEventHandler::RomoveNetEvent(PackCommand::CC_ReconnectBtnClick, ReconnectHandler(this));
}

void UIDisconnect::OnDestroy() { Teardown(); }

void UIDisconnect::ReconnectBtnClickMsg(const PackagePtr&) { OnReconnect(); }

void UIDisconnect::OnReconnect() {
    if (begainRecon) return;
    begainRecon = true;
    countDownTime = kCoolDownSeconds;
    // The disabled button also tells TopUI::NetWatch to leave the panel hidden.
    if (auto* rec = ReconnectButton()) rec->SetEnabled(false);
    if (NetLobby::hallNetHasOpen) {
        if (auto* hall = NetLobby::Instance.get()) hall->ReConnect();
        else engine::Log::Warning("UIDisconnect: 没有大厅连接, 不重连");
    }
    if (NetSocialContact::SocialContactNetHasOpen) {
        if (auto* social = NetSocialContact::Instance.get()) social->ReConnect();
        else engine::Log::Warning("UIDisconnect: 没有社交连接, 不重连");
    }
    gameObject()->SetActive(false);
    engine::Log::Info("myDebugSign 107行 ShowProgressUI");
}

// Frames of 0.5 s use up the 10 s in 20 calls. The code after the countdown runs once, because
// begainRecon is already false in the next frame.
void UIDisconnect::CountDown(float deltaTime) {
    if (!begainRecon) return;
    countDownTime -= deltaTime;
    if (countDownTime <= 0) {
        countDownTime = 0;
        begainRecon = false;
    }
    engine::Button* rec = ReconnectButton();
    if (countDownTime > 0) {
        if (rec) rec->SetEnabled(false);
        return;
    }
    if (rec) {
        rec->SetInteractable(true);
        rec->SetEnabled(true);
    }
    if (auto* overlay = NetToSever::Instance.get()) overlay->HiddenProgressUI();
    auto* hall = NetLobby::Instance.get();
    if (hall && hall->bDisconnectionWithLogin) {
        // ShowDisconnect can still refuse, as it does in the game scene while the watch there is
        // off.
        if (auto* top = TopUI::Instance.get()) top->ShowDisconnect();
    }
}

void UIDisconnect::OnQuit() {
    PlayClick();
    // Without the hook only an error is logged, and the panel stays open.
    if (UiHooks::LoadHallScene) UiHooks::LoadHallScene();
    else engine::Log::Error("UIDisconnect: no application object, the hall is not loaded");
    engine::Log::Info("OnQuit");
}

}  // namespace bingo

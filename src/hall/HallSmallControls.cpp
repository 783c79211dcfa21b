// The hall's small controls.
#include "hall/HallSmallControls.h"

#include "base/AppState.h"
#include "base/Player.h"
#include "content/ABManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "hall/MidCanvasControl.h"
#include "net/NetLobby.h"
#include "services/sdk/HelpDeskSdk.h"
#include "ui/AppAudio.h"

#include <algorithm>

namespace bingo {

namespace {
// Hooks the hall's small buttons to their actions and polls the award timer each frame. The Start
// methods subscribe click handlers, most of them holding an engine::Ref that is tested on the
// click, so a click that outlives its component does nothing. The rank button hands its popup to
// MidCanvasControl's queue, and the timer watcher asks NetLobby to lay the left buttons out again
// when the countdown changes state.
void HallClick() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
}
}  // namespace

void HallShowRank::Start() {
    engine::Ref<HallShowRank> self(this);
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([self] {
        if (self) self->ShowRankList();
    });
}

void HallShowRank::ShowRankList() {
    HallClick();
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) return;
    // The entry has neither an action nor a pack, so MidCanvasControl::Show goes on to load the
    // template. Type 3 sorts it behind queued entries of a lower type.
    mid->AddPush(ABName::UIRankList, kRankBundle, "RankUIDisplay", 0, nullptr, nullptr, false, true, 3, true);
    // An active dim layer means a popup is on show, and ShowPush would destroy it. The entry then
    // waits in the queue until that popup is closed.
    if (mid->blackBg && !mid->blackBg->activeSelf()) mid->ShowPush();
}

void HallGamePointClickColorControl::OnPointerDown(engine::PointerEventData&) {
    if (!iconBtn || !iconBtn->targetGraphic) return;
    engine::Tweens::Tint(iconBtn->targetGraphic.get(), {200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1}, 0.1f);
}

void HallGamePointClickColorControl::OnPointerUp(engine::PointerEventData&) {
    if (!iconBtn || !iconBtn->targetGraphic) return;
    // The release goes to plain white, not to a remembered colour, so the icon has to be white at
    // rest.
    engine::Tweens::Tint(iconBtn->targetGraphic.get(), {1, 1, 1, 1}, 0.1f);
}

void HallAwardTimeRefreshControl::Update() {
    const std::int64_t ticks = Player::TargetAwardTime.Ticks - engine::WallClock::Now().Ticks;
    constexpr std::int64_t kSecond = engine::DateTime::TicksPerSecond;
    // Any nonzero part means time is left: 65 s gives 5 seconds and 1 minute, so true. A target
    // already passed gives parts of zero or less, because the division truncates towards zero, so
    // false.
    const bool running = ticks / kSecond % 60 > 0 || ticks / (60 * kSecond) % 60 > 0 || ticks / (3600 * kSecond) % 24 > 0;
    if (running == isShowTimeTextAndHiddenFirstObj) return;
    // Stored before the layout test, so one change of state leads to at most one request to the
    // lobby.
    isShowTimeTextAndHiddenFirstObj = running;
    // Only the login's timer flag, the list's first entry, says how the buttons were laid out; an empty
    // list never matches, so the buttons are re-laid.
    const auto& entries = AppState::hallEntryIdArr;
    const bool laidOutSo = !entries.empty() && entries.front() == (running ? 1 : 0);
    if (laidOutSo) return;
    if (NetLobby* lobby = NetLobby::Instance.get()) lobby->RefreshHallLeftActiveBtnsSetPos();
}

void TouchBgBtnClick::Start() {
    engine::Ref<TouchBgBtnClick> self(this);
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
}

void TouchBgBtnClick::BtnClick() {
    HallClick();
    if (UIBottomGameList) UIBottomGameList->SetActive(false);
    if (UIBottom) UIBottom->SetActive(true);
}

void ShowKeFuView::Start() {
    if (btn) btn->onClick.AddListener([] { sdk::HelpDesk::Get().Show(); });
}

void HallComingClickControl::Start() {
    engine::Ref<HallComingClickControl> self(this);
    if (RankListBtn) RankListBtn->onClick.AddListener([self] { if (self) self->RankListBtnClick(); });
    if (RightMidBtn) RightMidBtn->onClick.AddListener([self] { if (self) self->RightMidBtnClick(); });
    if (RightBottomBtn) RightBottomBtn->onClick.AddListener([self] { if (self) self->RightBottomBtnClick(); });
}

}  // namespace bingo

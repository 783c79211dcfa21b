// The reward popup: its rows and the collect button.
#include "accounts/UIadvertising2.h"

#include "base/Player.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "hall/MidCanvasControl.h"
#include "net/NetLobby.h"

#include <string>

namespace bingo {
namespace {

// Activates the row and writes "x" + count into its second child's text.
void FillRow(engine::GameObject* grayBg, int index, std::int32_t count) {
    // The child count is checked before GetChild, so a layout with too few rows ends in a logged
    // error and the rest of the popup still works.
    engine::Transform* row = grayBg->transform()->childCount() > index ? grayBg->transform()->GetChild(index) : nullptr;
    if (!row) {
        engine::Log::Error("UIadvertising2: GrayBg has no row " + std::to_string(index));
        return;
    }
    row->gameObject()->SetActive(true);
    engine::Transform* label = row->childCount() > 1 ? row->GetChild(1) : nullptr;
    engine::Text* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (text) text->SetText("x" + std::to_string(count));
    else engine::Log::Error("UIadvertising2: row " + std::to_string(index) + " has no count text");
}

}  // namespace

void UIadvertising2::RemapReferences(const engine::CloneMap& map) {
    // Points a clone at its own row container and button instead of those of the object it was
    // copied from.
    GrayBg = map.Map(GrayBg);
    CollectBtn = map.Map(CollectBtn);
}

void UIadvertising2::OnEnable() {
    // Enabling the popup again must not add a second click listener. The pending counts are
    // therefore read once and have to be set before the first activation.
    if (filled_) return;
    filled_ = true;
    if (engine::GameObject* bg = GrayBg.get()) {
        // A zero count leaves its row as the scene set it, since FillRow only activates rows and
        // never hides them.
        if (Player::get_ticketForRewardVideo > 0) FillRow(bg, 0, Player::get_ticketForRewardVideo);
        if (Player::get_item_numForRewardVideo > 0) FillRow(bg, 1, Player::get_item_numForRewardVideo);
    } else {
        engine::Log::Error("UIadvertising2: no GrayBg");
    }
    if (engine::Button* btn = CollectBtn.get()) {
        engine::Ref<UIadvertising2> self(this);
        listener_ = btn->onClick.AddListener([self] { self.Call([](UIadvertising2& p) { p.CollectBtnClick(); }); });
    }
}

void UIadvertising2::CollectBtnClick() {
    // The popup goes at the end of the frame; a second press before then claims nothing.
    if (collected_) return;
    collected_ = true;
    NetLobby* hall = NetLobby::Instance.get();
    if (hall) hall->SendGetVideoRewardMsg(Player::CurrentUseRewardPlaceId);
    else engine::Log::Warning("UIadvertising2: no hall connection, the reward is not claimed");
    // Zeroed so that a later popup does not show rows for a reward that was already collected.
    Player::get_item_numForRewardVideo = 0;
    Player::get_ticketForRewardVideo = 0;
    // Destruction waits for the end of the frame, so the remaining steps still run on a live
    // object.
    engine::Destroy(gameObject());
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->CloseAndShowNext();
    // Comes last, so the refresh runs with the pending counts already cleared.
    if (hall) hall->RefreshClientUserInfoUI();
}

}  // namespace bingo

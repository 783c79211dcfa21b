// Card-count choice and the round banners.
#include "room/CardChoose_2020.h"

#include "base/Player.h"
#include "config/csvquorvale_language_base.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "hall/GuideCanvasControl.h"
#include "net/NetEventHandler.h"
#include "room/RoomMessages.h"
#include "startup/GameManager.h"

namespace bingo {

namespace {
void Sound(void (AppAudio::*play)(int, const std::string&, bool, float), const std::string& name) {
    if (AppAudio* audio = AppAudio::Get()) (audio->*play)(1, name, false, 100);
}
}  // namespace

// Registers the answer handler first, then wires the four buttons and replays the stored choice
// through Click, so highlight, cardNum and the posted message match Player::userChooseCardNum from
// the start.
void CardChoose_2020::Awake() {
    if (ClickMask) ClickMask->SetActive(false);
    NetEventHandler::AddNetEvent(PackCommand::SC_UserChooseCard_Ret,
                                 PackageEventHandler::Bind(this, &CardChoose_2020::IsAllowChoose));
    registered_ = true;
    // Index i holds the button for i + 1 cards; the listeners below and the lookup by chosen - 1
    // both rely on this order.
    btnArr = {btn1, btn2, btn3, btn4};
    for (int i = 0; i < 4; ++i) {
        engine::Button* b = btnArr[i].get();
        if (!b) {
            engine::Log::Error("CardChoose_2020: 没有按钮 btn" + std::to_string(i + 1));
            continue;
        }
        // The listener captures references, not the raw pointer b, and tests both when the press
        // arrives, because the press comes long after this loop has ended.
        engine::Ref<CardChoose_2020> self(this);
        engine::Ref<engine::Button> button(b);
        b->onClick.AddListener([self, button, i] {
            if (self && button) self->BtnClick(button.get(), i + 1);
        });
    }
    // childCount() > 3 has to hold before GetChild(3), the fourth child. If a step of the lookup
    // finds nothing, hardLevelBtn_4 ends up null and Awake goes on.
    engine::GameObject* four = nullptr;
    if (engine::GameObject* part = gameObject()->FindChild("Left/FourPart"); part && part->childCount() > 3)
        four = part->GetChild(3);
    engine::GameObject* hard = four ? four->FindChild("Content/Button") : nullptr;
    hardLevelBtn_4 = hard ? hard->GetComponent<engine::Button>() : nullptr;
    Player::isShowEventGameGuide_CardChoose = false;
    // No choice yet (0) counts as 4 cards, and Click then stores 4. A stored 2 picks btnArr[1],
    // which is btn2. A value outside 0 to 4 clicks nothing. Passing false keeps this replay
    // silent.
    const std::int32_t chosen = Player::userChooseCardNum;
    if (chosen == 0 || chosen == 4) Click(btn4.get(), 4, false);
    else if (chosen >= 1 && chosen <= 3) Click(btnArr[chosen - 1].get(), chosen, false);
}

void CardChoose_2020::OnDestroy() {
    if (!registered_) return;
    // Bind gets the same object and method as in Awake, so that it names the handler registered
    // there.
    NetEventHandler::RomoveNetEvent(PackCommand::SC_UserChooseCard_Ret,
                                    PackageEventHandler::Bind(this, &CardChoose_2020::IsAllowChoose));
    registered_ = false;
}

void CardChoose_2020::BtnClick(engine::Button* btn, std::int32_t count) {
    RoomMessages::Push(PackCommand::CC_SomeViewPushOutToShow, "CardChoose_2020");
    Sound(&AppAudio::PlayNewAudio, "littleButton_click");
    Click(btn, count, true);
    if (GuideCanvasControl* guide = GuideCanvasControl::Instance.get()) {
        if (engine::GameObject* bg = guide->GetBlackBg()) bg->SetActive(false);
    }
}

// The count is stored before the lock test, so a late press still reaches
// Player::userChooseCardNum while cardNum, the marks and the message stay as they were.
void CardChoose_2020::Click(engine::Button* btn, std::int32_t count, bool withSound) {
    Player::userChooseCardNum = count;
    if (withSound) Sound(&AppAudio::PlayNewAudio, "SoftButton_click");
    if (Player::hasSelectCard) return;
    for (const auto& b : btnArr) {
        if (!b) continue;
        if (engine::GameObject* mark = b->gameObject()->FindChild("SelectImage")) mark->SetActive(b.get() == btn);
        // cardNum follows the button, not the count: if btn is null or not in btnArr, the existing
        // marks go off and cardNum keeps its old value.
        if (b.get() == btn) cardNum = count;
    }
    RoomMessages::Push(PackCommand::CC_ReadySceneChangeCardNum, "CardChoose_2020");
}

// --- Banners.

void CommonWayWinAni::Awake() {
    if (!winWayImage) {
        engine::Log::Error("CommonWayWinAni: 没有 winWayImage");
        return;
    }
    if (engine::GameObject* label = winWayImage->gameObject()->FindChild("AutoFontText"))
        if (auto* text = label->GetComponent<engine::Text>()) text->SetText(csvquorvale_language_base::GetTextWithTextId(4010));
    auto* group = winWayImage->gameObject()->GetComponent<engine::CanvasGroup>();
    if (!group) group = winWayImage->gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Ref<engine::GameObject> bg = blackBgObj;
    // The banner takes 1.9 s: 0.3 s to fade in, 1.0 s shown, 0.6 s to fade out. The background
    // image is switched off at the end of the last fade, so bg is tested again there.
    auto seq = engine::Tweens::CreateSequence();
    seq.Append(engine::Tweens::Fade(group, 1, 0.3f)).AppendInterval(1.0f);
    seq.Append(engine::Tweens::Fade(group, 0, 0.6f).OnComplete([bg] {
        if (bg)
            if (auto* image = bg->GetComponent<engine::Image>()) image->SetEnabled(false);
    }));
    seq.SetTarget(gameObject());
}

void CommonWayWinAni::ReadyGo(int textId, const char* voice, float seconds) {
    if (!readyGoObj) {
        engine::Log::Error("CommonWayWinAni: 没有 readyGoObj");
        return;
    }
    if (auto* text = readyGoObj->GetComponent<engine::Text>())
        text->SetText(csvquorvale_language_base::GetTextWithTextId(textId));
    if (AppAudio* audio = AppAudio::Get()) audio->PlayAudio(2, voice, false);
    auto* group = readyGoObj->GetComponent<engine::CanvasGroup>();
    if (!group) group = readyGoObj->AddComponent<engine::CanvasGroup>();
    // Scale and alpha are reset because the previous call leaves the label three times as large
    // and fully transparent; without this the go call after the ready call would not be seen.
    readyGoObj->transform()->SetLocalScale(engine::Vector3::one());
    group->SetAlpha(1);
    readyGoObj->SetActive(true);
    // Both tweens are started together and share one duration, so the label grows to scale 3 while
    // it fades out.
    engine::Tweens::Scale(readyGoObj->transform(), 3.0f, seconds);
    engine::Tweens::Fade(group, 0, seconds);
}

void CommonWayWinAni::ShowReadyAnimation() { ReadyGo(4011, "Ready_vioce", 2.0f); }

void CommonWayWinAni::ShowGoAnimation() {
    ReadyGo(4012, "Go_vioce", 1.0f);
    StartRoutine(BlockTouchesOff());
}

// Clears raycastTarget twice, before and after a 0.1 s wait, so a value set again in between is
// cleared too. The object is looked up afresh on each pass because it may be gone after the wait.
// The image itself stays enabled.
engine::Routine CommonWayWinAni::BlockTouchesOff() {
    for (int pass = 0; pass < 2; ++pass) {
        if (blackBgObj)
            if (auto* image = blackBgObj->GetComponent<engine::Image>()) image->raycastTarget = false;
        if (pass == 0) co_await engine::Seconds(0.1f);
    }
}

}  // namespace bingo

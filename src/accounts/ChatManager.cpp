// ChatManager: the single panel, the club tab's visibility, the input cap and the 5016 hand-back.
#include "accounts/ChatManager.h"

#include "base/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Utf16Text.h"
#include "net/AppServices.h"
#include "net/Package.h"
#include "net/RabbitMQClient.h"
#include "ui/EmojiText.h"

namespace bingo {

// Keeps one live panel across scene loads through the static instance: a later copy destroys
// itself in Awake and leaves instance alone. Start reads the player's club and hooks the input
// field's change event, so typed text comes back through inputFieldStringChanged. Outgoing text
// takes a separate path: SendOtherMsg packs it and pushes it on the local hall queue.
void ChatManager::Awake() {
    if (instance) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void ChatManager::Start() {
    if (Player::ClubId <= 0) {
        if (clubBtn) clubBtn->gameObject()->SetActive(false);
    } else {
        currentClubId = Player::ClubId;
        if (clubBtn) clubBtn->gameObject()->SetActive(true);
    }
    if (scrollView) {
        // If the transform is not a RectTransform, the cast gives null and scrollViewHeight stays
        // 0.
        if (auto* rect = dynamic_cast<engine::RectTransform*>(scrollView->transform())) scrollViewHeight = rect->rect().height;
    }
    if (inputField) {
        engine::Ref<ChatManager> self(this);
        inputField->onValueChanged.AddListener([self](const std::string& text) {
            if (self) self->inputFieldStringChanged(text);
        });
    }
}

void ChatManager::inputFieldStringChanged(const std::string& content) {
    if (engine::Utf16Length(content) <= kMaxInputUnits) return;
    // With 255 letters and then one surrogate pair the length is 257 and the cut leaves 255.
    // Should SetText raise onValueChanged again, that call returns at the length test, so the
    // handling ends there.
    if (inputField) inputField->SetText(engine::Utf16Cut(content, kMaxInputUnits));
}

void ChatManager::SendOtherMsg(const std::string& content, ChatType chatType) {
    auto pack = std::make_shared<Package>(PackCommand::CC_ChatSendOtherMsg);
    pack->Write(static_cast<std::int32_t>(chatType == ChatType::Global ? 0 : 1));
    pack->Write(content);
    AppServices::PushLocalOnHall(pack);
}

engine::Routine ChatManager::ToDown() {
    co_await engine::Seconds(0.05f);
    if (scrollView) scrollView->SetVerticalNormalizedPosition(0.0f);
}

void ChatManager::RemapReferences(const engine::CloneMap& map) {
    rabbitMQClient = map.Map(rabbitMQClient);
    scrollView = map.Map(scrollView);
    messageText_Global = map.Map(messageText_Global);
    sendMsgBtn = map.Map(sendMsgBtn);
    globalBtn = map.Map(globalBtn);
    clubBtn = map.Map(clubBtn);
    hideShowBtn = map.Map(hideShowBtn);
    inputField = map.Map(inputField);
    // The loop variable is a reference, so each row is replaced in place. A new Ref field needs
    // its own remapping here, or a clone keeps the original's reference.
    for (auto& item : textItemArr) item = map.Map(item);
}

}  // namespace bingo

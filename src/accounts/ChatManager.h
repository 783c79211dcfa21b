// The chat panel's compiled part: ChatManager guards the one panel, shows the club tab only to club
// members, caps the input at 256 UTF-16 units and hands a message the scripts pass it back to them as local
// message 5016 with its kind of chat. ChatItemInfo is the data holder on each message row. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "net/BrokerClientCommon.h"  // ChatType

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class InputField;
class ScrollRect;
}  // namespace engine

namespace bingo {

class EmojiText;
class RabbitMQClient;

class ChatManager : public engine::Cloneable<ChatManager> {
public:
    static constexpr std::size_t kMaxInputUnits = 256;

    static inline engine::Ref<ChatManager> instance;
    engine::Ref<RabbitMQClient> rabbitMQClient;
    engine::Ref<engine::ScrollRect> scrollView;
    engine::Ref<EmojiText> messageText_Global;
    engine::Ref<engine::Button> sendMsgBtn;
    engine::Ref<engine::Button> globalBtn;
    engine::Ref<engine::Button> clubBtn;
    engine::Ref<engine::Button> hideShowBtn;
    engine::Ref<engine::InputField> inputField;
    ChatType currentChatType = ChatType::Global;
    std::vector<engine::Ref<engine::GameObject>> textItemArr;
    bool isShow = false;
    float textWid = 0;
    float scrollViewHeight = 0;
    std::string _parseTextBuilder;
    float heightMargin = -30;
    std::int32_t currentClubId = 0;
    bool hasAddEachItemMarginToRefresh = false;

    ChatManager() = default;
    ChatManager(const ChatManager&) = default;

    // Queues 5016 CC_ChatSendOtherMsg {int 0 for Global else 1, string content} on the hall connection.
    void SendOtherMsg(const std::string& content, ChatType chatType);
    // Past 256 UTF-16 units the input is cut back to its first 256 (255 when a pair would be split).
    void inputFieldStringChanged(const std::string& content);

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics() { instance = nullptr; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine ToDown();
};
ENGINE_RESET_HOOK(ChatManager);

class ChatItemInfo : public engine::Cloneable<ChatItemInfo> {
public:
    std::string dataStr;
    std::string playerIdStr;
    std::string nameStr;
    std::string timeStr;
    std::string contentStr;
};

}  // namespace bingo

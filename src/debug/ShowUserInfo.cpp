// The smallest test components.
#include "debug/ShowUserInfo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bingo {

// Holds test handlers that decode a login message into the log, and a button that is switched off
// and on again when the pointer leaves.
void ShowUserInfo::RemapReferences(const engine::CloneMap& map) {
    nameText = map.Map(nameText);
    coinText1 = map.Map(coinText1);
    coinText2 = map.Map(coinText2);
    coinText3 = map.Map(coinText3);
}

void ShowUserInfo::Command_Login(const PackagePtr& pack) {
    engine::Log::Info("收到消息：Command_Login");
    if (!pack) return;
    // The 8 bytes are the integer, the short and the string's length field.
    if (pack->Remaining() < 4 + 2 + 2) {
        engine::Log::Warning("ShowUserInfo: Command_Login 消息长度不足");
        return;
    }
    const std::int32_t value = pack->ReadInt();
    pack->ReadShort();
    const int n = pack->ReadUShort();
    if (n > pack->Remaining()) {
        engine::Log::Warning("ShowUserInfo: Command_Login 消息长度不足");
        return;
    }
    // The length was read only to compare it with the bytes left; stepping back its 2 bytes lets
    // ReadString start at the length again.
    pack->m_iPosition -= 2;
    const std::string text = pack->ReadString();
    engine::Log::Info(std::to_string(value) + " " + text);
}

void ShowUserInfo::Command_Login2(const PackagePtr&) { engine::Log::Info("收到消息：Command_Login2"); }

void TestBtn::Start() { button = gameObject()->GetComponent<engine::Button>(); }

void TestBtn::OnPointerExit(engine::PointerEventData&) {
    if (auto* b = button.get()) {
        b->SetInteractable(false);
        b->SetInteractable(true);
    }
}

}  // namespace bingo

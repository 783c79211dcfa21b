// The chat panel's compiled part: the input cap in UTF-16 units (typed and pasted), the 5016 hand-back with
// its chat kind, the club tab's visibility and the single panel.
#include "accounts/Accounts.h"
#include "accounts/ChatManager.h"
#include "base/Player.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/accounts/AvatarFixture.h"

#include <gtest/gtest.h>

namespace {

using bingo::ChatManager;
using bingo::ChatType;
using bingo::PackCommand;

// Builds a small chat panel by hand and drives it through the engine: typed text goes in through
// the input system, pasted text through SetText, and sent messages come back as local packages
// that the base fixture collects.
class ChatManagerTest : public avatartest::AvatarFixture {
protected:
    // The panel's manager; reads null once a second copy has destroyed itself.
    engine::Ref<ChatManager> CreatePanel() {
        auto* panel = engine::GameObject::CreateWith<engine::RectTransform>("ChatPanel");
        auto* input = engine::GameObject::CreateWith<engine::RectTransform>("InputField", panel->transform());
        input->AddComponent<engine::Image>();
        auto* club = engine::GameObject::CreateWith<engine::RectTransform>("ClubBtn", panel->transform());
        club->AddComponent<engine::Image>();
        auto* chat = panel->AddComponent<ChatManager>();
        // The references are assigned after the component is added but before the first frame,
        // because Start runs in that frame and needs them.
        chat->inputField = input->AddComponent<engine::InputField>();
        chat->clubBtn = club->AddComponent<engine::Button>();
        engine::Ref<ChatManager> handle(chat);
        Step();  // Start
        return handle;
    }
    std::string Typed(const engine::Ref<ChatManager>& chat, const std::string& text) {
        // Typed text reaches only the active field, and the frame that follows delivers it. This
        // route differs from SetText, so the cap is tested on both.
        chat->inputField->ActivateInputField();
        engine::Input::TypeText(text);
        Step();
        return chat->inputField->text();
    }
};

TEST_F(ChatManagerTest, TheInputIsCutAt256UnitsWithoutSplittingAPair) {
    engine::Input::Install();
    auto chat = CreatePanel();
    // One character of four UTF-8 bytes that takes two UTF-16 units, a surrogate pair. A limit
    // counted in bytes or in whole characters would cut the cases below elsewhere.
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_EQ(Typed(chat, std::string(300, 'a')), std::string(256, 'a'));

    struct Case {
        const char* what;
        std::string pasted, kept;
    };
    // With 255 letters before it the emoji would fill units 256 and 257, so it is dropped whole
    // and 255 units remain. With 254 letters it ends exactly on 256 and stays; only the letter
    // after it goes.
    const Case cases[] = {
        {"300 ASCII", std::string(300, 'b'), std::string(256, 'b')},
        {"an emoji across unit 256", std::string(255, 'c') + emoji + "d", std::string(255, 'c')},
        {"an emoji ending at unit 256", std::string(254, 'e') + emoji + "f", std::string(254, 'e') + emoji},
        {"exactly 256", std::string(256, 'g'), std::string(256, 'g')},
        {"short", "hi " + emoji, "hi " + emoji},
    };
    for (const Case& c : cases) {
        chat->inputField->SetText(c.pasted);
        EXPECT_EQ(chat->inputField->text(), c.kept) << c.what;
    }
}

TEST_F(ChatManagerTest, SendOtherMsgHandsTheTextBackAs5016WithItsChatKind) {
    auto chat = CreatePanel();
    chat->SendOtherMsg("hello", ChatType::Global);
    chat->SendOtherMsg("club news", ChatType::NpcClub);
    chat->SendOtherMsg("", ChatType::Family);
    Step(3);
    std::vector<std::pair<std::int32_t, std::string>> seen;
    for (const auto& p : local) {
        if (p->msgid != PackCommand::CC_ChatSendOtherMsg) continue;
        // Reading starts again at the beginning of the package. The kind must be read before the
        // text, since the fields follow each other in that order.
        p->ResetLocalMessage();
        const std::int32_t kind = p->ReadInt();
        seen.emplace_back(kind, p->ReadString());
    }
    // Global is handed back as 0, while NpcClub and Family both become 1. An empty text is passed
    // on as well and not filtered here.
    const std::vector<std::pair<std::int32_t, std::string>> expected = {{0, "hello"}, {1, "club news"}, {1, ""}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ChatManagerTest, OnlyClubMembersSeeTheClubTabAndASecondPanelDestroysItself) {
    // The club id is set before the panel is created, since the tab's visibility is checked right
    // after its first frame.
    bingo::Player::ClubId = 0;
    auto first = CreatePanel();
    EXPECT_FALSE(first->clubBtn->gameObject()->activeSelf());
    EXPECT_EQ(first->currentClubId, 0);
    EXPECT_EQ(ChatManager::instance.get(), first.get());
    // The panel moves to the scene that survives scene changes, which is why a second copy can
    // meet the first.
    EXPECT_EQ(first->gameObject()->sceneName(), "DontDestroyOnLoad");

    bingo::Player::ClubId = 31;
    engine::Ref<ChatManager> second = CreatePanel();
    Step();
    EXPECT_FALSE(second);  // destroyed its own object
    EXPECT_EQ(ChatManager::instance.get(), first.get());

    // Destroyed immediately, so that the next panel finds no living instance and does not remove
    // itself as a duplicate.
    engine::DestroyImmediate(first->gameObject());
    auto member = CreatePanel();
    EXPECT_TRUE(member->clubBtn->gameObject()->activeSelf());
    EXPECT_EQ(member->currentClubId, 31);
}

}  // namespace

// Shared set-up of the top overlay tests: the overlay built from code, the waiting overlay, texts for the
// panel's text ids in the current language, the recording SDK stand-ins and helpers for server messages.
#pragma once

#include "config/GameSetting.h"
#include "config/csvquorvale_language_base.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/LobbyServices.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "ui/NetToSever.h"
#include "base/Player.h"
#include "ui/TopUI.h"
#include "ui/UIDisconnect.h"
#include "services/sdk/SdkRecorder.h"
#include "net/AppServices.h"
#include "base/AppState.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace topuitest {

using namespace bingo;

// A package as a connection's receive thread makes it from the frame of sent.
inline PackagePtr Received(const Package& sent, NetType on = NetType::HallNet) {
    // The span only refers to these bytes, so the frame is held in a local while the package is
    // parsed from it.
    auto frame = sent.GetBuffer();
    auto p = std::make_shared<Package>(std::span<const std::uint8_t>(frame), static_cast<int>(frame.size()));
    // The constructor is given only the frame, so the connection type is set separately.
    p->netType = on;
    return p;
}

// The text is the only field written. Going through Received() gives a parsed package rather than
// one still being built, marked as coming from the hall connection.
inline PackagePtr ErrorReply(const std::string& text) {
    Package p(PackCommand::SC_Error_Ret);
    p.Write(text);
    return Received(p);
}

// Sets language, texts, waiting overlay and network state before creating the top overlay, then
// runs one frame, so a test starts with all of them in place.
class TopUIFixture : public testsupport::EngineFixture {
protected:
    TopUIFixture() {
        GameSetting::languageModel = std::make_shared<LanguageModel>(LanguageModel{10, "english", "English"});
        GameSetting::HasInitLuanguage = true;
        // The key matches the language model's second value, "english", set above.
        auto& texts = csvquorvale_language_base::languageDic["english"];
        texts[TopUI::kTitleTextId] = "Connection lost";
        // The doubled backslash stores a backslash followed by n, two characters, not a line
        // break.
        texts[TopUI::kMainTextId] = "Check the network\\nand try again";
        texts[TopUI::kReconnectTextId] = "Reconnect";
        texts[TopUI::kQuitTextId] = "Quit";
        texts[20001] = "Not enough tickets";
        texts[-5] = "minus five";

        overlay = engine::GameObject::Create("NetToSever")->AddComponent<NetToSever>();
        overlayBg = engine::GameObject::Create("progressBg");
        overlayBg->SetActive(false);
        // Linked while inactive, so the waiting overlay starts hidden.
        overlay->progressBg = overlayBg;

        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        top = TopUI::Create();
        // A plain pointer to the panel the top overlay refers to; it is valid only while that
        // panel exists.
        panel = top->disconnUI.get();
        Step();
    }
    ~TopUIFixture() override {
        // The lobby is null unless a test assigns one. This runs before the base fixture's
        // destructor, so the lobby is shut down while the engine set-up still stands.
        if (lobby) lobby->Destory();
    }


    void SetNetwork(bool reachable) {
        // Reachable means carrier data here, whereas the constructor starts on a local area
        // network, so SetNetwork(true) also changes the kind of connection.
        engine::Application::SetInternetReachability(reachable ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
                                                               : engine::NetworkReachability::NotReachable);
    }

    engine::GameObject* panelObject() const { return panel->gameObject(); }
    // Looks at the panel's own active flag; an inactive parent does not change the answer.
    bool PanelShown() const { return panelObject()->activeSelf(); }
    engine::Button* ReconnectButton() const { return top->reconnBtn->GetComponent<engine::Button>(); }
    std::string TextOf(const engine::Ref<engine::GameObject>& button) const {
        // The button needs a direct or findable child named "Text" that carries a Text component,
        // as both results are used unchecked.
        return button->FindChild("Text")->GetComponent<engine::Text>()->text();
    }
    // The recorded calls of a service that carry the event name.
    static std::vector<sdk::SdkCall> Events(const std::string& service, const std::string& name) {
        std::vector<sdk::SdkCall> out;
        for (const auto& c : sdk::SdkRecorder::CallsOf(service)) {
            // The key is tested first because a recorded call may have no event argument. Matches
            // are copied in recorded order, so the result does not depend on later recording.
            if (c.args.contains("event") && c.args["event"] == name) out.push_back(c);
        }
        return out;
    }

    TopUI* top = nullptr;
    UIDisconnect* panel = nullptr;
    NetToSever* overlay = nullptr;
    engine::GameObject* overlayBg = nullptr;
    NetLobby* lobby = nullptr;
};

}  // namespace topuitest

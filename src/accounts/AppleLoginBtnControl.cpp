// AppleLoginBtnControl: the plug-in on the button's object, the click and the completion.
#include "accounts/AppleLoginBtnControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "engine/ui/Selectable.h"
#include "net/NetLobby.h"
#include "base/Player.h"

namespace bingo {

// Runs the Apple sign-in from the button's click to the login message for the server. Awake makes
// sure the plug-in component exists and binds the click, AppleLoginClick starts the plug-in, and
// OnLogin stores the result and picks the message by the current scene. Both callbacks hold a Ref
// instead of this, so a click or a completion that comes after the component is destroyed does
// nothing.
void AppleLoginBtnControl::Awake() {
    if (bound_) return;
    bound_ = true;
    if (!GetComponent<sdk::SignInWithApple>()) gameObject()->AddComponent<sdk::SignInWithApple>();
    engine::Button* button = GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Warning("AppleLoginBtnControl: no button on " + gameObject()->name());
        return;
    }
    engine::Ref<AppleLoginBtnControl> self(this);
    button->onClick.AddListener([self] {
        if (AppleLoginBtnControl* c = self.get()) c->AppleLoginClick();
    });
}

void AppleLoginBtnControl::AppleLoginClick() {
    sdk::SignInWithApple* plugin = GetComponent<sdk::SignInWithApple>();
    // AppleLoginClick is public and may run before Awake has added the plug-in.
    if (!plugin) plugin = gameObject()->AddComponent<sdk::SignInWithApple>();
    engine::Ref<AppleLoginBtnControl> self(this);
    plugin->Login([self](const sdk::AppleSignInResult& result) {
        if (AppleLoginBtnControl* c = self.get()) c->OnLogin(result);
    });
}

// With both texts empty and a draw of 42 the result is "apple_42".
std::string AppleLoginBtnControl::NameToSend(const std::string& displayName, const std::string& email) {
    if (!displayName.empty()) return displayName;
    if (!email.empty()) return email;
    return "apple_" + std::to_string(engine::Random::Range(1, 10000));
}

void AppleLoginBtnControl::OnLogin(const sdk::AppleSignInResult& result) {
    if (!result.error.empty()) {
        engine::Log::Info(kErrorLine + result.error);
        return;
    }
    engine::Log::Info("apple登录成功 userId: " + result.userId + " email: " + result.email +
                      " displayName: " + result.displayName);
    Player::isAppleIdLogin = true;
    Player::appleToken = result.identityToken.reveal();
    engine::Prefs::SetString("AppleUserId", result.userId);
    engine::Prefs::SetString("AppleUserName", result.displayName);
    // A failed store is only logged, and the login goes on with the token in Player::appleToken.
    if (!engine::SecureStore::Set("AppleToken", result.identityToken)) {
        engine::Log::Error("AppleLoginBtnControl: the identity token could not be stored");
    }
    const std::string name = NameToSend(result.displayName, result.email);
    // Checked after the saving above, so the id, name and token are kept even when there is no
    // connection to send on.
    NetLobby* hall = NetLobby::Instance.get();
    if (!hall) {
        engine::Log::Error("AppleLoginBtnControl: no hall connection");
        return;
    }
    if (Player::currentScene != PlayerCurrentScene::PlayerAtLoadScene) {
        hall->TouristFBLogin(result.userId, name, 2);
    } else {
        hall->SendLoginMessageToServer(result.userId, name);
    }
}

}  // namespace bingo

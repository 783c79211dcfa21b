// AppleLoginBtnControl: the Sign in with Apple button. On the login screen its completion signs in with
// the Apple id (login 100); anywhere else it binds the signed-in guest to it (152, login type 2). The
// identity token goes only to the credential store and to Player::appleToken. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "services/sdk/SignInSdks.h"

#include <string>

namespace bingo {

class AppleLoginBtnControl : public engine::Cloneable<AppleLoginBtnControl> {
public:
    static constexpr const char* kErrorLine = "25行 ,apple登录失败 args.error: ";

    AppleLoginBtnControl() { SetReceivesUpdates(false); }
    AppleLoginBtnControl(const AppleLoginBtnControl&) = default;

    // Asks the plug-in to log in.
    void AppleLoginClick();
    // The plug-in's completion.
    void OnLogin(const sdk::AppleSignInResult& result);
    // The display name, else the email, else "apple_" + a random 1..9999.
    static std::string NameToSend(const std::string& displayName, const std::string& email);

protected:
    void Awake() override;

private:
    bool bound_ = false;
};

}  // namespace bingo

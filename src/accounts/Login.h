// Login: the login screen's controller. It signs in by itself with a stored Facebook or Apple identity,
// and otherwise waits for the guest or Facebook button; every way sends the hall login 100, whose reply the
// hall connection reads. On application versions below "8.0.801" it also moves to the hall scene on the
// reply; later versions leave that to the scripts. Main thread only; the SDK's callbacks check that the
// screen still lives.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "net/Package.h"
#include "services/sdk/SignInSdks.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class AsyncOperation;
class Button;
class Dropdown;
class GameObject;
class Text;
}  // namespace engine

namespace bingo {

class Login : public engine::Cloneable<Login> {
public:
    static constexpr const char* kOldVersionsBelow = "8.0.801";
    static constexpr const char* kOverlayTag = "login";
    static constexpr const char* kLoggingInText = "LOGGING IN...";
    static constexpr int kGuestTextId = 54022;
    static constexpr int kHaveAnAccountTextId = 54023;
    static constexpr int kOtherWaysTitleTextId = 54024;

    // Set in the scene, in declared order.
    engine::Ref<engine::Dropdown> dropDown;
    engine::Ref<engine::Text> ipInputText;
    engine::Ref<engine::Button> netBtn;
    engine::Ref<engine::Text> displayText;
    engine::Ref<engine::Button> facebookBtn;
    engine::Ref<engine::Button> touristBtn;
    engine::Ref<engine::GameObject> ForIosObj;
    engine::Ref<engine::Button> AppleBtn;
    engine::Ref<engine::GameObject> otherLoginViewObj;
    engine::Ref<engine::Button> HaveAnAccountBtn;
    bool hasNetToServer = false;
    std::shared_ptr<engine::AsyncOperation> async;

    Login() = default;
    Login(const Login& other);

    // Guest button: sends the guest login when the hall connection is open.
    void LoginAndChanceScene();
    // Facebook button: SDK log-in, then the profile, then the login with the Facebook id and name.
    void FaceBookClick();
    // Starts the automatic Facebook sign-in (the SDK initialised and "UserFBId" stored) or else the
    // automatic Apple sign-in ("AppleUserId" stored); nothing without a stored identity.
    void AutoLogin();
    void CreateUI();
    void AutoLanguage();
    void AddListen();
    void UpdateText(int index);
    // Old application versions: the login reply ends the "login" wait and loads "1Main".
    void Command_Login2(const PackagePtr& pack);
    // The Graph picture answer: saved and uploaded as the own next avatar.
    void ProfilePhotoCallback(const sdk::FacebookGraphResult& result);

    // The four entries of the development server picker, "address-label".
    static const std::vector<std::string>& ServerEntries();
    // The application version is below "8.0.801".
    static bool IsOldVersion();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine AutoFBLogin();
    engine::Routine AutoAppleLogin();
    void OnInitComplete();
    void AuthCallback(const sdk::FacebookLoginResult* result);
    void ProfileCallback(const sdk::FacebookGraphResult& result);
    void ShowLoggingIn();
    void SendLogin(const std::optional<std::string>& id, const std::optional<std::string>& name);

    bool setUp_ = false;
    bool registered_ = false;
};

}  // namespace bingo

// Login: creation and set-up, the automatic sign-ins, the guest and Facebook buttons, and the hand-over to
// the hall scene on old application versions.
#include "accounts/Login.h"

#include "accounts/AvatarUpload.h"
#include "accounts/FacebookSignIn.h"
#include "config/csvquorvale_language_base.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "ui/NetToSever.h"
#include "net/PackCommand.h"
#include "base/Player.h"
#include "ui/TopUI.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"

namespace bingo {
namespace {

// Scene references may be unset or already destroyed, so a missing object is skipped and the
// callers need no test of their own.
void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

template <class C>
void SetActive(const engine::Ref<C>& c, bool active) {
    // Switches the component's whole game object, not just the component.
    if (C* p = c.get()) p->gameObject()->SetActive(active);
}

void SetChildText(engine::GameObject* root, const std::string& path, int textId) {
    if (!root) return;
    engine::Transform* child = root->transform()->Find(path);
    engine::Text* text = child ? child->gameObject()->GetComponent<engine::Text>() : nullptr;
    // A renamed or missing child costs only its translation: the path is logged and the set-up
    // goes on.
    if (text) {
        text->SetText(csvquorvale_language_base::GetTextWithTextId(textId, true));
    } else {
        engine::Log::Warning("Login: no text at \"" + path + "\" of " + root->name());
    }
}

void BeginLoginWait() {
    // Command_Login2 ends the wait with this same tag; the two have to match.
    if (NetToSever* wait = NetToSever::Instance.get()) wait->BeginNetToSever(Login::kOverlayTag);
}

void PlayClick() {
    if (GameManager* gm = GameManager::Instance.get()) gm->PlayHallAudio(1, "Click_effect", false, 1.0f);
}

}  // namespace

// setUp_ and registered_ are deliberately absent from the list: a copy has not attached listeners
// or registered a handler itself, so it must not take over the source's state. A new scene
// reference belongs both here and in RemapReferences.
Login::Login(const Login& other)
    : engine::Cloneable<Login>(other),
      dropDown(other.dropDown),
      ipInputText(other.ipInputText),
      netBtn(other.netBtn),
      displayText(other.displayText),
      facebookBtn(other.facebookBtn),
      touristBtn(other.touristBtn),
      ForIosObj(other.ForIosObj),
      AppleBtn(other.AppleBtn),
      otherLoginViewObj(other.otherLoginViewObj),
      HaveAnAccountBtn(other.HaveAnAccountBtn),
      hasNetToServer(other.hasNetToServer) {}

// After copying, the references still point at the source's objects; this passes each one through
// the clone map. One left out would let the copy change the buttons and texts of the original.
void Login::RemapReferences(const engine::CloneMap& map) {
    dropDown = map.Map(dropDown);
    ipInputText = map.Map(ipInputText);
    netBtn = map.Map(netBtn);
    displayText = map.Map(displayText);
    facebookBtn = map.Map(facebookBtn);
    touristBtn = map.Map(touristBtn);
    ForIosObj = map.Map(ForIosObj);
    AppleBtn = map.Map(AppleBtn);
    otherLoginViewObj = map.Map(otherLoginViewObj);
    HaveAnAccountBtn = map.Map(HaveAnAccountBtn);
}

const std::vector<std::string>& Login::ServerEntries() {
    // Built on the first call and kept for the run, so the returned reference stays valid. The
    // first entry is also the text CreateUI starts with.
    static const std::vector<std::string> kEntries{"127.0.0.1-internal test", "192.168.1.20-developer one",
                                                   "192.168.1.21-developer two", "127.0.0.1-external"};
    return kEntries;
}

// Decides whether this class handles the login answer: only below this version does OnEnable
// register Command_Login2, which loads the hall scene.
bool Login::IsOldVersion() { return VersionLower(engine::Application::version(), kOldVersionsBelow); }

void Login::Awake() {
    SetActive(ForIosObj.get(), false);
    // These values are static and survive from an earlier sign-in. They are cleared before
    // AutoLogin, because AutoAppleLogin sets them again.
    Player::isFBLogin = false;
    Player::isAppleIdLogin = false;
    Player::appleToken.clear();

    sdk::FacebookSdk& fb = sdk::SignInSdks::Facebook();
    // An SDK that is already running is only activated, and AutoLogin below can use it at once.
    // Otherwise OnInitComplete does both the activation and the Facebook sign-in once the SDK
    // reports back.
    if (fb.IsInitialized()) {
        fb.ActivateApp();
    } else {
        // The callback may arrive after the login object is gone, so it holds a Ref and tests it
        // rather than capturing this. The other callbacks in this class follow the same pattern.
        engine::Ref<Login> self(this);
        fb.Init([self] {
                    // Stops game time while the SDK has the game hidden and restores it to normal
                    // speed afterwards.
                    if (Login* login = self.get()) login->OnInitComplete();
                },
                [](bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); });
    }
    AutoLogin();
    engine::Log::Info("FB GraphApiVersion: " + fb.GraphApiVersion());
}

void Login::OnEnable() {
    // OnEnable runs every time the object is switched on. Without this guard each time would add
    // the listeners again, and one click would start several sign-ins.
    if (setUp_) return;
    setUp_ = true;
    if (IsOldVersion()) {
        NetEventHandler::AddNetEvent(PackCommand::SC_Login_Ret, PackageEventHandler::Bind(this, &Login::Command_Login2));
        registered_ = true;
    }
    CreateUI();
    AutoLanguage();
    AddListen();
}

void Login::OnDestroy() {
    // Removal builds the same pair of object and method that was registered. It happens only in
    // OnDestroy, so a login screen that is merely disabled still receives the answer.
    if (registered_) NetEventHandler::RomoveNetEvent(PackCommand::SC_Login_Ret, PackageEventHandler::Bind(this, &Login::Command_Login2));
    registered_ = false;
}

void Login::OnInitComplete() {
    sdk::FacebookSdk& fb = sdk::SignInSdks::Facebook();
    // The callback also arrives when the initialisation failed, so the state is asked again before
    // the SDK is used.
    if (!fb.IsInitialized()) {
        engine::Log::Info("Failed to Initialize the Facebook SDK");
        return;
    }
    fb.ActivateApp();
    // Started without looking for a saved user, because AutoFBLogin ends by itself when no id is
    // stored.
    StartRoutine(AutoFBLogin());
}

void Login::AutoLogin() {
    const std::string fbId = engine::Prefs::GetString("UserFBId");
    const std::string appleId = engine::Prefs::GetString("AppleUserId");
    // A saved Facebook id goes first, but only once the SDK is ready. The Apple id is tried when
    // that condition fails.
    if (!fbId.empty() && sdk::SignInSdks::Facebook().IsInitialized()) {
        StartRoutine(AutoFBLogin());
    } else if (!appleId.empty()) {
        StartRoutine(AutoAppleLogin());
    }
}

void Login::ShowLoggingIn() {
    BeginLoginWait();
    // The sign-in buttons disappear so that the player cannot start a second sign-in while the
    // automatic one is under way.
    SetActive(touristBtn, false);
    SetActive(facebookBtn, false);
    SetActive(HaveAnAccountBtn, false);
    if (engine::Text* text = displayText.get()) {
        text->gameObject()->SetActive(true);
        text->SetText(kLoggingInText);
    }
}

// The common end of all sign-ins. The guest button passes neither id nor name; the Facebook and
// Apple paths pass both. Without a hall connection nothing is sent and the reason is logged.
void Login::SendLogin(const std::optional<std::string>& id, const std::optional<std::string>& name) {
    NetLobby* hall = NetLobby::Instance.get();
    if (!hall) {
        engine::Log::Error("Login: no hall connection");
        return;
    }
    hall->SendLoginMessageToServer(id, name);
}

engine::Routine Login::AutoFBLogin() {
    const std::string id = engine::Prefs::GetString("UserFBId");
    if (id.empty()) co_return;
    ShowLoggingIn();
    // Yields until the end of the frame, so the overlay and the text are up before the login is
    // sent.
    co_await engine::EndOfFrame;
    SetActive(ForIosObj.get(), false);
    SendLogin(id, engine::Prefs::GetString("UserFBName"));
}

engine::Routine Login::AutoAppleLogin() {
    const std::string id = engine::Prefs::GetString("AppleUserId");
    if (id.empty()) co_return;
    ShowLoggingIn();
    co_await engine::EndOfFrame;
    // Flag and token are set before SendLogin, so that they are already in place when the login
    // message is made.
    Player::isAppleIdLogin = true;
    const auto token = engine::SecureStore::Get("AppleToken");
    // The token comes from the secure store, whereas id and name are plain preferences. A missing
    // token becomes an empty string and the login is still sent.
    Player::appleToken = token ? token->reveal() : std::string();
    SetActive(ForIosObj.get(), false);
    SendLogin(id, engine::Prefs::GetString("AppleUserName"));
}

void Login::LoginAndChanceScene() {
    BeginLoginWait();
    PlayClick();
    // The guest sign-in needs an open hall connection; without one the click ends here with a log
    // line.
    if (!NetLobby::hallNetHasOpen) {
        engine::Log::Info("NetLobby.hallNetHasOpen == false");
        return;
    }
    SendLogin(std::nullopt, std::nullopt);
}

void Login::FaceBookClick() {
    BeginLoginWait();
    PlayClick();
    engine::Ref<Login> self(this);
    // First step of a chain of callbacks: AuthCallback checks the outcome and asks for the
    // profile, ProfileCallback takes the name from it, and only then is the login sent.
    sdk::SignInSdks::Facebook().LogInWithReadPermissions(FacebookSignIn::ReadPermissions(),
                                                        [self](const sdk::FacebookLoginResult* result) {
                                                            if (Login* login = self.get()) login->AuthCallback(result);
                                                        });
}

void Login::AuthCallback(const sdk::FacebookLoginResult* result) {
    FacebookSignIn::LogAuthorisation(result);
    // The result can be null, so it is tested before its error is read. A null result falls
    // through to the login state below, which decides alone.
    if (result && !result->error.empty()) {
        if (TopUI* top = TopUI::Instance.get()) top->ShowMessage(result->error);
        FacebookSignIn::ReportLoginError("Login_Line_327", result->error);
        return;
    }
    // No error but nobody logged in either: this is taken as the player having closed the dialog,
    // and nothing is shown.
    if (!sdk::SignInSdks::Facebook().IsLoggedIn()) {
        engine::Log::Info("User cancelled login");
        return;
    }
    // Comes before the profile query because ProfileCallback later takes the user id from
    // GameManager::FB_AccessToken.
    if (!FacebookSignIn::KeepAccessToken()) return;
    engine::Ref<Login> self(this);
    sdk::SignInSdks::Facebook().API(FacebookSignIn::ProfileQuery(), "GET", [self](const sdk::FacebookGraphResult& r) {
        if (Login* login = self.get()) login->ProfileCallback(r);
    });
}

void Login::ProfileCallback(const sdk::FacebookGraphResult& result) {
    const auto name = FacebookSignIn::ProfileName(result);
    if (!name) return;
    // The answer comes some time after the query, and the shared token may have been cleared
    // meanwhile. Its user id is read below, so this has to be tested again.
    if (!GameManager::FB_AccessToken) {
        engine::Log::Error("Login: the Facebook token is gone before its profile answer");
        return;
    }
    SendLogin(GameManager::FB_AccessToken->UserId, *name);
}

void Login::ProfilePhotoCallback(const sdk::FacebookGraphResult& result) {
    engine::Log::Info("Login ProfilePhotoCallback, error: " + result.error);
    FacebookAvatar::ProfilePhotoCallback(result);
}

// Only the arrival of the answer counts here; its fields are not read. The wait overlay is closed
// before the scene change.
void Login::Command_Login2(const PackagePtr& pack) {
    if (pack) pack->Reset();
    if (NetToSever* wait = NetToSever::Instance.get()) wait->EndNetToSever(kOverlayTag);
    engine::Log::Info("Login Command_Login2: load 1Main");
    engine::SceneManager::LoadScene("1Main");
}

void Login::CreateUI() {
    engine::Dropdown* list = dropDown.get();
    if (!list) return;
    list->ClearOptions();
    list->AddOptions(ServerEntries());
    // Set by hand because UpdateText runs only when the selection changes; without it the text
    // would not show the first entry at the start.
    if (engine::Text* ip = ipInputText.get()) ip->SetText(ServerEntries().front());
}

void Login::AutoLanguage() {
    // The labels are looked up by child name, so renaming "Text" or "TitleText" in the scene
    // leaves them untranslated, with a warning.
    if (engine::Button* b = touristBtn.get()) SetChildText(b->gameObject(), "Text", kGuestTextId);
    if (engine::Button* b = HaveAnAccountBtn.get()) SetChildText(b->gameObject(), "Text", kHaveAnAccountTextId);
    SetChildText(otherLoginViewObj.get(), "RawImage/TitleText", kOtherWaysTitleTextId);
}

// Adds listeners without removing earlier ones, so it must run once per object; setUp_ in OnEnable
// sees to that.
void Login::AddListen() {
    engine::Ref<Login> self(this);
    if (engine::Dropdown* list = dropDown.get()) {
        list->onValueChanged.AddListener([self](int index) {
            if (Login* login = self.get()) login->UpdateText(index);
        });
    }
    if (engine::Button* b = facebookBtn.get()) {
        b->onClick.AddListener([self] {
            if (Login* login = self.get()) login->FaceBookClick();
        });
    }
    if (engine::Button* b = touristBtn.get()) {
        b->onClick.AddListener([self] {
            if (Login* login = self.get()) login->LoginAndChanceScene();
        });
    }
    if (engine::Button* b = HaveAnAccountBtn.get()) {
        b->onClick.AddListener([self] {
            if (Login* login = self.get()) SetActive(login->otherLoginViewObj.get(), true);
        });
    }
    if (engine::GameObject* panel = otherLoginViewObj.get()) {
        // The close button has no field of its own and is found by its path in the panel. If it is
        // missing, the panel simply gets no close listener.
        engine::Transform* close = panel->transform()->Find("RawImage/CloseButton");
        engine::Button* b = close ? close->gameObject()->GetComponent<engine::Button>() : nullptr;
        if (b) {
            b->onClick.AddListener([self] {
                if (Login* login = self.get()) SetActive(login->otherLoginViewObj.get(), false);
            });
        }
    }
}

void Login::UpdateText(int index) {
    engine::Dropdown* list = dropDown.get();
    engine::Text* ip = ipInputText.get();
    if (!list || !ip) return;
    // The text is taken from the caption the dropdown shows; the index serves only the log line.
    // Without a caption the field is emptied.
    const std::string caption = list->captionText ? list->captionText->text() : std::string();
    ip->SetText(caption);
    engine::Log::Info("Login UpdateText " + std::to_string(index) + ": " + caption + " ipInputText: " + ip->text());
}

}  // namespace bingo

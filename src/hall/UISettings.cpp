// The settings popup: sound switches, language, account and support buttons.
#include "hall/UISettings.h"

#include "base/AppState.h"
#include "base/BuildSettings.h"
#include "base/Paths.h"
#include "base/Player.h"
#include "config/GameSetting.h"
#include "config/csvMod_Language.h"
#include "config/csvquorvale_language_base.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "net/PackCommand.h"
#include "services/sdk/SdkServices.h"
#include "services/sdk/SignInSdks.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"
#include "ui/AppAudio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace bingo {
namespace {

// Runs the settings popup by turning taps into changes of the static Player flags, the stored
// preferences and the connections. Start subscribes to two network events, loads the saved
// switches and fills the texts and the language list; Update then mirrors the flags onto the ON
// buttons. A switch stores its value and queues a setting-change package. A language change or a
// log-out clears the signed-in state, closes both connections and loads kRestartScene, and the
// log-outs also delete their stored keys.
std::string Text(int id) { return csvquorvale_language_base::GetTextWithTextId(id); }

// A null root, an unknown path or a child without a Text component makes this do nothing, so
// callers need not check their references first.
void SetChildText(engine::GameObject* root, const char* path, const std::string& text) {
    engine::GameObject* child = root ? root->FindChild(path) : nullptr;
    auto* t = child ? child->GetComponent<engine::Text>() : nullptr;
    if (t) t->SetText(text);
}

const char* Flag(bool on) { return on ? "True" : "False"; }

// std::tolower accepts EOF and the values of unsigned char, so the lambda takes each byte as
// unsigned; a negative char would be out of range.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid. A new
// setting that belongs to the signed-in Facebook player must be added here, or it stays behind
// after the log-out.
const std::vector<std::string>& UISettings::FacebookLogOutKeys() {
    static const std::vector<std::string> keys{"UserName", "UserFBId", "UserFBName", "account", "compensate",
                                               "userChooseHardLevelId"};
    return keys;
}

// Shares account, compensate and userChooseHardLevelId with the Facebook list but names its own
// user keys, so an Apple log-out leaves UserFBId and UserFBName in place.
const std::vector<std::string>& UISettings::AppleLogOutKeys() {
    static const std::vector<std::string> keys{"AppleUserName", "AppleUserId", "account", "compensate",
                                               "userChooseHardLevelId"};
    return keys;
}

// Works byte by byte, so a UTF-8 character becomes one escape per byte: é (C3 A9) gives %C3%A9,
// and "a b&c" gives a%20b%26c.
std::string UISettings::MyEscapeURL(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";
        } else {
            // Room for the percent sign, two hex digits and the terminating zero. c is unsigned,
            // at most 255, so a third digit cannot occur.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void UISettings::Awake() { RefreshUIWithState(); }

void UISettings::RefreshUIWithState() {
    if (ForIosObj) ForIosObj->SetActive(false);
    if (text_Lg) {
        if (engine::Transform* parent = text_Lg->transform()->parent()) parent->gameObject()->SetActive(true);
    }
}

// Loads the saved switches into Player, where Update picks them up, and fills the language list
// last, once the labels are set.
void UISettings::Start() {
    NetEventHandler::AddNetEvent(PackCommand::SC_TouristFBLogin_Ret,
                                 PackageEventHandler::Bind(this, &UISettings::TouristFBLoginRet));
    NetEventHandler::AddNetEvent(PackCommand::CC_RefreshUserInfoShowUI,
                                 PackageEventHandler::Bind(this, &UISettings::RefreshUserInfoShowUI));
    // Tells OnDestroy that there are handlers to remove; a popup destroyed before Start has none.
    started_ = true;
    if (showBut) showBut->SetActive(Player::currentScene != PlayerCurrentScene::PlayerAtHallScene);
    version = Paths::StoredVersion();  // "0.0.0" without a stored version file
    if (text_Version) text_Version->SetText(version);
    if (text_ID) text_ID->SetText(std::to_string(Player::pid));
    // getBG doubles as a flag: while it is empty, closing the popup does not ask MidCanvasControl
    // for the next one.
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) getBG = mid->blackBg;
    AutoLanguage();
    Player::Music_Off_ON = IsOn(engine::Prefs::GetString("Music_Off_ON"));
    // The key is MSound_Off_ON although the flag is Sound_Off_ON. The sound handlers write the
    // same key, and both sides must change together.
    Player::Sound_Off_ON = IsOn(engine::Prefs::GetString("MSound_Off_ON"));
    Player::Voice_Off_ON = IsOn(engine::Prefs::GetString("Voice_Off_ON"));
    if (ForIos_LogOut_Btn) ForIos_LogOut_Btn->onClick.AddListener(engine::WhileAlive(this, [this] { ForIos_LogOut_BtnClick(); }));
    FillLanguages();
}

// The handlers are bound to this object, so they must not outlive it. The command and method pairs
// have to match those added in Start.
void UISettings::OnDestroy() {
    if (!started_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::SC_TouristFBLogin_Ret,
                                    PackageEventHandler::Bind(this, &UISettings::TouristFBLoginRet));
    NetEventHandler::RomoveNetEvent(PackCommand::CC_RefreshUserInfoShowUI,
                                    PackageEventHandler::Bind(this, &UISettings::RefreshUserInfoShowUI));
    started_ = false;
}

// Polls the flags each frame, so a switch handler just changes Player and the ON object follows.
void UISettings::Update() {
    if (SoundButton_ON) SoundButton_ON->SetActive(Player::Sound_Off_ON);
    if (MusicButton_ON) MusicButton_ON->SetActive(Player::Music_Off_ON);
    if (VoiceButton_ON) VoiceButton_ON->SetActive(Player::Voice_Off_ON);
}

// Runs in Start and again through ShowPlayerAgain, because the account label depends on
// Player::isFBLogin.
void UISettings::AutoLanguage() {
    engine::GameObject* root = gameObject();
    const char* paths[] = {"HeadLine", "Background/ID", "Music/MusicText", "Sound/SoundText", "Voice/VoiceText",
                           "Language/LanguageText"};
    // The order of paths is tied to the text ids: index 0, HeadLine, gets 65001 and index 5, the
    // language label, gets 65006. Inserting a path in the middle would shift the texts after it.
    for (int i = 0; i < 6; ++i) SetChildText(root, paths[i], Text(65001 + i));
    if (text_Lg) text_Lg->SetText(Text(Player::isFBLogin ? 65011 : 65008));
    // Set together with the label, so that OnLoginButton acts on what the label says.
    IsShowFBLoginText = !Player::isFBLogin;
    for (auto* on : {MusicButton_ON.get(), SoundButton_ON.get(), VoiceButton_ON.get()}) SetChildText(on, "Text", Text(65009));
    for (auto* off : {MusicButton_Off.get(), SoundButton_Off.get(), VoiceButton_Off.get()}) {
        SetChildText(off, "Text", Text(65010));
    }
    RefreshUIWithState();
}

// Puts the current language first and the others after it, so option 0 is the current one. If the
// table is walked as 1, 2, 3 and 2 is stored, the list reads 2, 1, 3.
void UISettings::FillLanguages() {
    csvMod_Language::Init();
    auto current = csvMod_Language::GetData(engine::Prefs::GetInt(GameSetting::kLanguageSetKey));
    // Kept as the table spells it, without UpFirst, for the comparison in OnLanguageChosen.
    currentLanguageName_ = current ? current->Name : std::string();
    std::vector<std::string> names;
    if (!currentLanguageName_.empty()) names.push_back(Helper::UpFirst(currentLanguageName_));
    for (const auto& [id, row] : csvMod_Language::dict) {
        if (!row || (current && id == current->Id)) continue;
        names.push_back(Helper::UpFirst(row->Name));
    }
    engine::Dropdown* drop = LanguageDropDown.get();
    if (!drop) return;
    drop->ClearOptions();
    drop->AddOptions(names);
    // Selecting the first entry here is not a choice by the player, so it is done silently and
    // before the listener is added.
    drop->SetValueWithoutNotify(0);
    drop->onValueChanged.AddListener(engine::WhileAlive(this, [this](int index) { OnLanguageChosen(index); }));
}

// Goes by the caption and not the index, because the options are not in the order of the table's
// ids. The caption must already show the new choice when the event arrives.
void UISettings::OnLanguageChosen(int) {
    engine::Dropdown* drop = LanguageDropDown.get();
    if (!drop || !drop->captionText) return;
    // Lower-casing undoes the capital on the option, so "English" is compared as "english". A
    // table name that itself contains a capital would not equal its own caption here.
    const std::string chosen = Lower(drop->captionText->text());
    if (chosen == currentLanguageName_) return;
    auto row = csvMod_Language::GetData(std::string_view(chosen));
    if (!row) {
        engine::Log::Error("UISettings: 没有语言 " + chosen);
        return;
    }
    // Stored before the restart, because FillLanguages reads the current language back from this
    // key.
    engine::Prefs::SetInt(GameSetting::kLanguageSetKey, row->Id);
    ChangeLanguage();
}

void UISettings::ClickSound() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
}

// The package is built from the command code alone, without the new values. With no NetLobby
// instance nothing is posted.
void UISettings::PostSettingChange() {
    if (NetLobby* lobby = NetLobby::Instance.get()) {
        lobby->PushPackage(std::make_shared<Package>(static_cast<std::int32_t>(PackCommand::CC_SettingChange)));
    }
}

// flag refers to one of Player's switches, so the caller's flag changes at once. The value is
// written as "1" or "2", which IsOn reads back at the next Start. The package goes last, when
// flag, channels and preference already agree. Without an AppAudio the setting is still stored.
void UISettings::Switch(bool& flag, bool on, const char* key, std::initializer_list<int> channels) {
    flag = on;
    if (AppAudio* audio = AppAudio::Get()) {
        for (int ch : channels) {
            if (on) audio->OpenMusic(ch);
            else audio->CloseMusic(ch);
        }
    }
    engine::Prefs::SetString(key, on ? "1" : "2");
    PostSettingChange();
}

// The handlers are named after the button pressed, which shows the present state: the Off button
// turns music on, the ON button turns it off. Music is channel 0, effects are 1 and 3, voice is 2.
void UISettings::OnMusicButton_Off() {
    ClickSound();
    Switch(Player::Music_Off_ON, true, "Music_Off_ON", {0});
}
void UISettings::OnMusicButton_ON() {
    ClickSound();
    Switch(Player::Music_Off_ON, false, "Music_Off_ON", {0});
}
// Sound effects back on: no click, the channel was muted while it would play.
void UISettings::OnSoundButton_Off() { Switch(Player::Sound_Off_ON, true, "MSound_Off_ON", {1, 3}); }
// Clicks before Switch closes channels 1 and 3, while the click can still be heard.
void UISettings::OnSoundButton_ON() {
    ClickSound();
    Switch(Player::Sound_Off_ON, false, "MSound_Off_ON", {1, 3});
}
void UISettings::OnVoiceButton_Off() {
    ClickSound();
    Switch(Player::Voice_Off_ON, true, "Voice_Off_ON", {2});
}
void UISettings::OnVoiceButton_ON() {
    ClickSound();
    Switch(Player::Voice_Off_ON, false, "Voice_Off_ON", {2});
}

// Changes no language by itself; that happens in OnLanguageChosen.
void UISettings::OnLanguageButton() {
    ClickSound();
    PostSettingChange();
}

// Leaves the stored keys alone, so a language change keeps the saved account, while the log-outs
// call DeleteKeys as well. The open flags are cleared even if an instance is already gone.
void UISettings::CloseConnectionsAndSignOut() {
    if (NetLobby* lobby = NetLobby::Instance.get()) lobby->Close();
    NetLobby::hallNetHasOpen = false;
    if (NetSocialContact* social = NetSocialContact::Instance.get()) social->Close();
    NetSocialContact::SocialContactNetHasOpen = false;
    Player::pid = -1;
    Player::isFBLogin = false;
    Player::isAppleIdLogin = false;
    Player::appleToken.clear();
}

// The restart paths call this before LoadScene, while the current scene's objects still exist.
void UISettings::ParkProgressViews() {
    if (DownLoadManager* hub = DownLoadManager::Instance.get()) hub->SaveDownloadObj();
}

void UISettings::DeleteKeys(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        // The account is kept in two places, so deleting just the preference would leave the
        // credential behind.
        if (key == NetLobby::kAccountKey) NetLobby::DeleteStoredAccount();  // settings and credential store
        else engine::Prefs::DeleteKey(key);
    }
}

// Signs out and closes the connections first, then stops the canvas control and saves the download
// objects, and then loads the scene. OnButton_X comes last because it destroys this popup's
// object.
void UISettings::ChangeLanguage() {
    ClickSound();
    CloseConnectionsAndSignOut();
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->Stop();
    ParkProgressViews();
    engine::SceneManager::LoadScene(kRestartScene);
    OnButton_X();
}

// getBG is read after Destroy, so this relies on the component outliving the call.
void UISettings::OnButton_X() {
    ClickSound();
    engine::Destroy(gameObject());
    if (getBG) {
        if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->CloseAndShowNext();
    }
}

// One button with two meanings: a guest is sent to the Facebook login and the popup stays open,
// while a signed-in player is logged out and the popup closes.
void UISettings::OnLoginButton() {
    engine::Log::Info(std::string("UISettings OnLoginButton  Player.isFBLogin:") + Flag(Player::isFBLogin) +
                      "  IsShowFBLoginText:" + Flag(IsShowFBLoginText));
    if (IsShowFBLoginText) {
        if (GameManager* gm = GameManager::Instance.get()) gm->TouristFaceBookLoginClick();
        return;
    }
    sdk::SdkServices::EventTracking().OnActivityEnd();
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->Stop();
    FaceBookExitClick();
    OnButton_X();
}

// The log line comes first because CloseConnectionsAndSignOut sets the pid to -1. This does not
// close the popup; OnLoginButton does so afterwards.
void UISettings::FaceBookExitClick() {
    engine::Log::Info("481行  FaceBookExitClick   Player.pid:" + std::to_string(Player::pid) +
                      "  Player.ClubId:" + std::to_string(Player::ClubId));
    ClickSound();
    sdk::SignInSdks::Facebook().LogOut();
    CloseConnectionsAndSignOut();
    DeleteKeys(FacebookLogOutKeys());
    // The Facebook token is a sign-in key as well: kept, it would outlive the sign-in.
    engine::SecureStore::Delete("FB_AccessToken");
    ParkProgressViews();
    engine::SceneManager::LoadScene(kRestartScene);
}

// Uses the Apple key list and token and calls no sign-in SDK. Unlike FaceBookExitClick, it stops
// the canvas control, ends the tracked activity and closes the popup itself.
void UISettings::ForIos_LogOut_BtnClick() {
    ClickSound();
    CloseConnectionsAndSignOut();
    DeleteKeys(AppleLogOutKeys());
    engine::SecureStore::Delete("AppleToken");
    ParkProgressViews();
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->Stop();
    sdk::SdkServices::EventTracking().OnActivityEnd();
    engine::SceneManager::LoadScene(kRestartScene);
    OnButton_X();
}

void UISettings::ForIos_FB_BtnClick() {
    ClickSound();
    if (GameManager* gm = GameManager::Instance.get()) gm->TouristFaceBookLoginClick();
}

void UISettings::OnLobbyButton() {
    ClickSound();
    if (AppState::GameNetStatu == GameNetStatu::NetOk) {
        // The stored count drops by the current number but not below 0: 5 stored and 2 current
        // leave 3, while 1 and 2 give -1, which is stored as 0. Unless the state is NetOk the
        // count stays as it is.
        int left = engine::Prefs::GetInt("compensate") - Player::currentCompensateNum;
        if (left < 0) {
            engine::Log::Info("用户补偿数量出错，小于0了，重置为0");
            left = 0;
        }
        engine::Prefs::SetInt("compensate", left);
    }
    if (GameManager* gm = GameManager::Instance.get()) gm->BackToHall();
    engine::Destroy(gameObject());
    if (getBG) {
        if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->CloseAndShowNext();
    }
}

void UISettings::OnMouseButtonSupport() {
    const std::string address = BuildSettings::GetString("SupportMailAddress").value_or(std::string());
    engine::Application::OpenURL("mailto:" + address + "?subject=" + MyEscapeURL("") + "&body=" + MyEscapeURL(""));
}

// The market: scheme opens the Android store page, so the device needs an app that handles it.
void UISettings::OnMouseButtonRatcUs() {
    const std::string id = BuildSettings::GetString("AndroidApplicationId").value_or(std::string());
    engine::Application::OpenURL("market://details?id=" + id);
}

// Refreshes what depends on who is signed in: the id and, through AutoLanguage, the account label
// and IsShowFBLoginText.
void UISettings::ShowPlayerAgain() {
    engine::Log::Info("UISettings  Player.pid:" + std::to_string(Player::pid) + "  Player.ClubId:" +
                      std::to_string(Player::ClubId) + "  Player.isFBLogin:" + Flag(Player::isFBLogin));
    if (text_ID) text_ID->SetText(std::to_string(Player::pid));
    AutoLanguage();
}

void UISettings::TouristFBLoginRet(const PackagePtr&) {
    // The popup is passed as a parameter and not captured: parameters are copied into the
    // coroutine frame, while the captures would die with the temporary lambda before the half
    // second is over.
    StartRoutine([](UISettings* self) -> engine::Routine {
        co_await engine::Seconds(0.5f);
        self->ShowPlayerAgain();
    }(this));
}

void UISettings::RefreshUserInfoShowUI(const PackagePtr&) { ShowPlayerAgain(); }

// Points a clone's references at its own objects. A reference field added to the class must be
// added here too, or the clone keeps the one copied from its source.
void UISettings::RemapReferences(const engine::CloneMap& map) {
    MusicButton_Off = map.Map(MusicButton_Off);
    MusicButton_ON = map.Map(MusicButton_ON);
    SoundButton_Off = map.Map(SoundButton_Off);
    SoundButton_ON = map.Map(SoundButton_ON);
    VoiceButton_Off = map.Map(VoiceButton_Off);
    VoiceButton_ON = map.Map(VoiceButton_ON);
    ChangeLanguageBtn = map.Map(ChangeLanguageBtn);
    LanguageDropDown = map.Map(LanguageDropDown);
    showBut = map.Map(showBut);
    text_Lg = map.Map(text_Lg);
    text_Version = map.Map(text_Version);
    text_ID = map.Map(text_ID);
    getBG = map.Map(getBG);
    ForIosObj = map.Map(ForIosObj);
    ForIos_FB_Btn = map.Map(ForIos_FB_Btn);
    ForIos_Apple_Btn = map.Map(ForIos_Apple_Btn);
    ForIos_LogOut_Btn = map.Map(ForIos_LogOut_Btn);
}

}  // namespace bingo

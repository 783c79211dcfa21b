// UISettings: the settings popup. Switches music, sound effects and voice (stored "1" on, "2" off),
// changes the language, shows the content version and the player id, binds a guest to Facebook or logs
// out, leads back to the hall from a room and opens the support mail and the store page. A language change
// and every log-out close the hall and social-contact connections and restart at "BeforeLoad"; a log-out
// deletes exactly its own sign-in keys, credentials included. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "net/Package.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Dropdown;
class Text;
}  // namespace engine

namespace bingo {

class UISettings : public engine::Cloneable<UISettings> {
public:
    static constexpr const char* kRestartScene = "BeforeLoad";

    bool on_offMusic = true;
    engine::Ref<engine::GameObject> MusicButton_Off, MusicButton_ON;
    engine::Ref<engine::GameObject> SoundButton_Off, SoundButton_ON;
    engine::Ref<engine::GameObject> VoiceButton_Off, VoiceButton_ON;
    engine::Ref<engine::Button> ChangeLanguageBtn;
    engine::Ref<engine::Dropdown> LanguageDropDown;
    engine::Ref<engine::GameObject> showBut;
    engine::Ref<engine::Text> text_Lg;
    bool isLg = false;
    engine::Ref<engine::Text> text_Version;
    engine::Ref<engine::Text> text_ID;
    engine::Ref<engine::GameObject> getBG;
    engine::Ref<engine::GameObject> ForIosObj;
    engine::Ref<engine::Button> ForIos_FB_Btn, ForIos_Apple_Btn, ForIos_LogOut_Btn;
    std::string version;
    bool IsShowFBLoginText = true;

    // The switches; each posts 5009 at the end.
    void OnMusicButton_Off();
    void OnMusicButton_ON();
    void OnSoundButton_Off();
    void OnSoundButton_ON();
    void OnVoiceButton_Off();
    void OnVoiceButton_ON();
    void OnLanguageButton();
    void OnLoginButton();
    void OnLobbyButton();
    void OnButton_X();
    void OnMouseButtonSupport();
    void OnMouseButtonRatcUs();
    void ForIos_FB_BtnClick();
    void ForIos_LogOut_BtnClick();
    void FaceBookExitClick();
    void RefreshUIWithState();
    void GotoEmail() {}
    void ChangeLanguage();
    // The drop-down's choice: another language than the current one is stored and the client restarts.
    void OnLanguageChosen(int index);

    void TouristFBLoginRet(const PackagePtr& pack);
    void RefreshUserInfoShowUI(const PackagePtr& pack);

    // "1" or anything but "2" is on.
    static bool IsOn(const std::string& stored) { return stored != "2"; }
    // URL escape with "+" written as "%20".
    static std::string MyEscapeURL(std::string_view text);
    // The keys each log-out deletes from the settings (and "account" also from the credential store).
    static const std::vector<std::string>& FacebookLogOutKeys();
    static const std::vector<std::string>& AppleLogOutKeys();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AutoLanguage();
    void FillLanguages();
    void ShowPlayerAgain();
    void Switch(bool& flag, bool on, const char* key, std::initializer_list<int> channels);
    void PostSettingChange();
    static void ClickSound();
    // Both connections closed, the player signed out in memory.
    static void CloseConnectionsAndSignOut();
    static void ParkProgressViews();
    static void DeleteKeys(const std::vector<std::string>& keys);

    std::string currentLanguageName_;
    bool started_ = false;
};

}  // namespace bingo

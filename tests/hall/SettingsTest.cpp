// The settings icon and popup: the sample popup view from the development content, opened through the
// popup queue by a tap on the icon, with the real settings and credential stores, the application
// object's audio channels, a hall connection and a social-contact connection to loopback servers, and the
// start-up scene "BeforeLoad" registered as a marker. Presses go through the event system.
#include "hall/ShowSetting.h"
#include "hall/UISettings.h"

#include "base/AppState.h"
#include "base/BuildSettings.h"
#include "base/Player.h"
#include "config/GameSetting.h"
#include "config/csvMod_Language.h"
#include "config/csvquorvale_language_base.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/HallScene.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "net/PackCommand.h"
#include "services/sdk/SdkRecorder.h"
#include "support/Wav.h"
#include "support/LogCapture.h"
#include "support/hall/PopupFixture.h"
#include "support/net/LoopbackServer.h"

#include <chrono>
#include <thread>

namespace {

using bingo::Player;
using bingo::PlayerCurrentScene;
using engine::Prefs;
using engine::SecureStore;

// Each test works with one icon and one mid canvas. Open taps the icon, Screen looks for the popup
// under blackBg, and a table-driven test must close the popup before its next row opens it again.
// Player, Prefs and the setting-change counter are shared state that outlives a row, so every row
// sets what it is about to check.
class SettingsTest : public testsupport::PopupFixture {
protected:
    // Everything the popup reads (build settings, click sound, language tables, view bundle) is in
    // place before a test can open it. Level 5 with 120 experience keeps the player from counting
    // as brand new, which would block the popup outside the hall.
    SettingsTest() {
        bingo::BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        bingo::HallScene::RegisterTypes();
        // The restart loads the marker scene; the screen, its canvas and the event system stay for the next case.
        for (const char* name : {"EventSystem", "Canvas"}) {
            if (auto* go = engine::GameObject::Find(name)) engine::DontDestroyOnLoad(go);
        }
        WriteClip("Audio/Hall/Click_effect");
        mid_ = bingo::MidCanvasControl::Create();
        // The marker only counts, so a test sees a restart as restarts_ going up by one while no
        // start-up code runs.
        engine::SceneManager::RegisterScene(bingo::UISettings::kRestartScene, [this] { ++restarts_; });
        // The ids 10, 3 and 7 differ from the list positions 0, 1 and 2, so storing a position in
        // place of an id would be noticed.
        Write("/config/Mod_Language.csv", "Id,Name,DisplayName\r\n10,english,English\r\n3,spanish,Spanish\r\n"
                                          "7,brazilian portuguese,Portuguese\r\n");
        std::string texts = "text_id,text\r\n";
        // Each text spells out its own id, so an expected "t65008" shows exactly which entry the
        // screen looked up.
        for (int id = 65001; id <= 65011; ++id) texts += std::to_string(id) + ",t" + std::to_string(id) + "\r\n";
        Write("/config/quorvale_language_english.csv", texts);
        // Id 10 is the English row, which selects the language file written just above.
        Prefs::SetInt(bingo::GameSetting::kLanguageSetKey, 10);
        PackSettingsView();
        Player::currentScene = PlayerCurrentScene::PlayerAtHallScene;
        Player::level = 5;
        Player::exp = 120;
        Player::pid = 4242;
        AppServices_SettingChanges();
    }
    // The counting handler is static and was registered for this test, so it is removed with the
    // same command and function it was added with. The connections exist only in tests that called
    // OpenConnections, hence the null checks.
    ~SettingsTest() override {
        bingo::NetEventHandler::RomoveNetEvent(bingo::PackCommand::CC_SettingChange,
                                               bingo::PackageEventHandler::Function(&CountSettingChange));
        if (lobby_) lobby_->Destory();
        if (social_) social_->Destory();
    }

    // The relative path must start with a slash because it is appended directly to the persistent
    // folder. Binary mode keeps the line ends as given, so the "\r\n" of the tables is not altered
    // on Windows.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path file = persistentDir() + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Takes the resource path without its extension. The clip is silent but real, so the audio
    // channel has something to play and Clicked can recognise it by name.
    void WriteClip(const std::string& path) {
        const std::filesystem::path file = shippedDir() + "/Resources/" + path + ".wav";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << testsupport::SilentWav(1);
    }
    // Packs the view from the development content into the persistent folder. The same constant
    // gives both the bundle name and its relative path, so the two must stay equal. It is a void
    // method because ASSERT_TRUE returns from the enclosing function, which a constructor does not
    // allow.
    void PackSettingsView() {
        const std::string out = persistentDir() + "/" + bingo::ShowSetting::kBundle;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        engine::BundlePackOptions options;
        options.name = bingo::ShowSetting::kBundle;
        std::string error;
        ASSERT_TRUE(engine::PackBundleFolder(std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content/v1/bundles/uisetting",
                                             out, options, &error))
            << error;
    }

    // Static because the event takes a plain function without a fixture to write to. The value
    // carries over from test to test until it is set to zero.
    static inline int settingChanges_ = 0;
    static void CountSettingChange(const bingo::PackagePtr&) { ++settingChanges_; }
    // Zeroes the counter before registering, so nothing counted for an earlier test is left in it.
    static void AppServices_SettingChanges() {
        settingChanges_ = 0;
        bingo::NetEventHandler::AddNetEvent(bingo::PackCommand::CC_SettingChange,
                                            bingo::PackageEventHandler::Function(&CountSettingChange));
    }

    // Both connections open on their loopback servers; their objects survive scene changes, as the
    // client's do.
    void OpenConnections() {
        // Opens the hall connection first and then the social one. A failed ASSERT here ends only
        // this helper, so the calling test carries on and fails at its own checks.
        auto* lobbyObject = engine::GameObject::Create("NetLobby");
        engine::DontDestroyOnLoad(lobbyObject);
        lobby_ = lobbyObject->AddComponent<bingo::NetLobby>();
        lobby_->host = "127.0.0.1";
        lobby_->port = hallServer_.port();
        lobby_->ConnectHall();
        // The open flag is static and is polled while frames are stepped; connecting alone is not
        // taken as proof that it is set.
        ASSERT_TRUE(StepUntil([] { return bingo::NetLobby::hallNetHasOpen; }));
        auto* socialObject = engine::GameObject::Create("NetSocialContact");
        engine::DontDestroyOnLoad(socialObject);
        social_ = socialObject->AddComponent<bingo::NetSocialContact>();
        social_->ConnectServer("127.0.0.1", social_server_.port());
        // Waiting for one open connection on each server gives a later wait for zero its meaning:
        // the server really had a connection to lose.
        ASSERT_TRUE(social_server_.WaitForOpenConnections(1));
        ASSERT_TRUE(hallServer_.WaitForOpenConnections(1));
        ASSERT_TRUE(StepUntil([] { return bingo::NetSocialContact::SocialContactNetHasOpen; }));
    }

    // The settings icon in the hall's canvas; a tap opens the popup (one frame later it has started).
    bingo::UISettings* Open() {
        // The icon is built on the first call and reused afterwards, so a test can open the popup
        // many times. The extra frame lets the new components start before they are tapped.
        if (!icon_) {
            icon_ = Ui("SettingBtn", nullptr, {80, 80}, {80, 80});
            auto* image = icon_->AddComponent<engine::Image>();
            icon_->AddComponent<engine::Button>()->targetGraphic = image;
            icon_->AddComponent<bingo::ShowSetting>();
            Step();
        }
        // Tap steps two frames and one more follows, so the popup has three frames to appear. The
        // result is null when it was refused, which the brand-new-player test relies on.
        Tap(icon_);
        Step();
        return Screen();
    }
    // Looks only at the direct children of the background and returns the first that carries
    // UISettings. Null covers both a missing background and one without the popup, so tests also
    // use it to prove that the popup is closed.
    bingo::UISettings* Screen() const {
        if (!mid_->blackBg) return nullptr;
        for (int i = 0; i < mid_->blackBg->transform()->childCount(); ++i) {
            if (auto* s = mid_->blackBg->transform()->GetChild(i)->gameObject()->GetComponent<bingo::UISettings>()) {
                return s;
            }
        }
        return nullptr;
    }
    // The path is relative to the popup's root object, with slashes between levels, as in
    // "Music/MusicButton_ON/Text".
    engine::GameObject* Child(bingo::UISettings* s, const char* path) { return s->gameObject()->FindChild(path); }
    // A player's tap on the centre of the object, through the event system, then two frames.
    void Tap(engine::GameObject* go) {
        // On null this fails the test and leaves Tap before the object is used.
        ASSERT_NE(go, nullptr);
        // Objects created or moved in this frame may not be laid out yet, so the layout is brought
        // up to date before the screen point is computed.
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(go));
        // Press and release are both issued at the same point before any frame is stepped, so the
        // pointer cannot leave the object in between.
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }
    // Waits out the pop-open tween, so that presses land where the buttons are.
    void Settle() { StepSeconds(1.0f); }
    // True only while channel 1 is playing the click clip. Just the end of the name is compared,
    // so a folder prefix does not matter. Stop the channel before the press under test, or an
    // earlier click still sounding would count.
    bool Clicked() const {
        const auto& source = gm()->audio[1];
        return source && source->isPlaying() && source->clip && source->clip->name().ends_with("Click_effect");
    }
    void StopChannel1() {
        if (gm()->audio[1]) gm()->audio[1]->Stop();
    }

    bingo::MidCanvasControl* mid_ = nullptr;
    // Null until the first call of Open.
    engine::GameObject* icon_ = nullptr;
    // Grows through the whole test, so a test with several restarts compares it with the value
    // taken before each one.
    int restarts_ = 0;
    testsupport::LoopbackServer hallServer_;
    testsupport::LoopbackServer social_server_;
    // Both connection pointers stay null until OpenConnections creates the components.
    bingo::NetLobby* lobby_ = nullptr;
    bingo::NetSocialContact* social_ = nullptr;
};

// Only the exact text "2" switches off. The empty, missing and unknown values all read as on, so a
// damaged entry does not silence the game.
TEST_F(SettingsTest, StoredSwitchesAreOnUnlessTheyHoldTwo) {
    struct Case {
        const char* stored;  // null: missing
        bool on;
    };
    const Case cases[] = {{"1", true}, {"", true}, {nullptr, true}, {"2", false}, {"x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        // The stored sound key begins with an M, unlike the Player flag it belongs to.
        for (const char* key : {"Music_Off_ON", "MSound_Off_ON", "Voice_Off_ON"}) {
            if (c.stored) Prefs::SetString(key, c.stored);
            else Prefs::DeleteKey(key);
        }
        // The flags start at the opposite of the expected value, so the checks pass only if
        // opening the popup really sets them.
        Player::Music_Off_ON = Player::Sound_Off_ON = Player::Voice_Off_ON = !c.on;
        auto* screen = Open();
        ASSERT_NE(screen, nullptr);
        Step();
        EXPECT_EQ(Player::Music_Off_ON, c.on);
        EXPECT_EQ(Player::Sound_Off_ON, c.on);
        EXPECT_EQ(Player::Voice_Off_ON, c.on);
        EXPECT_EQ(screen->MusicButton_ON->activeSelf(), c.on);
        EXPECT_EQ(screen->SoundButton_ON->activeSelf(), c.on);
        EXPECT_EQ(screen->VoiceButton_ON->activeSelf(), c.on);
        screen->OnButton_X();
        Step(2);
        // A popup left open would be found again by the next row's Open and hide a failure there.
        ASSERT_EQ(Screen(), nullptr);
    }
}

// Each row goes through one full press: store the other state, open, press, then check the flag,
// the mute state, the stored value, the click, the posted event and the button shown.
TEST_F(SettingsTest, EachSwitchSetsItsFlagChannelsStoredValueClickAndPostsTheSettingChange) {
    OpenConnections();
    struct Case {
        const char* button;  // path under the popup
        bool on;             // what the press switches to
        const char* key;
        std::vector<int> channels;
        bool click;
    };
    // The rows cover both directions of each switch. Sound drives two channels, 1 and 3, and
    // switching it on is the one press that is expected to make no click.
    const Case cases[] = {
        {"Music/MusicButton_Off", true, "Music_Off_ON", {0}, true},
        {"Music/MusicButton_ON", false, "Music_Off_ON", {0}, true},
        {"Sound/SoundButton_Off", true, "MSound_Off_ON", {1, 3}, false},
        {"Sound/SoundButton_ON", false, "MSound_Off_ON", {1, 3}, true},
        {"Voice/VoiceButton_Off", true, "Voice_Off_ON", {2}, true},
        {"Voice/VoiceButton_ON", false, "Voice_Off_ON", {2}, true},
    };
    // Returns a reference to the flag itself. Any key other than the music and sound keys falls
    // through to voice, so a new key needs its own line.
    auto flagOf = [](const std::string& key) -> bool& {
        if (key == "Music_Off_ON") return Player::Music_Off_ON;
        if (key == "MSound_Off_ON") return Player::Sound_Off_ON;
        return Player::Voice_Off_ON;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The press turns the switch from the other state: that state is stored and the channels set so.
        Prefs::SetString(c.key, c.on ? "2" : "1");
        for (int ch : c.channels) gm()->audio[static_cast<std::size_t>(ch)]->mute = c.on;
        auto* screen = Open();
        ASSERT_NE(screen, nullptr);
        Settle();
        // The opening tap may have left a click on channel 1; it is silenced here so that Clicked
        // reports only the press below.
        StopChannel1();
        Step();
        // Cleared after the popup has opened, so the expected count of 1 belongs to the press
        // alone.
        settingChanges_ = 0;
        engine::GameObject* button = Child(screen, c.button);
        ASSERT_NE(button, nullptr);
        // The button must be visible before it is tapped. This also proves that the popup took
        // over the stored state, since that state decides which button is shown.
        ASSERT_TRUE(button->activeInHierarchy());
        Tap(button);
        EXPECT_EQ(flagOf(c.key), c.on);
        // Mute is the reverse of the switch: turning music on takes channel 0 from muted to not
        // muted.
        for (int ch : c.channels) EXPECT_EQ(gm()->audio[static_cast<std::size_t>(ch)]->mute, !c.on) << "channel " << ch;
        EXPECT_EQ(Prefs::GetString(c.key), c.on ? "1" : "2");
        EXPECT_EQ(Clicked(), c.click);
        EXPECT_EQ(settingChanges_, 1);
        // The ON button follows the flag on the next frame.
        Step();
        // Takes the part before the slash, so "Music/MusicButton_Off" gives "Music" and the path
        // checked is "Music/MusicButton_ON". Both directions therefore look at the same ON button.
        const std::string row = std::string(c.button).substr(0, std::string(c.button).find('/'));
        EXPECT_EQ(Child(screen, (row + "/" + row + "Button_ON").c_str())->activeSelf(), c.on);
        screen->OnButton_X();
        Step(2);
    }
}

TEST_F(SettingsTest, TheLanguageListStartsWithTheCurrentOneAndOnlyAnotherChoiceRestarts) {
    OpenConnections();
    auto* screen = Open();
    ASSERT_NE(screen, nullptr);
    auto* drop = screen->LanguageDropDown.get();
    ASSERT_NE(drop, nullptr);
    // The size is asserted first because the lines below index the options directly.
    ASSERT_EQ(drop->options.size(), 3u);
    EXPECT_EQ(drop->options[0].text, "English");
    EXPECT_EQ(drop->options[1].text, "Spanish");
    // The caption comes from the Name column with each word capitalised; the DisplayName column
    // says only "Portuguese".
    EXPECT_EQ(drop->options[2].text, "Brazilian Portuguese");

    // The current language: nothing happens.
    drop->onValueChanged.Invoke(0);
    Step(2);
    EXPECT_EQ(Prefs::GetInt(bingo::GameSetting::kLanguageSetKey), 10);
    EXPECT_EQ(restarts_, 0);
    EXPECT_EQ(Player::pid, 4242);
    EXPECT_TRUE(bingo::NetLobby::hallNetHasOpen);

    // Another one: stored, both connections closed, signed out, queue emptied, restart.
    mid_->AddPush(bingo::ABName::None, "", "", -1, nullptr, [] {}, false, true, 3, true);
    // Set so that the sign-out has something to clear; otherwise the check below would pass
    // without it.
    Player::isFBLogin = true;
    // Position 2 is the row with id 7, and 7 is the value expected in the store.
    drop->SetValue(2);
    Step(2);
    EXPECT_EQ(Prefs::GetInt(bingo::GameSetting::kLanguageSetKey), 7);
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(Player::pid, -1);
    EXPECT_FALSE(Player::isFBLogin);
    EXPECT_FALSE(Player::isAppleIdLogin);
    EXPECT_FALSE(bingo::NetLobby::hallNetHasOpen);
    EXPECT_FALSE(bingo::NetSocialContact::SocialContactNetHasOpen);
    EXPECT_TRUE(mid_->pushPrefabArr.empty());
    // The servers must see the connections end too; the client's flags alone would not show that
    // the sockets were closed.
    EXPECT_TRUE(hallServer_.WaitForOpenConnections(0));
    EXPECT_TRUE(social_server_.WaitForOpenConnections(0));
}

TEST_F(SettingsTest, EachLogOutDeletesExactlyItsKeysFromBothStores) {
    // "account" is in both this list and the credentials, so its removal is checked in each store
    // separately. "guide", "Music_Off_ON" and "other" belong to neither account and must survive.
    const std::vector<std::string> settings{"UserName", "UserFBId", "UserFBName", "account", "compensate",
                                            "userChooseHardLevelId", "AppleUserName", "AppleUserId", "guide",
                                            "Music_Off_ON", "LanguageSet"};
    const std::vector<std::string> credentials{"account", "AppleToken", "FB_AccessToken", "other"};
    struct Case {
        const char* name;
        bool facebook;
        std::vector<std::string> goneSettings;
        std::vector<std::string> goneCredentials;
    };
    // Each log-out leaves the other account's names, ids and token in place, while the shared
    // "account", "compensate" and "userChooseHardLevelId" go in both.
    const Case cases[] = {
        {"facebook", true, {"UserName", "UserFBId", "UserFBName", "account", "compensate", "userChooseHardLevelId"},
         {"account", "FB_AccessToken"}},
        {"apple", false, {"AppleUserName", "AppleUserId", "account", "compensate", "userChooseHardLevelId"},
         {"account", "AppleToken"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& k : settings) {
            // LanguageSet holds the integer id that picks the language file, so it must not be
            // overwritten with text.
            if (k != "LanguageSet") Prefs::SetString(k, "v-" + k);
        }
        for (const auto& k : credentials) ASSERT_TRUE(SecureStore::Set(k, engine::Secret("secret-" + k)));
        Player::pid = 4242;
        Player::isFBLogin = c.facebook;
        Player::isAppleIdLogin = !c.facebook;
        // The Apple token also lives in memory, so the log-out has to empty this copy as well as
        // the stored one.
        Player::appleToken = c.facebook ? "" : "apple-token-in-memory";
        bingo::sdk::SdkRecorder::Clear();
        const int before = restarts_;
        auto* screen = Open();
        ASSERT_NE(screen, nullptr);
        // For a signed-in Facebook player the login button logs out, which the false
        // IsShowFBLoginText confirms beforehand. The Apple handler is called directly because its
        // object is hidden in this build.
        if (c.facebook) {
            EXPECT_FALSE(screen->IsShowFBLoginText);
            screen->OnLoginButton();
        } else {
            screen->ForIos_LogOut_BtnClick();
        }
        Step(2);
        EXPECT_EQ(restarts_, before + 1);
        EXPECT_EQ(Player::pid, -1);
        EXPECT_FALSE(Player::isFBLogin);
        EXPECT_FALSE(Player::isAppleIdLogin);
        EXPECT_TRUE(Player::appleToken.empty());
        for (const auto& k : settings) {
            const bool gone = std::find(c.goneSettings.begin(), c.goneSettings.end(), k) != c.goneSettings.end();
            if (k == "LanguageSet") continue;
            EXPECT_EQ(Prefs::HasKey(k), !gone) << k;
        }
        for (const auto& k : credentials) {
            const bool gone = std::find(c.goneCredentials.begin(), c.goneCredentials.end(), k) != c.goneCredentials.end();
            EXPECT_EQ(SecureStore::Has(k), !gone) << k;
        }
        // Clearing the recorder at the start of the row makes these counts belong to one log-out.
        // Facebook's own log-out must not be called for an Apple player.
        EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("EventTracking", "OnActivityEnd").size(), 1u);
        EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("Facebook", "LogOut").size(), c.facebook ? 1u : 0u);
        EXPECT_EQ(Screen(), nullptr);
    }
}

TEST_F(SettingsTest, TheWayBackToTheHallCountsTheCompensationDownToZeroOnlyWhenTheNetworkIsFine) {
    struct Case {
        int stored;
        int used;
        bingo::GameNetStatu net;
        int left;
    };
    // 7 - 5 leaves 2, and 2 - 5 stops at 0 instead of going to -3. With any state but NetOk the
    // stored 2 stays as it is.
    const Case cases[] = {
        {7, 5, bingo::GameNetStatu::NetOk, 2},
        {2, 5, bingo::GameNetStatu::NetOk, 0},
        {2, 5, static_cast<bingo::GameNetStatu>(1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " - " + std::to_string(c.used));
        Prefs::SetInt("compensate", c.stored);
        Player::currentCompensateNum = c.used;
        bingo::AppState::GameNetStatu = c.net;
        Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
        auto* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->showBut->activeSelf()) << "shown outside the hall";
        screen->OnLobbyButton();
        Step(2);
        EXPECT_EQ(Prefs::GetInt("compensate"), c.left);
        EXPECT_EQ(Screen(), nullptr);
    }
    // The network state is global, so it is put back for the tests that follow.
    bingo::AppState::GameNetStatu = bingo::GameNetStatu::NetOk;
}

// Level 1 with no experience is what makes a player brand new here. The refusal comes first, so
// the second row also shows that it does not block a later opening.
TEST_F(SettingsTest, ABrandNewPlayerOpensTheSettingsInTheHallButNotInARoom) {
    struct Case {
        PlayerCurrentScene scene;
        bool opens;
    };
    const Case cases[] = {{PlayerCurrentScene::PlayerAtReadyScene, false},
                          {PlayerCurrentScene::PlayerAtHallScene, true}};
    Player::level = 1;
    Player::exp = 0;
    for (const auto& c : cases) {
        Player::currentScene = c.scene;
        auto* screen = Open();
        EXPECT_EQ(screen != nullptr, c.opens);
        // The queue must be empty in both rows: a refused popup that stayed queued could still
        // appear later.
        EXPECT_TRUE(mid_->pushPrefabArr.empty());
        if (screen) {
            EXPECT_FALSE(screen->showBut->activeSelf()) << "hidden in the hall";
            screen->OnButton_X();
            Step(2);
        }
    }
}

TEST_F(SettingsTest, TheScreenShowsVersionPlayerIdTextsAndTheAccountCaption) {
    struct Case {
        const char* version;  // null: no file
        bool facebook;
        const char* shown;
        const char* caption;
    };
    // A missing version file reads as "0.0.0", and the line end after "2.0.7" is not shown. The
    // caption id depends on the login: 65008 without Facebook, 65011 with it.
    const Case cases[] = {{nullptr, false, "0.0.0", "t65008"}, {"2.0.7\n", true, "2.0.7", "t65011"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Removes the file of the previous row or test first, so a null version really means that
        // there is no file.
        std::filesystem::remove(persistentDir() + "/version.txt");
        if (c.version) Write("/version.txt", c.version);
        Player::isFBLogin = c.facebook;
        auto* screen = Open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->text_Version->text(), c.shown);
        EXPECT_EQ(screen->text_ID->text(), "4242");
        EXPECT_EQ(screen->text_Lg->text(), c.caption);
        EXPECT_EQ(screen->IsShowFBLoginText, !c.facebook);
        EXPECT_FALSE(screen->ForIosObj->activeSelf());
        EXPECT_EQ(Child(screen, "HeadLine")->GetComponent<engine::Text>()->text(), "t65001");
        EXPECT_EQ(Child(screen, "Language/LanguageText")->GetComponent<engine::Text>()->text(), "t65006");
        EXPECT_EQ(Child(screen, "Music/MusicButton_ON/Text")->GetComponent<engine::Text>()->text(), "t65009");
        EXPECT_EQ(Child(screen, "Voice/VoiceButton_Off/Text")->GetComponent<engine::Text>()->text(), "t65010");
        screen->OnButton_X();
        Step(2);
    }
}

TEST_F(SettingsTest, TheBindAndUserInfoRepliesShowThePlayerAgainUntilTheScreenIsGone) {
    OpenConnections();
    auto* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Puts a package holding only a command id straight into the client's queue, so no server
    // reply is needed and the frame it arrives in is known.
    auto push = [this](bingo::PackCommand id) {
        lobby_->PushPackage(std::make_shared<bingo::Package>(static_cast<std::int32_t>(id)));
    };
    // 1004 at once.
    Player::pid = 5151;
    push(bingo::PackCommand::CC_RefreshUserInfoShowUI);
    Step(2);
    EXPECT_EQ(screen->text_ID->text(), "5151");
    // 153 half a second later, with the caption of a Facebook player.
    Player::pid = 6262;
    Player::isFBLogin = true;
    push(bingo::PackCommand::SC_TouristFBLogin_Ret);
    Step(2);
    // Still the old id after two frames, which shows that this reply is handled with a delay; the
    // 0.6 seconds below pass the half-second mark.
    EXPECT_EQ(screen->text_ID->text(), "5151");
    StepSeconds(0.6f);
    EXPECT_EQ(screen->text_ID->text(), "6262");
    EXPECT_EQ(screen->text_Lg->text(), "t65011");
    EXPECT_FALSE(screen->IsShowFBLoginText);
    // Closed: the handlers are gone with it.
    screen->OnButton_X();
    Step(2);
    // Capturing starts after the popup has closed, so lines logged by the earlier replies cannot
    // be found here.
    testsupport::LogCapture log(true);
    push(bingo::PackCommand::CC_RefreshUserInfoShowUI);
    Step(2);
    EXPECT_FALSE(log.Contains("UISettings  Player.pid:"));
}

TEST_F(SettingsTest, SupportAndStoreButtonsOpenTheMailAndStoreAddressesOfTheBuild) {
    auto* screen = Open();
    ASSERT_NE(screen, nullptr);
    Settle();
    Tap(Child(screen, "SupportButton"));
    Tap(Child(screen, "RateButton"));
    // The addresses are recorded in the order of the taps, support first. The size is asserted
    // before the list is indexed.
    const auto& urls = engine::Application::openedUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "mailto:support@bingo.invalid?subject=&body=");
    EXPECT_EQ(urls[1], "market://details?id=com.bingo.invalid");
    // A space becomes %20, not a plus sign, and a real plus is escaped, so the two cannot be
    // confused in a mail address.
    EXPECT_EQ(bingo::UISettings::MyEscapeURL("a b+c"), "a%20b%2Bc");
}

}  // namespace

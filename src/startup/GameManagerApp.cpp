// The application object's life: creation, the first frame, the frame step with the once-a-second pass,
// the user-info handlers, the scene switches and the small operations the scripts call.
#include "startup/GameManager.h"

#include "config/csvBigMapModel.h"
#include "config/csvIpModel.h"
#include "startup/LoginHooks.h"
#include "config/csvSystemUIBtnModel.h"
#include "config/GameSetting.h"
#include "content/ABManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafePath.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "startup/AppHooks.h"
#include "ui/UiHooks.h"
#include "ui/NetToSever.h"
#include "config/csvquorvale_language_base.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "lua/LuaScripts.h"
#include "base/BuildSettings.h"
#include "net/NetEventHandler.h"
#include "net/PlayerUpdates.h"
#include "base/Player.h"
#include "services/sdk/SdkRecorder.h"
#include "content/BundleAssets.h"
#include "startup/Helper.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace bingo {

namespace {

// Carries the one application object from creation through its first frame and frame steps to its
// destruction. Awake claims Instance and installs the hooks, Start registers the message handlers,
// takes the server addresses and starts the services, and Update runs the interpreter's
// housekeeping and the once-a-second pass. Start and Update return at once for an object that
// isn't Instance, and OnDestroy undoes just what that object set up. Scene switches go by
// Player::currentScene, and popups reach the mid canvas through AppHooks, where an unset hook
// means that nothing is shown.
constexpr const char* kProgressBundle = "Common/Prefab/prefab.abpack";

// Formats a date as eight digits, year first: 5 March 2024 gives "20240305". The time of day is
// dropped.
std::string YearMonthDay(const engine::DateTime& when) {
    using namespace std::chrono;
    const std::int64_t ticks = when.Ticks - engine::DateTime::UnixEpochTicks;
    std::int64_t dayNumber = ticks / engine::DateTime::TicksPerDay;
    // Integer division rounds toward zero, so a moment before 1970 would land a day late. One tick
    // before the epoch divides to day 0 with a negative remainder, and the step down gives day -1,
    // 19691231.
    if (ticks % engine::DateTime::TicksPerDay < 0) --dayNumber;
    const year_month_day ymd{sys_days{days{dayNumber}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// Bytes left after the read position: the reads past them would give zeros.
std::string SettingOr(const char* key, const char* fallback) {
    return BuildSettings::GetString(key).value_or(fallback);
}

}  // namespace

LuaEnv& GameManager::luaEnv() { return LuaEnv::Shared(); }

// Built at the first call and handed out by reference, so checks installed through
// SetProgressViewCheck and objects created by RefreshPass stay in the same list.
std::vector<GameManager::ProgressViewSlot>& GameManager::ProgressViewSlots() {
    static std::vector<ProgressViewSlot> slots = {
        {"ActiveProgressModel", {}, {}, false},
        {"MiNiGameProgressModel", {}, {}, false},
    };
    return slots;
}

// --- Creation and lifecycle.

void GameManager::SetProgressViewCheck(const std::string& templateName, std::function<bool()> instanceExists) {
    // A name that isn't in the list is ignored; no slot is added. After a null check is installed,
    // RefreshPass goes back to testing the object it created itself.
    for (auto& slot : ProgressViewSlots()) {
        if (slot.templateName == templateName) slot.instanceExists = instanceExists;
    }
}

GameManager* GameManager::CreateApplicationObject() {
    auto* go = engine::GameObject::Create("GameManager");
    // The sources are added before the component, so they are in place when Start collects them as
    // the sound channels. playOnAwake is off, which leaves the starting of sound to the stored
    // switches and later calls.
    for (int channel = 0; channel < 4; ++channel) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
    return go->AddComponent<GameManager>();
}

void GameManager::Awake() {
    // A second object leaves here before it touches the hooks, HostUrl or the interpreter, so
    // those stay with the first one.
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    engine::Application::SetTargetFrameRate(30);
    Instance = this;
    AppObject::Current = this;
    engine::DontDestroyOnLoad(gameObject());
    // The lambda holds a bare this, which is why OnDestroy has to clear the hook when this object
    // goes.
    UiHooks::LoadHallScene = [this] { LoadHallScene(); };
    GameSetting::LoadFont = [](const std::string& name) { return Helper::LoadFont(name); };
    // An address that is already set wins, then the override, then the build setting; with none of
    // them it stays empty.
    if (HostUrl.empty()) HostUrl = HostUrlOverride.empty() ? SettingOr("HostUrl", "") : HostUrlOverride;
    if (iOS_AppStoreId.empty()) iOS_AppStoreId = SettingOr("iOS_AppStoreId", "");
    Init();
}

void GameManager::Init() {
    LuaModuleLoader::Register(luaEnv());
    GameSetting::RegisterReaders();
}

// The order matters in places. The audio sources must be collected before the sound switches act
// on them by channel number, and the handlers are registered before the service start-up begins.
// The foreground clock is set last, so the time spent in this method isn't counted in it.
void GameManager::Start() {
    if (Instance.get() != this) return;
    engine::Log::Info("GameManager start");
    // Cleared first so that channel numbers match the positions of this object's own sources.
    audio.clear();
    for (auto* source : gameObject()->GetComponents<engine::AudioSource>()) audio.emplace_back(source);
    ApplySoundSwitches();
    RegisterHandlers();
    TakeServerAddresses();
    StartSdks();
    // Removes the images a001.jpg, a002.jpg and so on, up to the first missing number.
    DeleteLocalNextVersionImage(1);
    engine::Tweens::SetCapacity(1000, 500);
    try {
        // The callback can come after the object is gone. It therefore carries a Ref, which is
        // tested on the main thread just before use, and a late answer is dropped.
        engine::Ref<GameManager> self(this);
        sdk::SdkServices::AppAnalytics().CheckAndFixDependencies([self](const std::string& status) {
            // May run on a worker thread: the rest happens on the main thread.
            engine::MainThread::Post([self, status] {
                if (self) self->AppAnalyticsChecked(status);
            });
        });
    } catch (const std::exception& e) {
        // Covers an exception from starting the check; Start then goes on without analytics. Work
        // posted to the main thread runs later, outside this try.
        engine::Log::Error(std::string("340行 GameManager Start()方法  e.ToString():") + e.what());
    }
    if (engine::Application::isMobilePlatform()) {
        engine::Log::Info("客服SDK 初始化开始");
        sdk::SdkRecorder::Record({"CustomerService", "Init", {{"productId", SettingOr("EventTrackingProductId", "")}}});
        engine::Log::Info("客服SDK 初始化结束");
    }
    // The start of the foreground period is kept in two forms: wall-clock time and unscaled engine
    // seconds.
    UploadGameTime = engine::WallClock::Now();
    foregroundSince_ = engine::Time::unscaledTime();
    engine::Log::Info("GameManager 340行  Start() 方法结束");
}

void GameManager::ApplySoundSwitches() {
    const std::string music = engine::Prefs::GetString("Music_Off_ON");
    const std::string sound = engine::Prefs::GetString("MSound_Off_ON");
    const std::string voice = engine::Prefs::GetString("Voice_Off_ON");
    // "1" opens the channel and "2" closes it. Any other text, such as the empty one of a switch
    // that was never stored, leaves the channel as it is. Channels 0, 1 and 2 are music, sound and
    // voice; the fourth source has no stored switch here.
    const auto apply = [this](int channel, const std::string& value) {
        if (value == "1") OpenMusic(channel);
        else if (value == "2") CloseMusic(channel);
    };
    apply(0, music);
    engine::Log::Info("184行  Music_Off_On:" + music + "  MSound_Off_On:" + sound);
    apply(1, sound);
    apply(2, voice);
}

void GameManager::RegisterHandlers() {
    // Puts a handler at the front of a chain that can only be appended to: the present handlers
    // are taken off, the new one is added, and the old ones follow in their former order. A chain
    // of A, B becomes new, A, B.
    const auto first = [](PackCommand id, PackageEventHandler handler) {
        // 135 and 169 read from the read position as the package arrives, so they must run first: any
        // handler registered before them moves behind.
        const auto chain = NetEventHandler::ChainOf(static_cast<std::int32_t>(id));
        // A copy, because the removals below change the chain while this list is still needed to
        // put the handlers back.
        std::vector<PackageEventHandler> earlier = chain ? *chain : std::vector<PackageEventHandler>{};
        if (!earlier.empty()) {
            engine::Log::Warning("GameManager: handlers of " + std::to_string(static_cast<int>(id)) +
                                 " registered before the application object now run after it");
        }
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) NetEventHandler::RomoveNetEvent(id, *it);
        NetEventHandler::AddNetEvent(id, std::move(handler));
        for (auto& h : earlier) NetEventHandler::AddNetEvent(id, h);
    };
    // 129 and 213 are simply appended; their place among other handlers doesn't matter here.
    NetEventHandler::AddNetEvent(PackCommand::SC_GetUserInfo_Ret,
                                 PackageEventHandler::Bind(this, &GameManager::UserInfoFromServer));
    first(PackCommand::SC_BaseUpdate_Ret, PackageEventHandler::Bind(this, &GameManager::BaseInfoUpdate));
    first(PackCommand::SC_ItemUpdate_Ret, PackageEventHandler::Bind(this, &GameManager::ItemUpdate));
    NetEventHandler::AddNetEvent(PackCommand::SC_GetLevelUpMessage,
                                 PackageEventHandler::Bind(this, &GameManager::GetLevelUpMessage));
    registered_ = true;
}

void GameManager::OnDestroy() {
    // An object that never got through RegisterHandlers has nothing to take off. The handlers are
    // built again from the same object and method as at registration, so a handler added there
    // needs its counterpart here.
    if (registered_) {
        NetEventHandler::RomoveNetEvent(PackCommand::SC_GetUserInfo_Ret,
                                        PackageEventHandler::Bind(this, &GameManager::UserInfoFromServer));
        NetEventHandler::RomoveNetEvent(PackCommand::SC_BaseUpdate_Ret,
                                        PackageEventHandler::Bind(this, &GameManager::BaseInfoUpdate));
        NetEventHandler::RomoveNetEvent(PackCommand::SC_ItemUpdate_Ret,
                                        PackageEventHandler::Bind(this, &GameManager::ItemUpdate));
        NetEventHandler::RomoveNetEvent(PackCommand::SC_GetLevelUpMessage,
                                        PackageEventHandler::Bind(this, &GameManager::GetLevelUpMessage));
        registered_ = false;
    }
    // A duplicate destroyed by Awake also comes through here; the test keeps it from clearing the
    // hooks of the living instance.
    if (Instance.get() == this) {
        Instance = nullptr;
        AppObject::Current = nullptr;
        UiHooks::LoadHallScene = nullptr;
        GameSetting::LoadFont = nullptr;
    }
}

// Replaces the built-in addresses with the first row of the downloaded table. Without the file, or
// without a row, the addresses already in use stay. A read error is logged and the method goes on
// with whatever row the table can give.
void GameManager::TakeServerAddresses() {
    const std::string path = GetPersistentDataPathWithOutFile("config/Mod_Ip.csv");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Info("GameManager 227行 path9:  " + path + " 不存在");
        return;
    }
    try {
        csvIpModel::ReadFromCSV(csvIpModel::kPath);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GameManager Mod_Ip.csv: ") + e.what());
    }
    engine::Log::Info("GameManager 227行 开始赋值ip");
    const auto row = csvIpModel::GetFirstModel();
    if (!row) return;
    TakeHostUrlFromTable(row->GameManagerHostUrl);
    // Either connection may not exist yet; its address is then skipped and the other one is still
    // set.
    if (NetBase* hall = AppServices::HallNet.get()) {
        hall->host = row->HallIp;
        hall->port = row->HallPort;
    }
    if (NetBase* social = AppServices::SocialNet.get()) {
        // The social address is optional in the table; a row without it sets an empty host.
        social->host = row->SocialContactIp.value_or(std::string());
        social->port = row->SocialContactPort;
    }
    engine::Log::Info("GameManager 244行 赋值ip 完成 NetLobby.Instance.host:" + row->HallIp +
                      "  NetLobby.Instance.port:" + std::to_string(row->HallPort));
}

void GameManager::StartSdks() {
    // Keys and ids are deployment settings; they are handed to the services and never logged.
    if (engine::Application::isMobilePlatform()) {
        engine::Log::Info("GameAnalytics 初始化开始");
        sdk::SdkRecorder::Record({"GameAnalytics", "Initialize",
                                  {{"clientKey", SettingOr("GameAnalyticsClientKey", "").empty() ? "" : "***"},
                                   {"channel", "android"},
                                   {"version", "v" + engine::Application::version()}}});
        engine::Log::Info("GameAnalytics 初始化结束");
        engine::Log::Info("Attribution 初始化开始");
        sdk::SdkRecorder::Record({"Attribution", "Start",
                                  {{"devKey", SettingOr("AttributionDevKey", "").empty() ? "" : "***"}}});
        engine::Log::Info("Attribution 初始化结束");
        engine::Log::Info("EventTracking 初始化开始 debug:" + std::string(IsEidtModel ? "True" : "False"));
        sdk::SdkServices::EventTracking().Init([](const std::string& s) { initSuccessCallback(s); },
                                               [](const std::string& s) { initFailCallback(s); });
        engine::Log::Info("EventTracking 初始化结束");
    }
    engine::Log::Info(std::string("EventTracking 是否已初始化:") + (eventTrackingReady_ ? "True" : "False"));
}


// --- Frame step.

void GameManager::Update() {
    if (Instance.get() != this) return;
    const float now = static_cast<float>(engine::Time::time());
    // Scaled engine time is compared here. The stamp is read again after Tick, so the interval
    // runs from the end of the housekeeping, not from its start.
    if (now - lastLuaGCTime > LuaGCInterval) {
        luaEnv().Tick();
        lastLuaGCTime = static_cast<float>(engine::Time::time());
    }
    if (NextRefreshTime < now) RefreshPass();
}

// Creates missing progress views, then counts the hall entries down. The next pass is set from the
// present time, so a long frame causes one late pass and no catching up. With the last pass at
// 10.0 and this frame at 11.02, 1.02 s are subtracted and the next pass is due after 12.02.
void GameManager::RefreshPass() {
    const float now = static_cast<float>(engine::Time::time());
    // No view is created until the stored "init" is "true"; the countdowns below run regardless.
    if (engine::Prefs::GetString("init") == "true") {
        for (auto& slot : ProgressViewSlots()) {
            // The try sits inside the loop so that a failure in one view costs neither the other
            // view nor the countdowns, and NextRefreshTime is still moved on. Otherwise the pass
            // would run again on the next frame.
            try {
                const bool exists = slot.instanceExists ? slot.instanceExists() : static_cast<bool>(slot.created);
                if (exists) continue;
                std::error_code ec;
                // The bundle may not have been downloaded yet; the slot is quietly tried again on
                // the next pass.
                if (!std::filesystem::is_regular_file(GetPersistentDataPathWithOutFile(kProgressBundle), ec)) continue;
                auto view = BundleAssets::Load<engine::ViewTemplate>(kProgressBundle, slot.templateName);
                if (!view) {
                    // The pass repeats about once a second, so a missing template is reported a
                    // single time for each slot.
                    if (!slot.loggedMissing) {
                        slot.loggedMissing = true;
                        engine::Log::Error("GameManager: " + std::string(kProgressBundle) + " 中没有 " + slot.templateName);
                    }
                    continue;
                }
                slot.created = engine::Instantiate(view);
            } catch (const std::exception& e) {
                engine::Log::Error("GameManager " + slot.templateName + ": " + e.what());
            }
        }
    }
    const float elapsed = now - lastRefreshPassTime_;
    for (const auto& entry : hallEntryModelArr) {
        // The real elapsed time is taken off, so the last step can go below zero: 0.3 s less 1.02
        // s leaves -0.72. From then on the entry is no longer changed.
        if (entry && entry->countDownTime > 0) entry->countDownTime -= elapsed;
    }
    lastRefreshPassTime_ = now;
    NextRefreshTime = now + 1.0f;
}

// --- Messages.

void GameManager::PostRefreshUserInfo() { PlayerUpdates::PostRefreshUserInfo(); }

void GameManager::RefreshPlayerInfo() {
    engine::Log::Info("GameManager  RefreshPlayerInfo");
    // The request goes out without waiting. The new values are in place once the 129 reply has
    // passed through UserInfoFromServer.
    AppServices::SendOnHall(Package(PackCommand::CS_GetUserInfo));
}

void GameManager::TouristFaceBookLoginClick() {
    if (LoginHooks::TouristFaceBookLoginClick) LoginHooks::TouristFaceBookLoginClick();
}

// The message work is done in PlayerUpdates. These four members give the handler chain a target
// bound to this object, which OnDestroy can take off again.
void GameManager::UserInfoFromServer(const PackagePtr& pack) { PlayerUpdates::UserInfoFromServer(pack); }
void GameManager::BaseInfoUpdate(const PackagePtr& pack) { PlayerUpdates::BaseInfoUpdate(pack); }
void GameManager::ItemUpdate(const PackagePtr& pack) { PlayerUpdates::ItemUpdate(pack); }
void GameManager::GetLevelUpMessage(const PackagePtr& pack) { PlayerUpdates::GetLevelUpMessage(pack); }

// --- Scene switches.

void GameManager::BackToHall() {
    if (Player::currentScene == PlayerCurrentScene::PlayerAtHallScene) return;
    // The mid canvas is cleared before the scene load, so no popup is carried over into the hall.
    if (AppHooks::DestroyAllAndHidden) AppHooks::DestroyAllAndHidden();
    Player::hasGetSettlement = false;
    engine::SceneManager::LoadScene("1Main");
}

// The hall test comes last, inside BackToHall: a player already in the hall still gets the user
// info request and the dropped bundles, but no scene load.
void GameManager::LoadHallScene() {
    RefreshPlayerInfo();
    ABManager::DestoryGameResABWithGameId(Player::gameId);
    engine::Log::Info("load 1Main");
    BackToHall();
}

void GameManager::ResetAndLoadGame1() {
    Player::bingoRankDict.clear();
    Player::hasGetSettlement = false;
    Player::lastBingoRank = 0;
    // Set before the asynchronous load, not at its end. A second LoadGameSceneRoutine that
    // finishes after this no longer finds the player at the ready scene and doesn't load "Game1"
    // again.
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    Package click(182);
    click.Write(static_cast<std::int32_t>(0));  // BIClick Game_Begin
    AppServices::SendOnHall(click);
    engine::SceneManager::LoadSceneAsync("Game1");
}

void GameManager::LoadGameScene() {
    if (AppServices::StopGameSceneNetWatch) AppServices::StopGameSceneNetWatch();
    // The scene bundle is kept after its first load, so later entries skip the wait and the file
    // read. This way in doesn't test the current scene.
    if (GameSceneAB) {
        ResetAndLoadGame1();
        return;
    }
    StartRoutine(LoadGameSceneRoutine());
}

engine::Routine GameManager::LoadGameSceneRoutine() {
    co_await engine::Seconds(0.2f);
    const auto platform = engine::Application::platform();
    const bool desktop = platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::IPhonePlayer;
    // In the edit model on a desktop platform the scene is loaded without its bundle, and
    // GameSceneAB stays empty.
    if (IsEidtModel && desktop) {
        if (Player::currentScene == PlayerCurrentScene::PlayerAtReadyScene) ResetAndLoadGame1();
        co_return;
    }
    auto request = engine::WebRequest::Get(GetPersistentDataPath("Game/Game1/Game1Scene/game1scene.abpack"));
    request->Send();
    co_await request;
    engine::AssetBundlePtr bundle;
    if (!request->isError()) bundle = engine::AssetBundle::LoadFromMemory(request->data());
    // One test for two failures: a request that ended in an error and data that isn't a usable
    // bundle. The player stays in the present scene, and the music goes on because it is stopped
    // only after this point.
    if (!bundle) {
        hasPushGameScene = false;
        engine::Log::Error("准备跳场景，load场景AB包失败");
        co_return;
    }
    StopMusic(0);
    GameSceneAB = bundle;
    // The player may have left the ready scene during the wait and the read. The bundle is kept
    // for the next entry, but the scene isn't switched.
    if (Player::currentScene == PlayerCurrentScene::PlayerAtReadyScene) ResetAndLoadGame1();
}

// --- Popups.

void GameManager::ShowPrefabClick(ABName abName, const std::string& abPath, const std::string& assetName) {
    if (AppHooks::ShowPrefabClick) AppHooks::ShowPrefabClick(abName, abPath, assetName);
    else engine::Log::Warning("GameManager: no mid canvas, " + abPath + " " + assetName + " is not shown");
}

void GameManager::ShowPet() { ShowPrefabClick(ABName::UIPetPrefab, "UI/UIPet/uipet.abpack", "Pet"); }

void GameManager::HiddenEachDontDestoryCanvasBlackBgAndDestoryAllChild() {
    if (AppHooks::DestroyAllAndHidden) AppHooks::DestroyAllAndHidden();
}

void GameManager::WaitAndDoSthWithStartCoroutine(float waitTime, std::function<void()> callback) {
    StartRoutine(WaitAndDo(waitTime, std::move(callback)));
}

// The callback is taken by value so that the routine owns it through the wait; a reference could
// outlive the caller's object. An empty callback is allowed.
engine::Routine GameManager::WaitAndDo(float waitTime, std::function<void()> callback) {
    co_await engine::Seconds(waitTime);
    if (callback) callback();
}

engine::Routine GameManager::Close() { co_await engine::Seconds(0.04f); }

// --- Queries.

int GameManager::GetHallEntryModelCountDownTimeWithId(int systemUIId) const {
    for (const auto& entry : hallEntryModelArr) {
        if (entry && entry->Id == systemUIId && entry->countDownTime != 0) {
            return static_cast<int>(std::trunc(entry->countDownTime));
        }
    }
    return 0;
}

// Counts the levels whose collected pictures fill their grid: a level of 5 by 4 counts from 20
// pictures. Levels without table data, or whose grid isn't given as two numbers, are left out.
int GameManager::GetNumWhichGamePointGetAllPic() const {
    int count = 0;
    for (const auto& [level, pictures] : Player::pictureCountDict) {
        const auto row = csvBigMapModel::GetBigMapData(level);
        if (!row || row->RowsAndColumns.size() != 2) continue;
        // Casting the first factor makes the product 64-bit, so large table values can't overflow
        // an int.
        if (static_cast<std::int64_t>(pictures) >=
            static_cast<std::int64_t>(row->RowsAndColumns[0]) * row->RowsAndColumns[1]) {
            ++count;
        }
    }
    return count;
}

UserInfoModel GameManager::GetSelfUserInfoModel() const {
    UserInfoModel m;
    m.uid = std::to_string(Player::pid);
    m.name = Player::name;
    m.level = std::to_string(Player::level);
    m.exp = std::to_string(Player::exp);
    m.vipLevel = std::to_string(Player::vipLevel);
    m.vipPoint = std::to_string(Player::vipPoint);
    m.head = std::to_string(Player::head);
    m.iconFBId = Player::iconFBId;
    m.iconId = std::to_string(Player::iconId);
    m.loginTime = YearMonthDay(Player::loginTime);
    return m;
}

// Built on GetSelfUserInfoModel, so both give the same texts. "online" is a fixed "0", and
// iconFBId is in the model but not in this map. The result is a copy and doesn't follow later
// changes of Player.
std::map<std::string, std::string> GameManager::GetSelfUserInfoDic() const {
    const UserInfoModel m = GetSelfUserInfoModel();
    return {{"uid", m.uid},         {"name", m.name},         {"level", m.level},   {"exp", m.exp},
            {"vipLevel", m.vipLevel}, {"vipPoint", m.vipPoint}, {"head", m.head},     {"iconId", m.iconId},
            {"loginTime", m.loginTime}, {"online", "0"}};
}

engine::Sequence GameManager::rank_num_roll(int from, int to, engine::Text* text, const std::string& head,
                                            const std::string& end, float time) {
    // Computed in double because to - from can overflow an int when the two have opposite signs.
    const double diff = std::abs(static_cast<double>(to) - from);
    // From 3 to 10 the difference is 7, which gives 0.7 s; from 10 to 3 likewise. At a difference
    // of 10 the given time applies, and equal values give a duration of 0.
    const float duration = diff < 10 ? static_cast<float>(0.1 * diff) : time;
    engine::Ref<engine::Text> view = text;
    auto tween = engine::Tweens::Value(static_cast<float>(from), static_cast<float>(to), duration,
                                       [view, head, end](float v) {
                                           engine::Text* t = view.get();
                                           if (!t) return;
                                           // Rounding is downward: 3.7 shows as 3 on the way up,
                                           // and -2.5 shows as -3.
                                           const std::string number = std::to_string(static_cast<long long>(std::floor(v)));
                                           t->SetText(head.empty() ? number + end : head + number + end);
                                       });
    if (text) tween.SetTarget(text);
    engine::Sequence seq = engine::Tweens::CreateSequence();
    // The sequence isn't killed when it completes, so the caller can keep using it and has to end
    // it.
    seq.SetAutoKill(false);
    seq.Append(tween);
    return seq;
}

// The same roll as rank_num_roll, but appended to the caller's sequence, so it starts after what
// that already holds. Differences of 10 and more take a fixed second, and there is no end text.
void GameManager::rank_num_rollWithMainSeq(engine::Sequence& seq, int from, int to, engine::Text* text,
                                           const std::string& head) {
    const double diff = std::abs(static_cast<double>(to) - from);
    const float duration = diff < 10 ? static_cast<float>(0.1 * diff) : 1.0f;
    engine::Ref<engine::Text> view = text;
    auto tween = engine::Tweens::Value(static_cast<float>(from), static_cast<float>(to), duration,
                                       [view, head](float v) {
                                           engine::Text* t = view.get();
                                           if (!t) return;
                                           const std::string number = std::to_string(static_cast<long long>(std::floor(v)));
                                           t->SetText(head.empty() ? number : head + number);
                                       });
    if (text) tween.SetTarget(text);
    // Applies to the caller's whole sequence, not just to the roll added here.
    seq.SetAutoKill(false);
    seq.Append(tween);
}

// Grey is a material on the image, and turning it off sets none. The material is loaded in both
// directions, so if it can't be found the image stays as it is.
void GameManager::ImageGrey(engine::GameObject* go, bool isGrey) {
    auto material = engine::AssetCast<engine::Material>(engine::Resources::Load("ImageGrey", "Material"));
    if (!go || !material) return;
    auto* image = go->GetComponent<engine::Image>();
    if (!image) return;
    image->SetMaterial(isGrey ? material : nullptr);
}

float GameManager::GetStringWid(const engine::Font* font, std::string_view text, int fontSize, engine::FontStyle) {
    float width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // DecodeUtf8 moves pos past the character it reads, and the loop relies on that to end. A
        // character of several bytes thus adds one advance, not one for each byte; an empty text
        // gives 0.
        width += engine::TextGenerator::GlyphAdvance(engine::DecodeUtf8(text, pos), static_cast<float>(fontSize), font);
    }
    return width;
}

void GameManager::ApplicationQuit() { engine::Application::Quit(); }

}  // namespace bingo

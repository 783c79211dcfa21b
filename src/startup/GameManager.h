// The application object: one component on a scene object that survives every scene change, reached through
// Instance. It holds the process-wide state the shell and the scripts share (static), applies the stored
// sound switches, keeps the player's base values up to date from messages 129, 135, 169 and 213, drives the
// once-a-second pass and the interpreter's housekeeping, and switches back to the hall and into the game
// scene. Also the path operations for the persistent data folder and the shipped files, file and folder
// operations, the CSV cache and the audio channels. All calls on the main thread.
#pragma once

#include "config/CsvTable.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/platform/Secret.h"
#include "engine/tween/Tween.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "net/Package.h"
#include "startup/AppServices.h"
#include "startup/GameNetStatu.h"
#include "startup/UserInfoModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class AudioClip;
class Font;
class GameObject;
}  // namespace engine

namespace bingo {

class LuaEnv;
struct SystemUIBtnModel;
enum class ABName;

class GameManager : public engine::Component {
public:
    // --- Process-wide state. Nothing resets it in a run; ResetStatics is for tests.
    static inline engine::Ref<GameManager> Instance;
    static constexpr float LuaGCInterval = 1.0f;
    static inline std::string HostUrl;  // from the build setting "HostUrl" until the address table says
    static inline bingo::GameNetStatu GameNetStatu = bingo::GameNetStatu::NetOk;
    static inline bool hasInitGame = false;
    static inline bool NetHasDisreconnecFromEngine = false;
    static inline int hallHolidayId = -1;
    static inline float lastLuaGCTime = 0;
    static inline std::map<std::string, std::vector<std::uint8_t>> downLuaScriptDict;
    static inline bool IsEidtModel = false;
    static inline bool IsShowTestEditBtns = true;
    static inline std::vector<int> hallEntryIdArr;
    static inline std::vector<std::shared_ptr<SystemUIBtnModel>> hallEntryModelArr;
    static inline std::map<int, int> hallLimitedTimeActiveDic;
    static inline engine::AssetBundlePtr GameSceneAB;
    static inline int ApkBuildVersionCode = 210018;
    static inline engine::DateTime UploadGameTime;
    // The broker account of the login reply: memory only, never logged, stored or bound to the scripts.
    static inline std::string chatLoginName;
    static inline engine::Secret chatLoginPwd;
    static inline std::optional<AccessToken> FB_AccessToken;
    static inline bool IsOpenAutoGameRecord = false;
    static inline int AddBallTime_ForRecordTest = -1;
    static inline bool IsOpen_RecordCommonAwardCardInfo = false;
    static inline std::string iOS_AppStoreId;  // from the build setting "iOS_AppStoreId"
    static inline bool HasSmallVersionHotUpdate = false;
    static inline float NextRefreshTime = 0;
    // SDK handling.
    static inline bool isFirebaseInitialized = false;
    static inline bool hasReceivedPushToken = false;
    static inline std::vector<std::string> DynamicLinkArr;
    static inline bool HasDynamicLinkArrAllSendOver = false;

    // The one shared interpreter.
    static LuaEnv& luaEnv();

    // --- Instance state of the one object.
    int readyCounyDownNum = 0;
    int gameStatu = 0;
    int gameHasStartTime = 0;
    int cardNum = 0;
    std::vector<int> ballArr;
    std::vector<std::map<std::string, std::string>> userListArr;  // room player records
    int lastBingoNum = 0;
    int peopleNum = 0;
    engine::DateTime clickGameAndGetRoomTime, RoundSrartWaitTime, GameStartTime, TenBallPassTime, RoundEndTime;
    std::string loadShowTips;
    std::string serverVersionStr;
    std::string localVersionStr;
    std::vector<engine::Ref<engine::AudioSource>> audio;  // the audio channels, taken on the first frame
    std::map<std::string, std::shared_ptr<engine::AudioClip>> clipDict;
    bool hasPushGameScene = false;
    bool hasGetDataFor401 = false;
    bool isTestFriendModel = true;
    std::function<void()> TouristFaceBookLoginSuccessCallBack;
    engine::Ref<engine::Text> TestText;

    // Creates the application object as the start-up scene holds it: a scene object named "GameManager"
    // with the four channel audio sources and the component. A second one destroys itself.
    static GameManager* CreateApplicationObject();

    // --- Operations.
    // Registers the main module loader with the interpreter; run once, at the creation of the one instance.
    void Init();
    // Asks the hall server for the user info again (128); the reply arrives as 129.
    void RefreshPlayerInfo();
    // The Facebook binding of the signed-in guest (settings and friends screens, scripts); the sign-in
    // screens install its body.
    void TouristFaceBookLoginClick();
    // Handlers of 129, 135, 169 and 213. 135 and 169 read from the read position as the package arrives
    // (they are the first handlers of their ids). A message whose item count reaches past its body is
    // refused with a logged error and changes nothing.
    void UserInfoFromServer(const PackagePtr& pack);
    void BaseInfoUpdate(const PackagePtr& pack);
    void ItemUpdate(const PackagePtr& pack);
    void GetLevelUpMessage(const PackagePtr& pack);

    // Back to "1Main" unless the player is in the hall.
    void BackToHall();
    // Into "Game1", loading its scene bundle once.
    void LoadGameScene();
    // Opens a popup template of a bundle on the mid canvas's dim layer with the pop-open tween.
    void ShowPrefabClick(ABName abName, const std::string& abPath, const std::string& assetName);
    void ShowPet();
    static void HiddenEachDontDestoryCanvasBlackBgAndDestoryAllChild();
    void WaitAndDoSthWithStartCoroutine(float waitTime, std::function<void()> callback);
    // Whole seconds left (toward zero) of the first hall entry of that id with a countdown; 0 when none.
    int GetHallEntryModelCountDownTimeWithId(int systemUIId) const;
    int GetNumWhichGamePointGetAllPic() const;
    UserInfoModel GetSelfUserInfoModel() const;
    std::map<std::string, std::string> GetSelfUserInfoDic() const;
    // A number rolling from one value to another on a text; the duration is 0.1 s a unit below a
    // difference of 10 (either way), else time.
    engine::Sequence rank_num_roll(int from, int to, engine::Text* text, const std::string& head,
                                   const std::string& end, float time);
    void rank_num_rollWithMainSeq(engine::Sequence& seq, int from, int to, engine::Text* text,
                                  const std::string& head);
    void ImageGrey(engine::GameObject* go, bool isGrey);
    // Sum of the glyph advances of the text's characters at that size.
    static float GetStringWid(const engine::Font* font, std::string_view text, int fontSize,
                              engine::FontStyle style = engine::FontStyle::Normal);
    static void ApplicationQuit();
    // The event-tracking SDK's start callbacks.
    static void initSuccessCallback(const std::string& message);
    static void initFailCallback(const std::string& message);
    void InitGame() {}
    void ShowIconAnimationWithBigMapModel() {}
    engine::Routine Close();

    // Audio channels: 0 music, 1 sound effects, 2 voice, 3 a second sound-effect channel. A channel outside
    // the pool is a logged error and nothing happens; a clip missing from the resources plays nothing.
    // Plays on channels 0 and 2 (and every channel of PlayHallAudio and PlayAudioFromAssetBundle) take the
    // channel's own source; other channels the highest idle source of the pool, which grows by one source
    // when all are busy. A volume above 1 plays at 1.
    void OpenMusic(int channel);
    void CloseMusic(int channel);
    void StopMusic(int channel);
    // Stops every pooled source whose clip name starts with musicName.
    void StopMusic(const std::string& musicName);
    void PlayHallAudio(int index, const std::string& name, bool isloop, float volume);
    void PlayNewAudio(int channel, const std::string& name, bool loop, float volume);
    void PlayAudioWithLocalPath(int channel, const std::string& localPath, bool loop, float volume);
    // The clip is cached under abPath + "_" + name.
    void PlayAudioFromABPath(int channel, const std::string& abPath, const std::string& name, bool loop, float volume);
    // Sets no volume; channel 3 plays nothing while its own source is playing.
    void PlayAudio(int channel, const std::string& name, bool loop);
    void PlayClickAudio();
    // A missing asset plays the own source without a clip; a name ending in "bg_music" plays at 0.6.
    void PlayAudioFromAssetBundle(int channel, const std::string& videoPath, const std::string& videoName, bool loop);
    void PlayEffect(const std::string& name) { (void)name; }
    void PlayEffect(const engine::AssetBundlePtr& bundle) { (void)bundle; }
    // Applies the channel's stored switch to the source.
    void Settings(engine::AudioSource* source, int channel);

    // Progress views the once-a-second pass creates when their manager has no instance: template name in
    // "Common/Prefab/prefab.abpack" and how to tell whether the manager has one (installed by the managers;
    // unset: the object made from the template still lives).
    struct ProgressViewSlot {
        std::string templateName;
        std::function<bool()> instanceExists;
        engine::Ref<engine::GameObject> created;
        bool loggedMissing = false;
    };
    static std::vector<ProgressViewSlot>& ProgressViewSlots();

    // --- Paths. A relative path is "/"-separated without a leading "/" ("config/AllVersion.csv").
    // On a platform identity outside the supported five the path operations give the empty text.

    // persistent data folder + "/" + path: a plain file path.
    static std::string GetPersistentDataPathWithOutFile(std::string_view path);
    // "file://" + persistent data folder + "/" + path: a URL for the engine's web loader only.
    static std::string GetPersistentDataPath(std::string_view path);
    static std::string GetPERSISTENT_PATH_DATABASE();  // "file://"
    // Shipped-files folder + "/" + path; with "file://" in front on iPhone, the macOS editor and the
    // Windows desktop build.
    static std::string GetStreamingAssetsPath(std::string_view path);
    // "ios" on iPhone and the macOS editor, "android" elsewhere: the platform folder of resource URLs.
    static std::string GetPlatformName();
    // The path without its last n "/"-separated parts; empty when nothing would be left.
    static std::string GetLocalPathWithOutEndEngine(std::string_view path, int n);

    // --- Files. These raise std::filesystem::filesystem_error on a file-system failure unless stated.

    // Writes folder + "/" + name (creating its folder), replacing any old file through a temporary file and
    // a rename, so the file afterwards holds exactly the bytes. deleteOld is kept for callers: the old file
    // never survives either way.
    static void CreateFile(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes,
                           bool deleteOld);
    static void CreateFile(const std::string& folder, const std::string& name, std::string_view bytes,
                           bool deleteOld);
    // Deletes folder + "/" + name; a missing file is not an error.
    static void DeleteFile(const std::string& folder, const std::string& name);
    // Deletes the folder with everything in it, depth first, logging every file and folder; missing: nothing.
    static void deleteDirs(const std::string& folder);
    // Deletes everything inside the folder, keeping the folder; the first error ends it silently.
    static void DeleteFolder(const std::string& path);
    // Deletes "a00" + n + ".jpg", "a00" + (n + 1) + ".jpg", ... in the persistent data folder up to the first
    // number whose file is missing.
    static void DeleteLocalNextVersionImage(int n);

    // --- CSV cache: relative path exactly as passed to CsvMgr::ReadLocalCsv -> its table.
    static std::unordered_map<std::string, CsvTablePtr> AllCsvDic;

    // version_code.version of the current level's package version file (src/lua); "" when it is missing.
    static std::string GetGameVersion(int id);

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ApplySoundSwitches();
    void RegisterHandlers();
    void TakeServerAddresses();
    void StartSdks();
    void RefreshPass();
    void PostRefreshUserInfo();
    engine::AudioSource* ChannelSource(int channel) const;
    engine::AudioSource* IdleSource();
    // Own source for channels 0 and 2, the idle-source rule for the others.
    engine::AudioSource* NewAudioSource(int channel);
    void Play(engine::AudioSource* source, int channel, const std::shared_ptr<engine::AudioClip>& clip,
              std::optional<float> volume, bool loop);
    std::shared_ptr<engine::AudioClip> ResourceClip(const std::string& key, const std::string& path);
    void ResetAndLoadGame1();
    engine::Routine ShowPrefabRoutine(int abName, std::string abPath, std::string assetName);
    engine::Routine LoadGameSceneRoutine();
    engine::Routine WaitAndDo(float waitTime, std::function<void()> callback);
    void ShowPrefab(const engine::AssetBundlePtr& bundle, const std::string& assetName);

    bool registered_ = false;  // this instance's first frame ran and registered the handlers
    static inline float lastRefreshPassTime_ = 0;
    static inline bool eventTrackingReady_ = false;
};

}  // namespace bingo

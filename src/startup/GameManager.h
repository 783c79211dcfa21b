// The application object: one component on a scene object that survives every scene change, reached through
// Instance. It holds the process-wide state the shell and the scripts share (static), applies the stored
// sound switches, keeps the player's base values up to date from messages 129, 135, 169 and 213, drives the
// once-a-second pass and the interpreter's housekeeping, and switches back to the hall and into the game
// scene. The state, the path and file operations and the CSV cache live with their modules (AppState, Paths,
// CsvMgr); GameManager keeps their names. All calls on the main thread.
#pragma once

#include "base/AppObject.h"
#include "ui/AppAudio.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "base/UserInfoModel.h"
#include "config/CsvMgr.h"
#include "config/CsvTable.h"
#include "net/AppServices.h"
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
#include "services/sdk/SdkServices.h"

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

class GameManager : public AppAudio, public AppState, public Paths {
public:
    // The app-analytics session time-out (30 minutes) and the push topic.
    static constexpr std::int64_t kAppAnalyticsSessionTimeoutSeconds = 30 * 60;
    static constexpr const char* kPushTopic = "TestTopic";

    // --- Process-wide state: the fields of AppState. Nothing resets it in a run; ResetStatics is for tests.
    static inline engine::Ref<GameManager> Instance;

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
    // The scripts' way back to the hall (LuaCallHost.LoadHallScene, the disconnect panel's quit): the user
    // info asked again, the game's bundles dropped, then BackToHall.
    void LoadHallScene();
    // Into "Game1", loading its scene bundle once.
    void LoadGameScene();
    // Opens a popup template of a bundle on the mid canvas's dim layer with the pop-open tween.
    void ShowPrefabClick(ABName abName, const std::string& abPath, const std::string& assetName);  // the mid canvas's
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
    // Push token and push message from the app-analytics service; any thread. Only logged and passed on.
    static void OnTokenReceived(const std::string& sender, const std::string& token);
    static void OnMessageReceived(const std::string& sender, const sdk::PushMessage& e);
    // Once the app-analytics service is ready: connects the push handlers (their notifications are handed
    // to the main thread), subscribes to "TestTopic", asks for the notification permission, shows a line
    // in TestText when there is one and opens the app-analytics guard. Main thread.
    void InitializeFirebase();
    // The device's advertising id; "none" when the service has none, "" (logged) when it fails.
    static std::string GetAdvertisingID();
    // Asks the deep-link service for the short form of a long link; callBack (may be empty) gets (true,
    // short link), or (false, the error text) on a transport or HTTP error or an answer without a string
    // "shortLink" ("no shortLink"). The request is logged without its query, which holds the API key.
    void GetHTTPRequestShortLink(const std::string& longDynamicLink,
                                 std::function<void(bool success, const std::string& text)> callBack);
    void InitGame() {}
    void ShowIconAnimationWithBigMapModel() {}
    engine::Routine Close();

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
    // The manager of the slot with that template name installs how to tell it has an instance (null: removes).
    static void SetProgressViewCheck(const std::string& templateName, std::function<bool()> instanceExists);

    // --- CSV cache: relative path exactly as passed to CsvMgr::ReadLocalCsv -> its table.
    static inline std::unordered_map<std::string, CsvTablePtr>& AllCsvDic = CsvMgr::AllCsvDic;

    // version_code.version of the current level's package version file (src/lua); "" when it is missing.
    static std::string GetGameVersion(int id);

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The foreground time "T02" and the analytics sessions.
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void ApplySoundSwitches();
    void RegisterHandlers();
    void TakeServerAddresses();
    void StartSdks();
    // The app-analytics dependency check's answer, on the main thread: an error with the status, or the
    // service switched on, the push messaging set up and "T01" sent.
    void AppAnalyticsChecked(const std::string& status);
    void RefreshPass();
    void PostRefreshUserInfo();
    void ResetAndLoadGame1();
    engine::Routine LoadGameSceneRoutine();
    engine::Routine WaitAndDo(float waitTime, std::function<void()> callback);

    bool registered_ = false;  // this instance's first frame ran and registered the handlers
    static inline float lastRefreshPassTime_ = 0;
    static inline bool eventTrackingReady_ = false;
    // Unscaled seconds at the start of the foreground period (UploadGameTime is its wall-clock form).
    static inline double foregroundSince_ = 0;
};
ENGINE_RESET_HOOK(GameManager);

}  // namespace bingo

// LuaCallHost: the fixed, static API through which the scripts reach the shell (messages and connections,
// the error report, threads and tasks, time, logs and JSON, the player's, round's and map's state, assets
// from bundles, scene jumps, recommendations, audio and views). Compiled code uses the message operations
// and the common asset loader too. It keeps no state of its own.
//
// Main thread only, except the callbacks of OpenNewThread and CreateTask, which run on other threads. A
// callback that came from a Lua function never enters the interpreter there: it is handed to the main
// thread and runs at the start of the next frame (its results are dropped).
#pragma once

#include "engine/core/Engine.h"

#include "engine/assets/Asset.h"
#include "engine/core/Time.h"
#include "net/Package.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Component;
class GameObject;
class Sprite;
class Texture2D;
}  // namespace engine

namespace bingo {

class BigMapModel;
class LuaBehaviourCustomStart;
class NetBase;
struct SystemUIBtnModel;

// What a map node's component (CheckpointClick) is given when the node is set up for a level.
struct CheckpointSetup {
    std::shared_ptr<bingo::BigMapModel> BigMapModel;
    std::int32_t gameId = 0;
    std::string RootAssetName;   // "Game" + id + "Scene"
    std::string SceneAssetName;  // "game" + id + "scene.abpack"
    std::string SceneName;       // "Game" + id
};

// A length of time in 100 ns ticks, with the parts and totals the scripts read. Parts of a negative span
// are negative (toward zero), as a time span's are.
struct TimeSpan {
    std::int64_t Ticks = 0;

    static constexpr std::int64_t TicksPerMinute = 60 * engine::DateTime::TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;

    std::int32_t Days() const { return static_cast<std::int32_t>(Ticks / engine::DateTime::TicksPerDay); }
    std::int32_t Hours() const { return static_cast<std::int32_t>(Ticks / TicksPerHour % 24); }
    std::int32_t Minutes() const { return static_cast<std::int32_t>(Ticks / TicksPerMinute % 60); }
    std::int32_t Seconds() const { return static_cast<std::int32_t>(Ticks / engine::DateTime::TicksPerSecond % 60); }
    std::int32_t Milliseconds() const {
        return static_cast<std::int32_t>(Ticks / engine::DateTime::TicksPerMillisecond % 1000);
    }
    double TotalDays() const { return static_cast<double>(Ticks) / engine::DateTime::TicksPerDay; }
    double TotalHours() const { return static_cast<double>(Ticks) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(Ticks) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(Ticks) / engine::DateTime::TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(Ticks) / engine::DateTime::TicksPerMillisecond; }
};

// The calendar parts of a date-time (proleptic Gregorian), as the scripts read them.
struct CivilTime {
    std::int32_t Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    std::int32_t DayOfWeek = 1;  // 0 Sunday .. 6 Saturday
};
CivilTime ToCivil(engine::DateTime t);
// "yyyy-MM-dd HH:mm:ss".
std::string FormatDateTime(engine::DateTime t);

// A unit of work made by CreateTask: runs its callback once on the worker pool when started. Start, the
// state reads and Wait are safe from any thread.
class LuaTask {
public:
    explicit LuaTask(std::function<void()> callback) : callback_(std::move(callback)) {}
    // Starts the task; a second start is refused (false, warning).
    bool Start();
    bool IsStarted() const { return started_; }
    bool IsCompleted() const { return completed_; }
    // Blocks until the task has finished; false at once when it was never started.
    bool Wait() const;

private:
    static void Run(const std::shared_ptr<LuaTask>& self);
    std::function<void()> callback_;
    std::atomic<bool> started_{false};
    std::atomic<bool> completed_{false};
    std::weak_ptr<LuaTask> self_;
    friend class LuaCallHost;
};

class LuaCallHost {
public:
    // Client error report on the social-contact connection.
    static constexpr std::int32_t kClientErrorMessageId = 4126;
    static constexpr std::int32_t kLocalBingoZero = 1021;

    // --- Messages and connections. Connection type 1 is the hall connection, 2 the social-contact one;
    // any other type selects nothing and the call does nothing (no log line).
    static PackagePtr LuaNewPackage(std::int32_t id);
    static void LuaSendPackage(std::int32_t type, const PackagePtr& pack);
    // Queues the package as a local message on the connection's receive queue (warning first for 1021).
    static void LuaPushLocalMessage(std::int32_t type, const PackagePtr& pack);
    // 4126 with the event name, the entry count and each key and value, in the order given, on type 2.
    static void SendClientErrorToServer(const std::string& eventName,
                                        const std::vector<std::pair<std::string, std::string>>& record);
    // The connection of a type, or null.
    static NetBase* ConnectionOf(std::int32_t type);

    // --- Threads and tasks.
    // Starts a new thread that calls the callback once (see the top of this file for Lua callbacks).
    static void OpenNewThread(std::function<void()> callback);
    static std::shared_ptr<LuaTask> CreateTask(std::function<void()> callback, bool start);

    // --- Time. "Now" is the device's local time (engine::WallClock::Now).
    static void AddSecond(std::int32_t seconds);
    static bool IsShowDailybonus();
    static TimeSpan GetTimeSpanFromNowWithTime(engine::DateTime value);
    static std::string GetHallLeftTimeStr(std::int32_t value);
    // The local date-time as universal time, in whole seconds since the Unix epoch (toward zero) x 1000.
    static std::int64_t ConvertDateTiemp(engine::DateTime localTime);
    // Unix seconds (the text's first 10 characters) as local time. Text that is no whole number, or a
    // time outside years 1 to 9999, raises std::invalid_argument.
    static engine::DateTime GetTime(const std::string& timestamp);
    // Local midnight of 2020-11-5 plus 7 x week days, and 7 days later. Out of range: std::invalid_argument.
    static std::vector<engine::DateTime> GetDateTimeByWeekIndex(std::int32_t week);
    static void DubugLogNowTime(const std::string& file, const std::string& function, std::int32_t line);

    // --- Logs, JSON, device and files.
    static void DebugLog(const std::string& text);
    static void FirebaseCrash_Custom(const std::string& key, const std::string& value);
    static void FirebaseCrash_Log(const std::string& text);
    // A JSON object as its value; none for any other JSON value and for text that does not parse.
    static std::optional<nlohmann::ordered_json> GetDic_String_Obj(const std::string& text);
    // The same, but text that does not parse raises nlohmann::json::parse_error.
    static std::optional<nlohmann::ordered_json> GetJsonDic_String_Obj(const std::string& text);
    static std::string GetPlatform();
    static void SetSleepTimeOut(std::int32_t value);
    static bool FileExists(const std::string& fullPath);
    static std::string GetAssetsPath();
    // Test records, on the Windows editor only. The file goes under the shipped-files folder; a relative
    // path that would leave it is refused with an error log.
    static void SaveRecordJosnForTest(const nlohmann::ordered_json& record);
    static void SaveRecordJosnForTest(const std::string& relativePath,
                                      const std::vector<std::map<std::string, std::string>>& records);

    // --- Player, round and map state.
    static std::int32_t GetGameStatu();
    static std::int32_t GetGameId();
    static float GetGameHasStartTime();
    // The application object's ball list itself; null without the object.
    static std::vector<std::int32_t>* GetAllBalls();
    static std::int32_t GetUserChooseCardNum();
    static std::vector<std::int32_t> GetAllItemsID();
    static bool UseOneItem(std::int32_t itemId);
    static std::map<std::int32_t, std::int32_t>& GetBingoRank();
    static std::int32_t GetLastRank();
    static std::vector<std::int32_t> GetFinshRow(std::int32_t gameId);
    // Reward cells of the map table as maps in cell order ("Type", "Id", "Num"); an empty cell is none.
    using RewardCells = std::vector<std::optional<std::vector<std::pair<std::string, std::int32_t>>>>;
    static std::optional<RewardCells> GetRowProgressRewardArr(std::int32_t gameId, std::int32_t row);
    static std::optional<RewardCells> GetCompleteRewardArr(std::int32_t gameId);
    static std::optional<std::vector<std::int32_t>> GetPicRowsAndColumns(std::int32_t levelId);
    static void AddPetToArr(std::int32_t petId);
    static bool ShowOpenHalloweenProgress();
    static bool ShowHalloweenScore();
    static bool IsHallEntryArrContainItem(std::int32_t id);
    static std::string GetAllVersionPrefabVersion(const std::string& fileName);
    static std::string LuaGetGameVersion(std::int32_t id);

    // --- Assets. The common asset loader: the registered bundle of the path, else the bundle file under
    // the persistent data folder, loaded and registered. Failures give null ("GetAssetFromAB_nil" for a
    // missing or unreadable file); type "" matches any asset of the name.
    static engine::AssetPtr GetAssetFromAB(const std::string& abPath, const std::string& assetName,
                                           const std::string& type, std::int32_t gameId = 0,
                                           bool isMoreDic = false);
    static std::shared_ptr<engine::Sprite> GetItemImage(const std::string& name);
    static std::shared_ptr<engine::Sprite> GetIconImage(const std::string& name);
    static std::shared_ptr<engine::Sprite> GetAchievementImage(const std::string& name);
    static std::shared_ptr<engine::Sprite> GetHeadKuangImage(const std::string& name);
    static std::shared_ptr<engine::Sprite> GetThumbnailIconImage(const std::string& name, std::int32_t gameId);
    // Makes GetAssetFromAB the loader of BundleAssets and gives Player the picture sizes of the map table
    // (done at static initialisation; tests that reset those statics do it again).
    static void Install();
    static void InstallPictureSizes();

    // --- Scene jumps.
    static void LoadHallScene();
    static void LoadReadyScene();
    static void JumpSceneWhenGameOver();
    static void AddEnterTheGame(std::int32_t gameId);

    // --- Downloads and recommendations.
    static void AddRecommendModel(const std::shared_ptr<SystemUIBtnModel>& model);
    static void DownLoadEndWithSysId(std::int32_t sysId);
    static void DownLoadFail();

    // --- Audio, through the application object (nothing without it).
    static void ADDPlayAudio(std::int32_t channel, const std::string& name, bool loop);
    static void AddPlayHallAudio(std::int32_t channel, const std::string& name, bool loop);
    static void LuaPlayAudioFromAssetBundle(std::int32_t channel, const std::string& abPath,
                                            const std::string& clipName, bool loop);

    // --- Views.
    static engine::GameObject* GetMidCanvasBlackBg();
    static void SetMidCanvasCamera();
    static void ShowDailyProgressWithDownAnimation();
    static void HiddenDailyProgressWithUpAnimation();
    static void ShowBoom(engine::GameObject* parent);
    static engine::GameObject* CreatePinTuImage(float x, float y, float width, float height);
    static std::shared_ptr<engine::Sprite> ScaleTextureCutOut(const std::shared_ptr<engine::Texture2D>& texture,
                                                              float x, float y, float width, float height);
    // Pieces in the order top-left to bottom-right; empty for counts below 1 or pieces without pixels.
    static std::vector<std::shared_ptr<engine::Texture2D>> ScaleTextureCutOut(
        const std::shared_ptr<engine::Texture2D>& texture, std::int32_t rows, std::int32_t columns,
        std::int32_t margin);
    static bool MyRectangleContainsScreenPoint(engine::GameObject* image, engine::GameObject* point);
    static bool CheckIsLiuHai();
    // The new component, or null when the name resolves to no component type.
    static engine::Component* AddComponent(engine::GameObject* go, const std::string& typeName);
    static LuaBehaviourCustomStart* AddLuaBehaviourCustomStart(engine::GameObject* go, const std::string& luaPath,
                                                               const std::vector<std::int32_t>& messageIds);
    // Map nodes: scale, hidden picture counters and the node component's level (through Hooks).
    static void HandleGamePoint(const std::shared_ptr<BigMapModel>& model, engine::GameObject* node, float scale);
    // Runs HandlePointObj(child, true) on the scroll view content's direct children named "GamePointModel..."
    // once the picture counts have come from the server.
    static void RefreshHallMapPicProgressFromPlayerData(engine::GameObject* scrollView);
    // The picture progress "count/needed" of one node, and whether its progress parts show.
    static void HandlePointObj(engine::GameObject* node, bool show);

    // Operations of neighbouring parts that are installed by them; unset ones are skipped with a log line.
    struct Hooks {
        // The map node component CheckpointClick: set its fields, and read the level it opens (none when
        // the node has no such component).
        static inline std::function<void(engine::GameObject* node, const CheckpointSetup&)> setUpCheckpoint;
        static inline std::function<std::optional<std::int32_t>(engine::GameObject* node)> checkpointGameId;
        // AchievementCanvasControl's daily-progress operations.
        static inline std::function<void()> showDailyProgress;
        static inline std::function<void()> hideDailyProgress;
        static void ResetStatics();
    };
};
using LuaCallHostHooks = LuaCallHost::Hooks;
ENGINE_RESET_HOOK(LuaCallHostHooks);

}  // namespace bingo

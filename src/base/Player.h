// Player: the signed-in player's session state and the current play, in static fields (plain and public:
// scripts and screens read and write them), plus the small helpers the scripts use for pictures, items,
// tutorial steps, stored settings and time texts.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Canvas;
class GameObject;
class Sprite;
}

namespace bingo {

struct SystemUIBtnModel;
class HolidayActivityModel;
class BigMapModel;

enum class PlayerCurrentScene {
    PlayerAtLoadScene = 0,
    PlayerAtHallScene = 1,
    PlayerAtReadyScene = 2,
    PlayerAtGameScene = 3,
    PlayerAtGardenScene = 4,
    PlayerAtClubScene = 5,
    PlayerAtMiniGameScene = 6,
    PlayerAtMainLineScene = 7,
    PlayerAtDecorationSystemScene = 8,
    PlayerAtTargetSystemScene = 9,
    Other1 = 10,
    Other2 = 11,
    Other3 = 12,
    Other4 = 13,
    Other5 = 14,
    Other6 = 15,
};
// The value's name ("PlayerAtHallScene"), "Unknown" outside the enumeration.
const char* PlayerCurrentSceneName(PlayerCurrentScene s);

struct PlayerTask {
    std::int32_t id = 0;
    std::int32_t progress = 0;
};

// Main thread only, except last_heart_time, which is read and written only while holding heart_obj
// (receive threads reset it). appleToken is a secret: never log or print it.
class Player {
public:
    using IntMap = std::map<std::int32_t, std::int32_t>;

    // identity and profile
    static inline std::int64_t pid = -1;
    static inline std::string name;
    static inline std::int32_t level = 0, exp = 0, vipLevel = 0, vipPoint = 0;
    static inline std::int32_t head = 0;  // avatar index; 0 = no own avatar
    static inline std::int32_t iconId = 0;
    static inline std::string iconFBId;
    static inline std::shared_ptr<engine::Sprite> UserFBIconSp;
    static inline std::string account;
    static inline std::int32_t ClubId = 0, ClubRank_WeekNum = 0;
    static inline std::string frist_login_time;
    static inline engine::DateTime loginTime;
    static inline std::int32_t IsNewUser = 0;
    static inline std::int32_t userPassNumber = 0;

    // statistics
    static inline std::int32_t total_bingos = 0, total_cards = 0, total_puzzle = 0, total_excellent_mark = 0,
                               total_use_powerup = 0, total_open_chest = 0, total_send_gift = 0;

    // currencies and items
    static inline std::int32_t ticket = 0, gameTicket = 0, itemNum = 0;
    static inline std::int32_t oldTicketNum = 0, oldItenNum = 0;
    static inline IntMap itemDict;
    static inline std::int32_t UnReadMailNum = 0, ClubGiftBallNum = 0, ClubBallNum = 0;

    // sign-in
    static inline bool isFBLogin = false, isAppleIdLogin = false;
    static inline std::string appleToken;

    // timed awards
    static inline bool bNovice_gift = false;
    static inline engine::DateTime signTipsTime;
    static inline std::int32_t daily_award_time = 0;
    static inline engine::DateTime TargetAwardTime;
    static inline std::string Gift;

    // profile grades of the login reply
    static inline std::int32_t userConsumptionFrequencyGrade = 0, userConsumptionAmountGrade = 0, userWorth = 0,
                               WarningOfConsumptionInterval = 0, LoginIntervalEarlyWarning = 0;
    static inline double lastConsumePrice = 0, totalRechargeNum = 0;

    // scene and hall
    static inline PlayerCurrentScene currentScene = PlayerCurrentScene::PlayerAtLoadScene;
    static inline bool isFromLoginToHall = false, isFromHallToReady = false;
    static inline std::int32_t maxMapPage = 1;
    static inline bool showLevelUpModel = false;
    static inline bool hasDailyTaskToShow = false, hasGetSettlement = false, IsShowHallNotice = false,
                       CanShowEvaluate = false;
    static inline bool isOpenShopWithHallTopClick = false;
    static inline std::int32_t shop_tab = 1, rank_tab = 1, task_type = 0, missionID = 0, ad_video_type = 1,
                               whichShop = 0;
    static inline std::shared_ptr<SystemUIBtnModel> ClickSystemUIBtnModel;
    static inline std::shared_ptr<HolidayActivityModel> ClickHolidayActivityModel;

    // tutorial
    static inline bool hasOverGuide = false;
    static inline std::vector<std::string> guideProgressArr;

    // game, room and round
    static inline std::int32_t gameId = 1;
    static inline std::string gameSceneName, gameSceneABLocalPath;
    static inline std::int64_t gserver_workid = 0, gserver_roomid = 0, game_user_id = 0;
    static inline std::int32_t roundId = 0;
    static inline std::int16_t bingo_num = 0;
    static inline bool hasSelectCard = false, canJoinGame = false;
    static inline std::int32_t userChooseCardNum = 0;
    static inline std::int32_t userChooseHardLevelId = 1;
    static inline std::int32_t currentCompensateNum = 0, ShowTextCompensateNum = 0;
    static inline std::int32_t ballNumOfRobotFirstBingo = 0, roundNumForGame = 0, win = 0, winRate = 0;
    static inline IntMap bingoRankDict;
    static inline std::int32_t lastBingoRank = 0;
    static inline std::int32_t CurrentPetCardRound = 1;
    static inline std::vector<std::int32_t> GetPetArrInJieSuan;
    static inline std::int32_t EventGameRound = 0;
    static inline bool isShowEventGameGuide_CardChoose = false;
    static inline std::int32_t SignId_UseInGame = 0;

    // puzzle pictures
    static inline std::map<std::int32_t, std::vector<std::int32_t>> pictureDic;
    static inline bool hasGetPictrueCountFromServer = false;
    static inline IntMap pictureCountDict;
    static inline IntMap picturePageDic;

    // tasks and achievements
    static inline IntMap taskCompleted;
    static inline std::vector<std::int32_t> achievementArr;
    static inline std::int32_t userOverNum = 0;

    // server addresses
    static inline std::string lobby_cache_host;
    static inline std::int32_t lobby_cache_port = 0;
    static inline std::string game_cache_host;
    static inline std::int32_t game_cache_port = 0;

    // heartbeat: seconds since the last heartbeat reply, guarded by heart_obj
    static inline float last_heart_time = 0;
    static inline std::mutex heart_obj;

    // sound switches
    static inline bool Music_Off_ON = true, Sound_Off_ON = true, Voice_Off_ON = true;

    // seasonal event
    static inline IntMap halloweenId_gameIdDic, gameId_HalloweenProgressDic;

    // colours
    static inline bool isColor = false;
    static inline engine::Color Color1 = engine::Color::white(), Color2 = engine::Color::white(),
                                Color3 = engine::Color::white();

    // hooks and slots of the scripts
    static inline std::function<void()> l_Action;
    static inline bool isl_ActionStart = false, isl_ActionUpdate = false;
    static inline std::map<std::string, std::int32_t> l_cardDict;
    static inline std::int32_t l_cardCur = 0;
    static inline std::int32_t SpareInt1 = 0, SpareInt2 = 0, SpareInt3 = 0, SpareInt4 = 0, SpareInt5 = 0;
    static inline std::string SpareString1, SpareString2, SpareString3, SpareString4, SpareString5;
    static inline float SpareFloat1 = 0, SpareFloat2 = 0, SpareFloat3 = 0, SpareFloat4 = 0, SpareFloat5 = 0;

    // ad tuning
    static inline std::int32_t get_ticketForRewardVideo = 0, get_item_numForRewardVideo = 0;
    static inline std::int32_t InterstitialAdPercentOfDailyReward = 100, InterstitialAdPercentOfBackToMainScene = 100,
                               InterstitialAdPercentOfGameEnd = 100, InterstitialAdCount = 100,
                               InterstitialAdDistance = 100, InterstitialAdPercentOfHiddenPackage = 100,
                               RewardVideoCount = 100, RewardVideoAdPercentAfterMuchBingo_First = 100,
                               RewardVideoAdPercentAfterMuchBingo_Other = 100,
                               RewardVideoAdPercentAfterGetLevelUpReward = 100,
                               RewardVideoAdPercentAfterGetPicReward = 100, RewardVideo_Ad1_Count = 100,
                               RewardVideo_Ad1_interval1 = 100, RewardVideo_Ad2_Count = 100,
                               RewardVideo_RoundInterval2 = 100;
    static inline std::int32_t CurrentForRewardVideo_RoundInterval2 = 0;
    static inline bool IsShowBtnForRewardVideo_RoundInterval2 = false, IsAskUserWatchAdsAfterGameWithMuchBingo = false,
                       AdsAfterGameWithPicReward = false, IsShowInterstitialAdAfterGame = false;
    static inline std::string CurrentUseRewardPlaceId;

    // The one instance field; the system creates no instances itself.
    std::map<std::int32_t, PlayerTask> pTaskDict;

    // Items and pictures.
    static void AddItem(std::int32_t itemId, std::int32_t itemNum);
    static void UpdateItemDict(std::int32_t id, std::int32_t num);  // a missing item is not added
    static std::int64_t GetItemTotalCount();
    static void AddPicNum(std::int32_t playId, std::int32_t num);
    static void AddPic(std::int32_t themeId, const std::vector<std::int32_t>& picArr);
    static void AddSinglePic(std::int32_t playId, std::int32_t picId);
    static void AddPageInfo(std::int32_t playId, std::int32_t pageNum);
    static std::int32_t GetPageInfo(std::int32_t playId);  // 1 when there is none
    static void RefreshPageInfo(const BigMapModel* model, std::int32_t page);  // does nothing
    // Finished rows (from 0) of a game's puzzle picture, sized by picRowsAndColumns.
    static std::vector<std::int32_t> GetFinshRow(std::int32_t gameId);
    // The picture size of a level as {rows, columns}; installed by the script API. Unset: no size.
    static inline std::function<std::vector<std::int32_t>(std::int32_t)> picRowsAndColumns;

    // Tutorial.
    static void AddGuideForLua(const std::string& guideStep);
    static bool IsGuideForContain(const std::string& guideStep);

    // Stored settings.
    static void SetPlayerPrefsinfo(const std::string& key, std::int32_t v);
    static std::int32_t GetPlayerPrefsinfo(const std::string& key);
    static void SetPlayerGuidePrefsinfo(const std::string& key, const std::string& v);
    static std::string GetPlayerPrefsSign();
    static void L_SetcardDictId(std::int32_t id);
    // None when the page's setting is missing or empty; else l_cardDict.
    static std::optional<std::map<std::string, std::int32_t>> L_GetcardDictId(std::int32_t cardCur_L);

    // Time and device.
    static std::int64_t GetTikc();
    static std::string GetDate(std::int32_t date_);
    static std::string GetTime(float time);
    static std::string GetDeviceID();

    // The x and y of obj's world position as a screen point, in the local coordinates of the canvas's
    // rectangle (with the camera on the canvas's object, if any); (0, 0) without a canvas or an object.
    static engine::Vector2 GetScreenCoordinate(engine::Canvas* canvas, engine::GameObject* obj);

    // Asks the ad wrapper for the daily rewarded video and sets its cool-down; installed by the ad wrapper.
    static void ShowAds();
    static inline std::function<void(const std::string&)> showRewardVideo;
    static inline std::function<void(const std::string&, std::int32_t)> resetCountDownTime;

    // Heartbeat clock under its lock.
    static void ResetHeartTime();
    static float HeartTime();
    static void AdvanceHeartTime(float seconds);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(Player);

}  // namespace bingo

// Player helpers for pictures, items, time texts, the heartbeat clock, and the reset to start-up values.
#include "base/Player.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bingo {

// Stores num as the item's whole amount instead of adding to it: with 5 held, AddItem(id, 3)
// leaves 3. Unlike UpdateItemDict it creates the entry when the item is unknown.
void Player::AddItem(std::int32_t itemId, std::int32_t itemNum_) { itemDict[itemId] = itemNum_; }

void Player::UpdateItemDict(std::int32_t id, std::int32_t num) {
    auto it = itemDict.find(id);
    if (it != itemDict.end()) it->second = num;
}

// Sums in 64 bits, so two items of 2,000,000,000 give 4,000,000,000 where a 32-bit total would
// overflow. No items give 0.
std::int64_t Player::GetItemTotalCount() {
    std::int64_t total = 0;
    for (const auto& [id, num] : itemDict) total += num;
    return total;
}

// Writes only the count. AddPic and AddSinglePic call it after changing a list, so that
// pictureCountDict matches the size of the list in pictureDic; a direct call can set a count for
// which no list exists.
void Player::AddPicNum(std::int32_t playId, std::int32_t num) { pictureCountDict[playId] = num; }

// Keeps whichever list is longer. The lists are not merged: with {1, 2} stored, {3, 4, 5} replaces
// it and the count becomes 3.
void Player::AddPic(std::int32_t themeId, const std::vector<std::int32_t>& picArr) {
    auto it = pictureDic.find(themeId);
    if (it != pictureDic.end()) {
        // A list of equal or smaller size is dropped even if its ids differ, and the count stays
        // as it was. This keeps a short, older list from undoing pieces already collected.
        if (it->second.size() >= picArr.size()) return;
        it->second = picArr;
    } else {
        pictureDic[themeId] = picArr;
    }
    AddPicNum(themeId, static_cast<std::int32_t>(picArr.size()));
}

// Adds one piece to a list, creating the list on the first piece. The count is taken from the list
// afterwards, so it replaces any number that AddPicNum had set by itself.
void Player::AddSinglePic(std::int32_t playId, std::int32_t picId) {
    auto it = pictureDic.find(playId);
    if (it == pictureDic.end()) {
        pictureDic[playId] = {picId};
        AddPicNum(playId, 1);
        return;
    }
    auto& list = it->second;
    // A piece already held changes neither list nor count, so the count is not raised by repeats
    // added here.
    if (std::find(list.begin(), list.end(), picId) != list.end()) return;
    list.push_back(picId);
    AddPicNum(playId, static_cast<std::int32_t>(list.size()));
}

void Player::AddPageInfo(std::int32_t playId, std::int32_t pageNum) { picturePageDic[playId] = pageNum; }

// Looks the page up with find, since operator[] would insert a page 0 for every game asked about.
std::int32_t Player::GetPageInfo(std::int32_t playId) {
    auto it = picturePageDic.find(playId);
    return it == picturePageDic.end() ? 1 : it->second;
}

void Player::RefreshPageInfo(const BigMapModel*, std::int32_t) {}

// Tests each row for a full set of piece ids and returns the complete ones in ascending order. For
// size {2, 3} and pieces {0, 1, 2, 10, 12}, row 0 is complete, row 1 lacks 11, and the result is
// {0}.
std::vector<std::int32_t> Player::GetFinshRow(std::int32_t gameId_) {
    std::vector<std::int32_t> finished;
    const std::vector<std::int32_t> size = picRowsAndColumns ? picRowsAndColumns(gameId_) : std::vector<std::int32_t>{};
    // Also covers an unset picRowsAndColumns, which yields an empty vector; size[0] and size[1]
    // below need exactly two entries.
    if (size.size() != 2) return finished;
    auto it = pictureDic.find(gameId_);
    if (it == pictureDic.end()) return finished;
    const auto& pieces = it->second;
    const std::int32_t rows = size[0], columns = size[1];
    for (std::int32_t r = 0; r < rows; ++r) {
        bool complete = true;
        for (std::int32_t c = 0; c < columns; ++c) {
            // A piece id is row * 10 + column, both from 0: row 2, column 3 is 23. The ids in
            // pictureDic must follow the same numbering or no row is found complete.
            const std::int32_t id = c + r * 10;
            engine::Log::Info("rowArr 第" + std::to_string(r) + "行，第" + std::to_string(c) + "列   id:" +
                              std::to_string(id));
            // The scan goes on after a missing piece, so the log shows every cell of the row.
            if (std::find(pieces.begin(), pieces.end(), id) == pieces.end()) complete = false;
        }
        if (complete) {
            engine::Log::Info("第 " + std::to_string(r) + "行 完成");
            finished.push_back(r);
        }
    }
    return finished;
}

// Compares whole strings, case included. AddGuideForLua relies on this to keep each step in the
// list once.
bool Player::IsGuideForContain(const std::string& guideStep) {
    return std::find(guideProgressArr.begin(), guideProgressArr.end(), guideStep) != guideProgressArr.end();
}

// Prefix made from the player id, for example "42_" for pid 42. While pid still has its start
// value of -1 the result is "-1_", so take it again once pid is set.
std::string Player::GetPlayerPrefsSign() { return std::to_string(pid) + "_"; }

std::int64_t Player::GetTikc() { return engine::WallClock::Now().Ticks; }

namespace {
// At least two digits, as the "00" number format writes them (a sign before the digits).
std::string Two(long long v) {
    char buf[32];
    // The sign is written apart from the number because it would count towards the width of
    // %02lld: -5 would come out as "-5" instead of "-05".
    if (v < 0) std::snprintf(buf, sizeof buf, "-%02lld", -v);
    else std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}
}  // namespace

std::string Player::GetDate(std::int32_t date_) {
    // A time span of date_ seconds as [-][d.]hh:mm:ss.
    long long total = date_;
    const bool negative = total < 0;
    if (negative) total = -total;
    const long long days = total / 86400, hours = total / 3600 % 24, minutes = total / 60 % 60, seconds = total % 60;
    char buf[64];
    // The day part appears only from 86400 seconds on: 93784 gives "1.02:03:04", while -61 takes
    // the other branch and gives "-00:01:01".
    if (days > 0) std::snprintf(buf, sizeof buf, "%s%lld.%02lld:%02lld:%02lld", negative ? "-" : "", days, hours, minutes, seconds);
    else std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", negative ? "-" : "", hours, minutes, seconds);
    return buf;
}

// Fractions of a second are cut off and hours are not wrapped into days: 3725.5 gives "01:02:05"
// and 90000 gives "25:00:00". The arithmetic runs in double, so the subtractions add no float
// rounding.
std::string Player::GetTime(float time) {
    const double t = time;
    const double hours = std::floor(t / 3600.0);
    const double minutes = std::floor(t / 60.0 - hours * 60.0);
    const double seconds = std::floor(t - minutes * 60.0 - hours * 3600.0);
    return Two(static_cast<long long>(hours)) + ":" + Two(static_cast<long long>(minutes)) + ":" +
           Two(static_cast<long long>(seconds));
}

engine::Vector2 Player::GetScreenCoordinate(engine::Canvas* canvas, engine::GameObject* obj) {
    if (!canvas || !obj) return {};
    // Null when the canvas's transform is not a RectTransform; it is handed on to the conversion
    // as it is.
    const auto* rect = dynamic_cast<const engine::RectTransform*>(canvas->transform());
    const auto* camera = canvas->GetComponent<engine::Camera>();
    const engine::Vector3 world = obj->transform()->position();
    engine::Vector2 local{};
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {world.x, world.y}, camera, local);
    return local;
}

// The two hooks are independent: the cool-down is set even when no video hook is installed. The
// interval is read at the call, so a changed tuning value counts from the next call on.
void Player::ShowAds() {
    if (showRewardVideo) showRewardVideo("Reward_daily");
    if (resetCountDownTime) resetCountDownTime("Reward_daily", RewardVideo_Ad1_interval1);
}

// Takes heart_obj itself, and std::mutex is not recursive, so none of the three heartbeat methods
// may be called while the lock is already held.
void Player::ResetHeartTime() {
    std::lock_guard lock(heart_obj);
    last_heart_time = 0;
}

float Player::HeartTime() {
    std::lock_guard lock(heart_obj);
    return last_heart_time;
}

void Player::AdvanceHeartTime(float seconds) {
    std::lock_guard lock(heart_obj);
    // Reading, adding and writing back happen under one lock. Otherwise a receive thread's reset
    // could fall between them and be overwritten by the old time plus seconds.
    last_heart_time += seconds;
}

// Puts the static fields back to the values of their initializers in Player.h. A field added there
// needs a line here too, or its value survives the reset. Apart from the heartbeat clock nothing
// is locked, so this belongs on the main thread.
void Player::ResetStatics() {
    ResetHeartTime();
    pid = -1;
    name.clear();
    level = exp = vipLevel = vipPoint = 0;
    head = iconId = 0;
    iconFBId.clear();
    // Gives up only this reference; the sprite lives on while other owners hold it.
    UserFBIconSp.reset();
    account.clear();
    ClubId = ClubRank_WeekNum = 0;
    frist_login_time.clear();
    loginTime = {};
    IsNewUser = userPassNumber = 0;
    total_bingos = total_cards = total_puzzle = total_excellent_mark = total_use_powerup = total_open_chest =
        total_send_gift = 0;
    ticket = gameTicket = itemNum = 0;
    oldTicketNum = oldItenNum = 0;
    itemDict.clear();
    UnReadMailNum = ClubGiftBallNum = ClubBallNum = 0;
    isFBLogin = isAppleIdLogin = false;
    appleToken.clear();
    bNovice_gift = false;
    signTipsTime = {};
    daily_award_time = 0;
    TargetAwardTime = {};
    Gift.clear();
    userConsumptionFrequencyGrade = userConsumptionAmountGrade = userWorth = WarningOfConsumptionInterval =
        LoginIntervalEarlyWarning = 0;
    lastConsumePrice = totalRechargeNum = 0;
    currentScene = PlayerCurrentScene::PlayerAtLoadScene;
    isFromLoginToHall = isFromHallToReady = false;
    maxMapPage = 1;
    showLevelUpModel = false;
    hasDailyTaskToShow = hasGetSettlement = IsShowHallNotice = CanShowEvaluate = false;
    isOpenShopWithHallTopClick = false;
    shop_tab = 1;
    rank_tab = 1;
    task_type = 0;
    missionID = 0;
    ad_video_type = 1;
    whichShop = 0;
    ClickSystemUIBtnModel.reset();
    ClickHolidayActivityModel.reset();
    hasOverGuide = false;
    guideProgressArr.clear();
    gameId = 1;
    gameSceneName.clear();
    gameSceneABLocalPath.clear();
    gserver_workid = gserver_roomid = game_user_id = 0;
    roundId = 0;
    bingo_num = 0;
    hasSelectCard = canJoinGame = false;
    userChooseCardNum = 0;
    userChooseHardLevelId = 1;
    currentCompensateNum = ShowTextCompensateNum = 0;
    ballNumOfRobotFirstBingo = roundNumForGame = win = winRate = 0;
    bingoRankDict.clear();
    lastBingoRank = 0;
    CurrentPetCardRound = 1;
    GetPetArrInJieSuan.clear();
    EventGameRound = 0;
    isShowEventGameGuide_CardChoose = false;
    SignId_UseInGame = 0;
    pictureDic.clear();
    hasGetPictrueCountFromServer = false;
    pictureCountDict.clear();
    picturePageDic.clear();
    taskCompleted.clear();
    achievementArr.clear();
    userOverNum = 0;
    lobby_cache_host.clear();
    lobby_cache_port = 0;
    game_cache_host.clear();
    game_cache_port = 0;
    ResetHeartTime();
    Music_Off_ON = Sound_Off_ON = Voice_Off_ON = true;
    halloweenId_gameIdDic.clear();
    gameId_HalloweenProgressDic.clear();
    isColor = false;
    Color1 = Color2 = Color3 = engine::Color::white();
    l_Action = nullptr;
    isl_ActionStart = isl_ActionUpdate = false;
    // Clears the memory copy only. The stored pages stay, and EnterPage fills the map again from
    // them.
    l_cardDict.clear();
    l_cardCur = 0;
    SpareInt1 = SpareInt2 = SpareInt3 = SpareInt4 = SpareInt5 = 0;
    SpareString1.clear();
    SpareString2.clear();
    SpareString3.clear();
    SpareString4.clear();
    SpareString5.clear();
    SpareFloat1 = SpareFloat2 = SpareFloat3 = SpareFloat4 = SpareFloat5 = 0;
    get_ticketForRewardVideo = get_item_numForRewardVideo = 0;
    InterstitialAdPercentOfDailyReward = InterstitialAdPercentOfBackToMainScene = InterstitialAdPercentOfGameEnd =
        InterstitialAdCount = InterstitialAdDistance = InterstitialAdPercentOfHiddenPackage = RewardVideoCount =
            RewardVideoAdPercentAfterMuchBingo_First = RewardVideoAdPercentAfterMuchBingo_Other =
                RewardVideoAdPercentAfterGetLevelUpReward = RewardVideoAdPercentAfterGetPicReward =
                    RewardVideo_Ad1_Count = RewardVideo_Ad1_interval1 = RewardVideo_Ad2_Count =
                        RewardVideo_RoundInterval2 = 100;
    CurrentForRewardVideo_RoundInterval2 = 0;
    IsShowBtnForRewardVideo_RoundInterval2 = IsAskUserWatchAdsAfterGameWithMuchBingo = AdsAfterGameWithPicReward =
        IsShowInterstitialAdAfterGame = false;
    CurrentUseRewardPlaceId.clear();
    // The three hooks are dropped as well and must be installed again; until then GetFinshRow
    // returns no rows and ShowAds does nothing.
    picRowsAndColumns = nullptr;
    showRewardVideo = nullptr;
    resetCountDownTime = nullptr;
}

const char* PlayerCurrentSceneName(PlayerCurrentScene s) {
    switch (s) {
        case PlayerCurrentScene::PlayerAtLoadScene: return "PlayerAtLoadScene";
        case PlayerCurrentScene::PlayerAtHallScene: return "PlayerAtHallScene";
        case PlayerCurrentScene::PlayerAtReadyScene: return "PlayerAtReadyScene";
        case PlayerCurrentScene::PlayerAtGameScene: return "PlayerAtGameScene";
        case PlayerCurrentScene::PlayerAtGardenScene: return "PlayerAtGardenScene";
        case PlayerCurrentScene::PlayerAtClubScene: return "PlayerAtClubScene";
        case PlayerCurrentScene::PlayerAtMiniGameScene: return "PlayerAtMiniGameScene";
        case PlayerCurrentScene::PlayerAtMainLineScene: return "PlayerAtMainLineScene";
        case PlayerCurrentScene::PlayerAtDecorationSystemScene: return "PlayerAtDecorationSystemScene";
        case PlayerCurrentScene::PlayerAtTargetSystemScene: return "PlayerAtTargetSystemScene";
        case PlayerCurrentScene::Other1: return "Other1";
        case PlayerCurrentScene::Other2: return "Other2";
        case PlayerCurrentScene::Other3: return "Other3";
        case PlayerCurrentScene::Other4: return "Other4";
        case PlayerCurrentScene::Other5: return "Other5";
        case PlayerCurrentScene::Other6: return "Other6";
    }
    // Reached only by a number cast to the enumeration. The switch has no default, so compilers
    // can warn when a new scene lacks its case.
    return "Unknown";
}

}  // namespace bingo

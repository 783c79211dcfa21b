// Reader of the hall map's level table: game settings, card positions, holiday levels and reward lists.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

// A reward: exactly the keys "Type", "Id" and "Num". A list holds none where the text was malformed.
using BaseRewardModel = OrderedMap<std::string, int>;
using RewardList = std::vector<std::optional<BaseRewardModel>>;

class BigMapModel {
public:
    int Id = 0;
    std::string Name;
    int Map_Type = 0;  // 2: a holiday level
    int Server_Type = 0;
    int Ball_Type = 0;
    std::string Mutiple;
    int Multiple_ratio = 0;
    int Level_unlock = 0;
    int Ticket_cost = 0;
    int Ball_number = 0;
    int moreball_number = 0;
    int moreball_cost = 0;
    int moreball_times = 0;
    int mark_exp = 0;
    int mark_score = 0;
    int scoreitem_score = 0;
    int max_bingo = 0;
    int bingo_score = 0;
    int exchange_paper = 0;
    int puzzel_setting = 0;
    int opening_item = 0;
    std::string Ticket_rewards;
    int Event_id = 0;
    int Play_type = 0;
    int Card_type = 0;
    int Equal_ID = 0;
    std::vector<int> Card_pos;
    OrderedMap<int, int> Mark_expDic;
    OrderedMap<int, int> Mark_scoreDic;
    OrderedMap<int, int> Ticket_costDic;
    OrderedMap<int, RewardList> progress_rewardDic;  // row -> rewards
    RewardList Complete_rewardArr;
    std::vector<int> RowsAndColumns;
};

class csvBigMapModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<BigMapModel>> dict;  // level id -> row, replace
    static std::vector<std::shared_ptr<BigMapModel>> holidayArr;  // Map_Type 2 levels in table order, once each
    static OrderedMap<int, std::string> name;                     // " " under 0
    static OrderedMap<int, int> scaleID;                          // level -> picture pieces; set by the scripts
    static OrderedMap<int, int> gameId_halloweenIdDic;            // set by the scripts

    // Also sets every level's picture page to 1 in the player state.
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<BigMapModel> GetBigMapData(int id);
    static int GetBigMapCount();
    static int GetEvent_id(int id);  // -1 when absent
    static const std::vector<std::shared_ptr<BigMapModel>>& GetHolidayArr();
    static std::optional<std::vector<int>> GetCard_pos(int id);
    static int Getcard_sum(int gameid);  // scaleID entry, -1 when absent
    static const RewardList* GetRowProgressRewardArr(int gameId, int row);  // null when absent
    static const RewardList* GetCompleteRewardArr(int gameId);              // null when absent

    // Fill a level's reward fields from cell texts. A row number or reward field that is not a whole number
    // throws TableLoadError (rows stored before it stay).
    static void HandleProgressRewardStr(BigMapModel& bigMapModel, const std::string& ProgressRewardStr);
    static void HandleCompleteRewardStr(BigMapModel& bigMapModel, const std::string& CompleteRewardsStr, int page);
    // "Type#Id#Num"; none for an empty text or another number of fields.
    static std::optional<BaseRewardModel> CreateBaseRewardModel(const std::string& str);
    static void HandleMarkExp(BigMapModel& bigMapModel);                 // does nothing
    static void HandleMarkScore(BigMapModel& bigMapModel);               // does nothing
    static void GetPicRowsAndColumns(BigMapModel& model, int page);      // does nothing

    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvBigMapModel);

}  // namespace bingo

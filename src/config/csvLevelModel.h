// Reader of the player level table: experience, awards and challenge awards per level.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

struct LevelModel {
    int Level = 0;
    int Upgrade_exp = 0;
    std::string Awards;
    int Ticket_Awards = 0;
    int Card_num = 0;
    int Challenge_Awards1 = 0;
    int Challenge_Awards2 = 0;
    int Challenge_AwardsVIP = 0;
    int Festival_cost = 0;
    std::vector<int> Mark_exp;
    std::vector<OrderedMap<int, int>> AwardsArr;            // one {Id -> Num} per reward of Awards
    std::vector<OrderedMap<int, int>> Challenge_AwardsArr;  // filled by the scripts
};

class csvLevelModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<LevelModel>> dict;  // Level -> row, replace
    // A "Challenge_Awards" cell with fewer than three '#'-fields stops the load.
    static void ReadFromCSV(const std::string& path);
    // The level's row, else the last level in table order; none for an empty table. Logs the level asked.
    static std::shared_ptr<LevelModel> GetLevelData(int level);
    static std::shared_ptr<LevelModel> GetLevelDataMax(int level);  // the same without the log
    static std::optional<std::vector<int>> GetMark_exp(int level);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvLevelModel);

}  // namespace bingo

// Reader of the achievement table, by main line and rank and by id.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct AchievementModel {
    int Id = 0;
    std::string Name;
    int Mainline = 0;
    int Unlock_level = 0;
    int Rank_num = 0;
    std::string Achievement_type;
    std::string Complete_awards;
};

class csvAchievementModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<AchievementModel>> dict;        // Mainline * 1000 + Rank_num
    static OrderedMap<int, std::shared_ptr<AchievementModel>> dictWithId;  // Id
    // A Mainline whose key does not fit an int stops the load.
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<AchievementModel> GetAchievementData(int mainid, int index);
    static std::shared_ptr<AchievementModel> GetAchievementDataWithId(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvAchievementModel);

}  // namespace bingo

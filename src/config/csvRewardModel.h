// Reader of the rewards table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct RewardModel {
    int Id = 0;
    std::string Content;
    std::string RewardList;
    std::string RandomRange;
};

class csvRewardModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<RewardModel>> dict;  // Id -> row, keep first
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<RewardModel> GetItemData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvRewardModel);

}  // namespace bingo

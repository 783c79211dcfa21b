// Plain records that no reader fills, offered to the scripts as data holders.
#pragma once

#include "config/OrderedMap.h"

#include <string>
#include <vector>

namespace bingo {

struct JieSuanBaseRewardModel {
    int Type = 0;
    int Id = 0;
    int Num = 0;
};

struct BaseItemModel {
    int id = 0;
};

struct RankRewardItemDataModel {
    std::string medal_Id;
    std::vector<OrderedMap<std::string, std::string>> rewardArr;
};

struct RedisDataModel {
    int Index = 0;
    std::string IdString;
    std::vector<std::string> StringArr;
};

}  // namespace bingo

// Reader of the piggy-bank activity table: phases with their coins and rewards.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct Activity_PiggyBankModel {
    int Phase = 0;
    int Coin = 0;
    std::string Reward;
    std::string Goods;
    std::string Price;
    std::string Rate;
};

class CsvActivity_PiggyBankModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<Activity_PiggyBankModel>> dict;  // Phase -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<Activity_PiggyBankModel> GetActivity_PiggyBankModel(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(CsvActivity_PiggyBankModel);

}  // namespace bingo

// Reader of the bet levels table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct BetChangeModel {
    int Id = 0;
    std::string Name;
    int Unlock_level = 0;
    int Bet_num = 0;
};

class csvBetChangeModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<BetChangeModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<BetChangeModel> GetBetChangeData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvBetChangeModel);

}  // namespace bingo

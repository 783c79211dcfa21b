// Reader of the opening-item drop rates by card count.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>
#include <vector>

namespace bingo {

struct OpeningItems {
    int Id = 0;  // from "CardNumber"
    std::vector<std::string> Base_DropRate;
    std::vector<std::string> Activity_DropRate;
    int Chest_Rate = 0;
    int PowerUp_Rate = 0;  // not in the table
};

class csOpeningItemsModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<OpeningItems>> dict;  // keep first
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<OpeningItems> GetOpeningItemsId(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csOpeningItemsModel);

}  // namespace bingo

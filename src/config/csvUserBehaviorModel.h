// Reader of the user-behaviour thresholds, grouped by type in table order.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>
#include <vector>

namespace bingo {

struct UserBehaviorModel {
    int Id = 0;
    int Type = 0;
    float Value = 0;
};

class csvUserBehaviorModel : public csvModel {
public:
    // Type -> the rows of that type in table order, each as a one-entry map {Id -> row}.
    static OrderedMap<int, std::vector<OrderedMap<int, std::shared_ptr<UserBehaviorModel>>>> dict;
    static void ReadFromCSV(const std::string& path);
    // The last row of the type whose Id is id; none when there is none.
    static std::shared_ptr<UserBehaviorModel> GetItemData(int type, int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvUserBehaviorModel);

}  // namespace bingo

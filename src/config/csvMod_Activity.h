// Reader of the activity table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

struct ActivityModel {
    int Id = 0;
    std::string Name;
    int sysId = 0;  // from "SysId": the hall system-button id
    int Multiple = 0;
    int Condition = 0;
    std::vector<std::string> ItemId;
    int Time = 0;
};

class csvMod_Activity : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<ActivityModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<ActivityModel> GetItemData(int id);
    // The first row in table order whose sysId is systemUIId; none when no row has it.
    static std::shared_ptr<ActivityModel> GetModelWithSystemUIId(int systemUIId);
    // ItemId of the row when its Condition is 1, otherwise none.
    static std::optional<std::vector<std::string>> GetItemid_arr(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvMod_Activity);

}  // namespace bingo

// Reader of the activity buttons table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct ActiveBtnModel {
    int Id = 0;
    std::string ModelPrefabName;
    std::string ActiveName;
    std::string ShowPrefab;
};

class csvActiveBtnModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<ActiveBtnModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<ActiveBtnModel> GetItemData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvActiveBtnModel);

}  // namespace bingo

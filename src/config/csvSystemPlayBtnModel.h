// Reader of the system play buttons table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct SystemPlayBtnModel {
    int Id = 0;
    std::string BtnImageName;
    std::string SystemPlayName;
    std::string ShowPrefab;
};

class csvSystemPlayBtnModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<SystemPlayBtnModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<SystemPlayBtnModel> GetBigMapData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvSystemPlayBtnModel);

}  // namespace bingo

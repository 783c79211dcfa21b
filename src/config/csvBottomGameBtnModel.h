// Reader of the bottom mini-game buttons table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct BottomGameBtnModel {
    int Id = 0;
    std::string BtnImageName;
    std::string RootAssetName;
    std::string SceneAssetName;
    std::string SceneName;
};

class csvBottomGameBtnModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<BottomGameBtnModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<BottomGameBtnModel> GetBigMapData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvBottomGameBtnModel);

}  // namespace bingo

// Reader of the mini-game table, with the games in table order and those whose bundle is present.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>
#include <vector>

namespace bingo {

struct MiNiGameModel {
    int Id = 0;  // from "gameID"
    std::string gameName;
    int open = 0;
    int Rate = 0;
    std::string ShowPrefab;
    std::string ShowPrefabABLocalPath;  // "MiNiGame/" + id + "/" + id + ".abpack"
    bool isExist = false;               // that bundle is in the persistent data folder
};

class csvMod_minigame : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<MiNiGameModel>> dict;  // Id -> row, replace
    static std::vector<std::shared_ptr<MiNiGameModel>> DataArr;   // every row of the latest load
    static std::vector<std::shared_ptr<MiNiGameModel>> LocalExistArr;
    // Empties the two lists (not the map) first.
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<MiNiGameModel> GetItemData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvMod_minigame);

}  // namespace bingo

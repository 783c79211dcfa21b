// Mini-game table reader.
#include "config/csvMod_minigame.h"

#include "base/Paths.h"

#include <filesystem>

namespace bingo {

// Loads the mini-games into a map by Id and two lists that share the same row objects: all rows,
// and those whose bundle was on disk. The disk is checked during the load only, so a bundle that
// arrives later shows up after the next load.
OrderedMap<int, std::shared_ptr<MiNiGameModel>> csvMod_minigame::dict;
std::vector<std::shared_ptr<MiNiGameModel>> csvMod_minigame::DataArr;
std::vector<std::shared_ptr<MiNiGameModel>> csvMod_minigame::LocalExistArr;

void csvMod_minigame::ReadFromCSV(const std::string& path) {
    // The lists are appended to, so a second load would double them without this; the map replaces
    // by Id.
    DataArr.clear();
    LocalExistArr.clear();
    ForEachTableRow(path, "csvMod_minigame", [](const TableRow& row) {
        auto model = std::make_shared<MiNiGameModel>();
        model->Id = row.Int("gameID");
        model->gameName = row.Text("gameName");
        model->open = row.Int("open");
        model->Rate = row.Int("Rate");
        model->ShowPrefab = row.Text("ShowPrefab");
        const std::string id = std::to_string(model->Id);
        // Id 12 gives "MiNiGame/12/12.abpack".
        model->ShowPrefabABLocalPath = "MiNiGame/" + id + "/" + id + ".abpack";
        std::error_code ec;
        model->isExist =
            std::filesystem::is_regular_file(Paths::GetPersistentDataPathWithOutFile(model->ShowPrefabABLocalPath), ec);
        dict.InsertOrAssign(model->Id, model);
        // A repeated gameID appears here once per row, though the map keeps only the latest.
        DataArr.push_back(model);
        if (model->isExist) LocalExistArr.push_back(model);
    });
}

std::shared_ptr<MiNiGameModel> csvMod_minigame::GetItemData(int id) { return FindRow(dict, id); }

void csvMod_minigame::ResetStatics() {
    dict.clear();
    DataArr.clear();
    LocalExistArr.clear();
}

}  // namespace bingo

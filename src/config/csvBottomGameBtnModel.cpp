// Bottom mini-game buttons table reader.
#include "config/csvBottomGameBtnModel.h"

namespace bingo {

// Loads the bottom button rows, with their image, asset and scene names, into a map by Id.
// GetBigMapData here returns a button row from this map, not a map level. Equal Ids are replaced
// on loading and the others stay until ResetStatics.
OrderedMap<int, std::shared_ptr<BottomGameBtnModel>> csvBottomGameBtnModel::dict;

void csvBottomGameBtnModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvBottomGameBtnModel", [](const TableRow& row) {
        auto model = std::make_shared<BottomGameBtnModel>();
        model->Id = row.Int("Id");
        model->BtnImageName = row.Text("BtnImageName");
        model->RootAssetName = row.Text("RootAssetName");
        model->SceneAssetName = row.Text("SceneAssetName");
        model->SceneName = row.Text("SceneName");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<BottomGameBtnModel> csvBottomGameBtnModel::GetBigMapData(int id) { return FindRow(dict, id); }

void csvBottomGameBtnModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

// Activity buttons table reader.
#include "config/csvActiveBtnModel.h"

namespace bingo {

// Loads the activity button rows into a map by Id and looks them up there. A later row with the
// same Id replaces the earlier one, and loading again keeps Ids that the new table lacks until
// ResetStatics empties the map.
OrderedMap<int, std::shared_ptr<ActiveBtnModel>> csvActiveBtnModel::dict;

void csvActiveBtnModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvActiveBtnModel", [](const TableRow& row) {
        auto model = std::make_shared<ActiveBtnModel>();
        model->Id = row.Int("Id");
        model->ModelPrefabName = row.Text("ModelPrefabName");
        model->ActiveName = row.Text("ActiveName");
        model->ShowPrefab = row.Text("ShowPrefab");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<ActiveBtnModel> csvActiveBtnModel::GetItemData(int id) { return FindRow(dict, id); }

void csvActiveBtnModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

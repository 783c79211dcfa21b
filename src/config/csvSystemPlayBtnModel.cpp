// System play buttons table reader.
#include "config/csvSystemPlayBtnModel.h"

namespace bingo {

// Loads the system play button rows into a map by Id, where a later row replaces an earlier one
// with the same Id. Lookups give null for an unknown Id or before the load.
OrderedMap<int, std::shared_ptr<SystemPlayBtnModel>> csvSystemPlayBtnModel::dict;

void csvSystemPlayBtnModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvSystemPlayBtnModel", [](const TableRow& row) {
        auto model = std::make_shared<SystemPlayBtnModel>();
        model->Id = row.Int("Id");
        model->BtnImageName = row.Text("BtnImageName");
        model->SystemPlayName = row.Text("SystemPlayName");
        model->ShowPrefab = row.Text("ShowPrefab");
        // Reached only when the cells above were read without error, so no half-filled row is
        // stored.
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<SystemPlayBtnModel> csvSystemPlayBtnModel::GetBigMapData(int id) { return FindRow(dict, id); }

void csvSystemPlayBtnModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

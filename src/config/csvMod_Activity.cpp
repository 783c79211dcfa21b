// Activity table reader.
#include "config/csvMod_Activity.h"

namespace bingo {

// Stores the activity rows by Id and finds them again by Id or by the system button they belong
// to. The item list of a row is given out only under its Condition.
OrderedMap<int, std::shared_ptr<ActivityModel>> csvMod_Activity::dict;

void csvMod_Activity::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvMod_Activity", [](const TableRow& row) {
        auto model = std::make_shared<ActivityModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        model->sysId = row.Int("SysId");
        model->Multiple = row.Int("Multiple");
        model->Condition = row.Int("Condition");
        // The ids stay text, and an empty cell gives a list with one empty string, not an empty
        // list.
        model->ItemId = SplitKeep(row.Text("ItemId"), '#');
        model->Time = row.Int("Time");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<ActivityModel> csvMod_Activity::GetItemData(int id) { return FindRow(dict, id); }

std::shared_ptr<ActivityModel> csvMod_Activity::GetModelWithSystemUIId(int systemUIId) {
    // The map is keyed by Id, so a search by sysId has to walk the rows.
    for (const auto& [id, model] : dict) {
        if (model->sysId == systemUIId) return model;
    }
    return nullptr;
}

std::optional<std::vector<std::string>> csvMod_Activity::GetItemid_arr(int id) {
    const auto model = GetItemData(id);
    // A missing row and a Condition other than 1 look the same to the caller.
    if (!model || model->Condition != 1) return std::nullopt;
    return model->ItemId;
}

void csvMod_Activity::ResetStatics() { dict.clear(); }

}  // namespace bingo

// User-behaviour threshold table reader.
#include "config/csvUserBehaviorModel.h"

namespace bingo {

// Rows are grouped by Type as the table is read, and a lookup scans the group of one type. Reading
// appends to what is already held, so ResetStatics has to come before a fresh read or the rows
// stand twice.
OrderedMap<int, std::vector<OrderedMap<int, std::shared_ptr<UserBehaviorModel>>>> csvUserBehaviorModel::dict;

void csvUserBehaviorModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvUserBehaviorModel", [](const TableRow& row) {
        auto model = std::make_shared<UserBehaviorModel>();
        model->Id = row.Int("Id");
        model->Type = row.Int("Type");
        model->Value = row.Float("Value");
        auto* list = dict.Find(model->Type);
        // The first row of a type creates its empty list; Find is asked again because the earlier
        // lookup gave null.
        if (list == nullptr) {
            dict.InsertOrAssign(model->Type, {});
            list = dict.Find(model->Type);
        }
        OrderedMap<int, std::shared_ptr<UserBehaviorModel>> entry;
        entry.InsertOrAssign(model->Id, model);
        list->push_back(std::move(entry));
    });
}

std::shared_ptr<UserBehaviorModel> csvUserBehaviorModel::GetItemData(int type, int id) {
    const auto* list = dict.Find(type);
    if (list == nullptr) return nullptr;
    std::shared_ptr<UserBehaviorModel> found;
    // The scan runs to the end instead of stopping at a hit, so of two rows with the same Id the
    // later one wins.
    for (const auto& entry : *list) {
        if (const auto* model = entry.Find(id)) found = *model;
    }
    return found;
}

void csvUserBehaviorModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

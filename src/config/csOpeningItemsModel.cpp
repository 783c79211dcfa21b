// Opening-item drop-rate table reader.
#include "config/csOpeningItemsModel.h"

namespace bingo {

// Loads the drop-rate rows into a map keyed by card number and looks them up there. Loading does
// not empty the map, so a row already stored under a number outlasts a second load until
// ResetStatics.
OrderedMap<int, std::shared_ptr<OpeningItems>> csOpeningItemsModel::dict;

void csOpeningItemsModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csOpeningItemsModel", [](const TableRow& row) {
        auto model = std::make_shared<OpeningItems>();
        model->Id = row.Int("CardNumber");
        // The rates stay as text pieces; no number check happens on them here.
        model->Base_DropRate = SplitKeep(row.Text("Base_DropRate"), '|');
        model->Activity_DropRate = SplitKeep(row.Text("Activity_DropRate"), '|');
        model->Chest_Rate = row.Int("Chest_Rate");
        dict.TryAdd(model->Id, model);
    });
}

std::shared_ptr<OpeningItems> csOpeningItemsModel::GetOpeningItemsId(int id) { return FindRow(dict, id); }

void csOpeningItemsModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

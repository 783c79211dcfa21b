// Bet levels table reader.
#include "config/csvBetChangeModel.h"

namespace bingo {

// Loads the bet levels into a map by Id and looks them up there. The unlock level and bet are
// stored as read, without comparing rows, and a second load replaces equal Ids while keeping the
// rest until ResetStatics.
OrderedMap<int, std::shared_ptr<BetChangeModel>> csvBetChangeModel::dict;

void csvBetChangeModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvBetChangeModel", [](const TableRow& row) {
        auto model = std::make_shared<BetChangeModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        model->Unlock_level = row.Int("Unlock_level");
        model->Bet_num = row.Int("Bet_num");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<BetChangeModel> csvBetChangeModel::GetBetChangeData(int id) { return FindRow(dict, id); }

void csvBetChangeModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

// Piggy-bank activity table reader.
#include "config/CsvActivity_PiggyBankModel.h"

namespace bingo {

// Shared by the whole process; readers and ResetStatics work on this one map.
OrderedMap<int, std::shared_ptr<Activity_PiggyBankModel>> CsvActivity_PiggyBankModel::dict;

// Adds to what dict already holds: reading a second table replaces rows with the same Phase and
// keeps the others. Call ResetStatics first for a fresh start.
void CsvActivity_PiggyBankModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "CsvActivity_PiggyBankModel", [](const TableRow& row) {
        auto model = std::make_shared<Activity_PiggyBankModel>();
        model->Phase = row.Int("Phase");
        model->Coin = row.Int("Coin");
        model->Reward = row.Text("Reward");
        model->Goods = row.Text("Goods");
        model->Price = row.Text("Price");
        model->Rate = row.Text("Rate");
        dict.InsertOrAssign(model->Phase, model);
    });
}

std::shared_ptr<Activity_PiggyBankModel> CsvActivity_PiggyBankModel::GetActivity_PiggyBankModel(int id) {
    return FindRow(dict, id);
}

// Rows already handed out survive, since their holders share ownership.
void CsvActivity_PiggyBankModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

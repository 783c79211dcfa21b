// Item table reader.
#include "config/csvItemModel.h"

namespace bingo {

// Keeps the item rows in a map by Id and answers two lookups: the whole row, or one rate text
// picked by item and card count. The load leaves the per-card rates empty, so the second lookup
// gives none until other code adds them to the row.
OrderedMap<int, std::shared_ptr<ItemModel>> csvItemModel::dict;

void csvItemModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvItemModel", [](const TableRow& row) {
        auto model = std::make_shared<ItemModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        model->Rate_type = row.Int("Rate_type");
        model->Rate = row.Int("Rate");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<ItemModel> csvItemModel::GetItemData(int id) { return FindRow(dict, id); }

std::optional<std::string> csvItemModel::GetItemOddsData(int id, int card_num) {
    const auto model = GetItemData(id);
    if (!model) return std::nullopt;
    const std::string* odds = model->card_DaubRate_dict.Find(card_num);
    if (odds == nullptr) return std::nullopt;
    // Copies the text out, so the caller keeps no pointer into the row's map.
    return *odds;
}

void csvItemModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

// Rewards table reader.
#include "config/csvRewardModel.h"

namespace bingo {

// Loads the reward rows into a map by Id and looks them up there, with null for an unknown Id.
OrderedMap<int, std::shared_ptr<RewardModel>> csvRewardModel::dict;

void csvRewardModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvRewardModel", [](const TableRow& row) {
        auto model = std::make_shared<RewardModel>();
        model->Id = row.Int("Id");
        model->Content = row.Text("Content");
        model->RewardList = row.Text("RewardList");
        model->RandomRange = row.Text("RandomRange");
        // TryAdd keeps the row already stored, so neither a repeated Id nor a second load changes
        // it until ResetStatics.
        dict.TryAdd(model->Id, model);
    });
}

std::shared_ptr<RewardModel> csvRewardModel::GetItemData(int id) { return FindRow(dict, id); }

void csvRewardModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

// Achievement table reader.
#include "config/csvAchievementModel.h"

#include <limits>
#include <optional>

namespace bingo {

// Keeps each achievement row under two keys, one built from main line and rank and one from the
// id, with both maps sharing the same record. Loading replaces rows with equal keys and leaves the
// others, so ResetStatics has to clear both maps together.
OrderedMap<int, std::shared_ptr<AchievementModel>> csvAchievementModel::dict;
OrderedMap<int, std::shared_ptr<AchievementModel>> csvAchievementModel::dictWithId;

namespace {

std::optional<int> Key(int mainline, int rank) {
    // Widened first so the product cannot overflow before the range check. Mainline 2 with rank 15
    // gives 2015; ranks from 0 to 999 keep the keys of different main lines apart.
    const long long key = static_cast<long long>(mainline) * 1000 + rank;
    if (key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(key);
}

}  // namespace

void csvAchievementModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvAchievementModel", [](const TableRow& row) {
        auto model = std::make_shared<AchievementModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        model->Mainline = row.Int("Mainline");
        model->Unlock_level = row.Int("Unlock_level");
        model->Rank_num = row.Int("Rank_num");
        model->Achievement_type = row.Text("Achievement_type");
        model->Complete_awards = row.Text("Complete_awards");
        const auto key = Key(model->Mainline, model->Rank_num);
        // Tested before either store, so a refused row enters neither map.
        if (!key) row.Fail("Mainline", "key out of range");
        dict.InsertOrAssign(*key, model);
        dictWithId.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<AchievementModel> csvAchievementModel::GetAchievementData(int mainid, int index) {
    const auto key = Key(mainid, index);
    // A key outside the int range was never stored, so the answer is null without a lookup.
    return key ? FindRow(dict, *key) : nullptr;
}

std::shared_ptr<AchievementModel> csvAchievementModel::GetAchievementDataWithId(int id) {
    return FindRow(dictWithId, id);
}

void csvAchievementModel::ResetStatics() {
    dict.clear();
    dictWithId.clear();
}

}  // namespace bingo

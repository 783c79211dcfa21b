// Player level table reader.
#include "config/csvLevelModel.h"

#include "engine/core/Log.h"

namespace bingo {

// Parses each level row, including its '#' and '|' lists, into a map by level. The lookups all go
// through GetLevelDataMax, so a level outside the table still gets a row as long as something is
// loaded.
OrderedMap<int, std::shared_ptr<LevelModel>> csvLevelModel::dict;

void csvLevelModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvLevelModel", [](const TableRow& row) {
        auto model = std::make_shared<LevelModel>();
        model->Level = row.Int("Level");
        model->Upgrade_exp = row.Int("Upgrade_exp");
        model->Awards = row.Text("Awards");
        model->Ticket_Awards = row.Int("Ticket_Awards");
        model->Card_num = row.Int("Card_num");
        const auto challenge = SplitKeep(row.Text("Challenge_Awards"), '#');
        // Must come before the indexing below: "10#20" splits into two pieces and stops the load,
        // while pieces after the third are ignored.
        if (challenge.size() < 3) row.Fail("Challenge_Awards", "fewer than three fields");
        model->Challenge_Awards1 = row.IntField("Challenge_Awards", challenge[0]);
        model->Challenge_Awards2 = row.IntField("Challenge_Awards", challenge[1]);
        model->Challenge_AwardsVIP = row.IntField("Challenge_Awards", challenge[2]);
        model->Festival_cost = row.Int("Festival_cost");
        for (const auto& field : SplitKeep(row.Text("Mark_exp"), '#')) {
            model->Mark_exp.push_back(row.IntField("Mark_exp", field));
        }
        if (!model->Awards.empty()) {
            for (const auto& entry : SplitKeep(model->Awards, '|')) {
                const auto fields = SplitKeep(entry, '#');
                // Entries without exactly three fields are skipped without an error, and the first
                // field is not read: "1#7#50|9" gives the single award {7 -> 50}.
                if (fields.size() != 3) continue;
                OrderedMap<int, int> award;
                award.InsertOrAssign(row.IntField("Awards", fields[1]), row.IntField("Awards", fields[2]));
                model->AwardsArr.push_back(std::move(award));
            }
        }
        // Stored last, so a row that fails to parse never becomes visible to the lookups.
        dict.InsertOrAssign(model->Level, model);
    });
}

std::shared_ptr<LevelModel> csvLevelModel::GetLevelData(int level) {
    engine::Log::Info("GetLevelData :" + std::to_string(level));
    return GetLevelDataMax(level);
}

std::shared_ptr<LevelModel> csvLevelModel::GetLevelDataMax(int level) {
    if (auto model = FindRow(dict, level)) return model;
    // The fallback is the last row, not the nearest: with levels 1 to 50 in order, both 60 and 0
    // give the row of 50.
    return dict.empty() ? nullptr : dict.back().second;
}

std::optional<std::vector<int>> csvLevelModel::GetMark_exp(int level) {
    const auto model = GetLevelDataMax(level);
    // Happens only when the table is empty, because of that fallback.
    if (!model) return std::nullopt;
    return model->Mark_exp;
}

void csvLevelModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

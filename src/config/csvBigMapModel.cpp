// Map level table reader and the level reward parsers.
#include "config/csvBigMapModel.h"

#include "config/TableNumbers.h"
#include "base/Player.h"

#include <algorithm>

namespace bingo {

// Holds the map levels by id, along with a list of the holiday levels and some side maps, and
// answers questions about single levels from them. Loading fills the plain settings and card
// positions but not the reward lists; those are filled by the two reward string handlers, which
// work on a level passed in by the caller. Both handlers build each reward through
// CreateBaseRewardModel. The getters find the level first and give -1, none or null when it is
// absent.
OrderedMap<int, std::shared_ptr<BigMapModel>> csvBigMapModel::dict;
std::vector<std::shared_ptr<BigMapModel>> csvBigMapModel::holidayArr;
OrderedMap<int, std::string> csvBigMapModel::name;
OrderedMap<int, int> csvBigMapModel::scaleID;
OrderedMap<int, int> csvBigMapModel::gameId_halloweenIdDic;

namespace {

// Turns a refused number into a TableLoadError quoting the text, so a bad number is not mistaken
// for a reward that is merely none.
int RewardNumber(std::string_view text, std::string_view what) {
    const auto value = ParseWholeNumber(text);
    if (!value) throw TableLoadError("csvBigMapModel: " + std::string(what) + " \"" + std::string(text) +
                                     "\" is not a whole number");
    return *value;
}

}  // namespace

void csvBigMapModel::ReadFromCSV(const std::string& path) {
    // TryAdd leaves an entry already stored under 0 as it is on a repeated load.
    name.TryAdd(0, " ");
    ForEachTableRow(path, "csvBigMapModel", [](const TableRow& row) {
        auto m = std::make_shared<BigMapModel>();
        m->Id = row.Int("Id");
        m->Name = row.Text("Name");
        m->Server_Type = row.Int("Server_Type");
        m->Ball_Type = row.Int("Ball_Type");
        m->Event_id = row.Int("Event_id");
        m->Play_type = row.Int("Play_type");
        for (const auto& field : SplitKeep(row.Text("Card_pos"), '#')) {
            m->Card_pos.push_back(row.IntField("Card_pos", field));
        }
        m->Map_Type = row.Int("Map_Type");
        m->mark_exp = row.Int("mark_exp");
        m->mark_score = row.Int("mark_score");
        Player::AddPageInfo(m->Id, 1);
        if (m->Map_Type == 2) {
            // Compared by Id, so a repeated row or a second load does not list a level twice. The
            // list keeps the record it met first, while dict takes the newest.
            const bool listed = std::any_of(holidayArr.begin(), holidayArr.end(),
                                            [&](const auto& level) { return level->Id == m->Id; });
            if (!listed) holidayArr.push_back(m);
        }
        dict.InsertOrAssign(m->Id, m);
    });
}

std::shared_ptr<BigMapModel> csvBigMapModel::GetBigMapData(int id) { return FindRow(dict, id); }

int csvBigMapModel::GetBigMapCount() { return static_cast<int>(dict.size()); }

int csvBigMapModel::GetEvent_id(int id) {
    const auto m = GetBigMapData(id);
    return m ? m->Event_id : -1;
}

const std::vector<std::shared_ptr<BigMapModel>>& csvBigMapModel::GetHolidayArr() { return holidayArr; }

std::optional<std::vector<int>> csvBigMapModel::GetCard_pos(int id) {
    const auto m = GetBigMapData(id);
    if (!m) return std::nullopt;
    return m->Card_pos;
}

int csvBigMapModel::Getcard_sum(int gameid) {
    const int* pieces = scaleID.Find(gameid);
    return pieces == nullptr ? -1 : *pieces;
}

// The pointer leads into the record held by dict, so it must not be kept past ResetStatics or a
// reload that replaces the level.
const RewardList* csvBigMapModel::GetRowProgressRewardArr(int gameId, int row) {
    const auto m = GetBigMapData(gameId);
    return m ? m->progress_rewardDic.Find(row) : nullptr;
}

const RewardList* csvBigMapModel::GetCompleteRewardArr(int gameId) {
    const auto m = GetBigMapData(gameId);
    return m ? &m->Complete_rewardArr : nullptr;
}

// Entries are split by '*', and each is a row number followed by its rewards: "2|1#5#10|1#6#20"
// stores two rewards under row 2. A row number given twice keeps the later list.
void csvBigMapModel::HandleProgressRewardStr(BigMapModel& bigMapModel, const std::string& ProgressRewardStr) {
    for (const auto& entry : SplitKeep(ProgressRewardStr, '*')) {
        const auto fields = SplitKeep(entry, '|');
        const int rowNumber = RewardNumber(fields[0], "progress reward row");
        RewardList rewards;
        // Starts at 1 because field 0 is the row number. A malformed reward still takes its place
        // as none, so the positions of the others hold.
        for (std::size_t i = 1; i < fields.size(); ++i) rewards.push_back(CreateBaseRewardModel(fields[i]));
        bigMapModel.progress_rewardDic.InsertOrAssign(rowNumber, std::move(rewards));
    }
}

void csvBigMapModel::HandleCompleteRewardStr(BigMapModel& bigMapModel, const std::string& CompleteRewardsStr,
                                             int page) {
    // Cleared before the checks, so each early return leaves an empty list and not the rewards of
    // an earlier call.
    bigMapModel.Complete_rewardArr.clear();
    if (CompleteRewardsStr.empty() || page < 1) return;
    const auto pages = SplitKeep(CompleteRewardsStr, '|');
    if (pages.size() < static_cast<std::size_t>(page)) return;
    // Pages count from 1: page 2 of "a*1#5#10|b*1#6#20" takes "b*1#6#20", whose second field
    // becomes the reward with Id 6 and Num 20.
    const auto fields = SplitKeep(pages[static_cast<std::size_t>(page) - 1], '*');
    if (fields.size() < 2) return;
    bigMapModel.Complete_rewardArr.push_back(CreateBaseRewardModel(fields[1]));
}

std::optional<BaseRewardModel> csvBigMapModel::CreateBaseRewardModel(const std::string& str) {
    if (str.empty()) return std::nullopt;
    const auto fields = SplitKeep(str, '#');
    // A wrong field count gives none, as with "1#5", but three fields with a bad number, as in
    // "1#x#5", throw.
    if (fields.size() != 3) return std::nullopt;
    BaseRewardModel reward;
    reward.InsertOrAssign("Type", RewardNumber(fields[0], "reward Type"));
    reward.InsertOrAssign("Id", RewardNumber(fields[1], "reward Id"));
    reward.InsertOrAssign("Num", RewardNumber(fields[2], "reward Num"));
    return reward;
}

void csvBigMapModel::HandleMarkExp(BigMapModel&) {}
void csvBigMapModel::HandleMarkScore(BigMapModel&) {}
void csvBigMapModel::GetPicRowsAndColumns(BigMapModel&, int) {}

void csvBigMapModel::ResetStatics() {
    dict.clear();
    holidayArr.clear();
    name.clear();
    scaleID.clear();
    gameId_halloweenIdDic.clear();
}

}  // namespace bingo

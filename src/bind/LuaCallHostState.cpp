// The script API's accessors of the player's, the round's and the map's shared state.
#include "bind/LuaCallHost.h"

#include "config/csvAllVersionModel.h"
#include "config/csvBigMapModel.h"
#include "config/csvItemModel.h"
#include "base/Player.h"
#include "startup/GameManager.h"

#include <algorithm>

namespace bingo {

namespace {
// Copies the configured list into the API's own type. A null list becomes nullopt, so "nothing
// configured" stays distinct from a list that has no cells.
std::optional<LuaCallHost::RewardCells> Cells(const RewardList* list) {
    if (!list) return std::nullopt;
    LuaCallHost::RewardCells out;
    out.reserve(list->size());
    for (const auto& cell : *list) {
        // An empty cell is kept as an empty entry, because the position in the list identifies the
        // cell.
        if (!cell) {
            out.emplace_back(std::nullopt);
            continue;
        }
        std::vector<std::pair<std::string, std::int32_t>> entries(cell->begin(), cell->end());
        out.emplace_back(std::move(entries));
    }
    return out;
}
}  // namespace

// Gives 0 without a GameManager, which the caller cannot tell from a real state of 0.
std::int32_t LuaCallHost::GetGameStatu() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? gm->gameStatu : 0;
}

std::int32_t LuaCallHost::GetGameId() { return Player::gameId; }

float LuaCallHost::GetGameHasStartTime() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? static_cast<float>(gm->gameHasStartTime) : 0.0f;
}

// Points straight at GameManager's list, so it must not be kept beyond the life of that object,
// and changes made through it alter the round itself.
std::vector<std::int32_t>* LuaCallHost::GetAllBalls() {
    GameManager* gm = GameManager::Instance.get();
    return gm ? &gm->ballArr : nullptr;
}

// Negative values are reported as 0: -1 gives 0, 3 gives 3.
std::int32_t LuaCallHost::GetUserChooseCardNum() {
    return Player::userChooseCardNum > 0 ? Player::userChooseCardNum : 0;
}

// Lists the ids of all configured items, whether or not the player owns them.
std::vector<std::int32_t> LuaCallHost::GetAllItemsID() {
    std::vector<std::int32_t> ids;
    ids.reserve(csvItemModel::dict.size());
    for (const auto& [id, row] : csvItemModel::dict) ids.push_back(id);
    return ids;
}

// Takes one piece from the player's local count and sends no message. With a count of 1 the call
// returns true and leaves the entry at 0; the next call returns false. An item without an entry
// also gives false, and none is created.
bool LuaCallHost::UseOneItem(std::int32_t itemId) {
    auto it = Player::itemDict.find(itemId);
    if (it == Player::itemDict.end() || it->second <= 0) return false;
    --it->second;
    return true;
}

// A reference to the live map: host code that writes to it changes the player's ranks.
std::map<std::int32_t, std::int32_t>& LuaCallHost::GetBingoRank() { return Player::bingoRankDict; }

std::int32_t LuaCallHost::GetLastRank() { return Player::lastBingoRank; }

std::vector<std::int32_t> LuaCallHost::GetFinshRow(std::int32_t gameId) {
    // The picture sizes are installed on first need and must be in place before Player is asked
    // for the finished rows.
    if (!Player::picRowsAndColumns) InstallPictureSizes();
    return Player::GetFinshRow(gameId);
}

std::optional<LuaCallHost::RewardCells> LuaCallHost::GetRowProgressRewardArr(std::int32_t gameId, std::int32_t row) {
    return Cells(csvBigMapModel::GetRowProgressRewardArr(gameId, row));
}

std::optional<LuaCallHost::RewardCells> LuaCallHost::GetCompleteRewardArr(std::int32_t gameId) {
    return Cells(csvBigMapModel::GetCompleteRewardArr(gameId));
}

std::optional<std::vector<std::int32_t>> LuaCallHost::GetPicRowsAndColumns(std::int32_t levelId) {
    // A level without a row gives nullopt; otherwise the caller receives a copy and cannot alter
    // the configuration.
    auto row = csvBigMapModel::GetBigMapData(levelId);
    if (!row) return std::nullopt;
    return row->RowsAndColumns;
}

// Appends without looking for duplicates, so the same pet can be listed more than once.
void LuaCallHost::AddPetToArr(std::int32_t petId) { Player::GetPetArrInJieSuan.push_back(petId); }

bool LuaCallHost::ShowOpenHalloweenProgress() {
    auto it = Player::gameId_HalloweenProgressDic.find(Player::gameId);
    // True only for a current game that has an entry below 100: 99 gives true, while 100 or no
    // entry gives false.
    return it != Player::gameId_HalloweenProgressDic.end() && it->second < 100;
}

// Depends solely on whether the current game has a row in the big map data; no score is read.
bool LuaCallHost::ShowHalloweenScore() { return csvBigMapModel::GetBigMapData(Player::gameId) != nullptr; }

bool LuaCallHost::IsHallEntryArrContainItem(std::int32_t id) {
    const auto& arr = GameManager::hallEntryIdArr;
    return std::find(arr.begin(), arr.end(), id) != arr.end();
}

std::string LuaCallHost::GetAllVersionPrefabVersion(const std::string& fileName) {
    auto row = csvAllVersionModel::GetItemData(fileName);
    // A file without a row reports "0.0.0", so callers always get a version string.
    return row ? row->Version : "0.0.0";
}

std::string LuaCallHost::LuaGetGameVersion(std::int32_t id) { return GameManager::GetGameVersion(id); }

}  // namespace bingo

// The garden card table of the award card recorder.
#include "debug/csvMod_garden_card_ForTes.h"

#include "base/Player.h"
#include "config/CsvMgr.h"

namespace bingo {

// Loads the card table on demand and answers lookups from it. GetCardStarNum goes through GetData,
// which calls Init first, so callers need no loading step of their own. The album isn't a
// parameter: it comes from the player's current round at each call, so one card id can give
// different rows over time.
void csvMod_garden_card_ForTes::Init() {
    if (!IsInit) ReadFromCSV(kPath);
}

void csvMod_garden_card_ForTes::ReadFromCSV(const std::string& path) {
    const CsvTablePtr rows = CsvMgr::ReadLocalCsv(path);
    if (!rows) return;
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const CsvRow& cells = (*rows)[i];
        // The row number passed on counts from 1, so the first data row is 1.
        const TableRow row(cells, "Mod_garden_card", i + 1);
        Row copy;
        for (std::size_t j = 0; j < cells.size(); ++j) copy[cells.header().names()[j]] = std::string(cells.Cell(j));
        // Read before dict is touched, so a bad album id leaves no empty album behind.
        const std::int32_t album = row.Int("Alubm_id");
        const std::string card(row.Text("Card_id"));
        auto& cards = dict[album];
        // emplace keeps the first row of a repeated card id and reports the second as a failure.
        if (!cards.emplace(card, std::move(copy)).second) row.Fail("Card_id", "repeated card id " + card);
    }
    if (!rows->empty()) IsInit = true;
}

const csvMod_garden_card_ForTes::Row* csvMod_garden_card_ForTes::GetData(const std::string& cardId) {
    Init();
    // find, unlike operator[], adds no empty album when the round has no cards.
    const auto album = dict.find(Player::CurrentPetCardRound);
    if (album == dict.end()) return nullptr;
    const auto card = album->second.find(cardId);
    // The pointer leads into dict and stays valid while later rows are added, until ResetStatics
    // clears the table.
    return card == album->second.end() ? nullptr : &card->second;
}

std::optional<std::string> csvMod_garden_card_ForTes::GetCardStarNum(const std::string& cardId) {
    const Row* row = GetData(cardId);
    if (!row) return std::nullopt;
    const auto star = row->find("Card_star");
    if (star == row->end()) return std::nullopt;
    return star->second;
}

}  // namespace bingo

// csvMod_garden_card_ForTes: the garden card table as the award card recorder reads it, album id to card
// id to the card's row (column name to cell text). Read once per run at the first lookup; an empty or
// missing table is read again at the next one. Main thread only.
#pragma once

#include "config/csvModel.h"
#include "engine/core/Engine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace bingo {

class csvMod_garden_card_ForTes : public csvModel {
public:
    static constexpr const char* kPath = "/config/Garden/Mod_garden_card.csv";
    using Row = std::map<std::string, std::string>;

    static inline bool IsInit = false;
    static inline std::map<std::int32_t, std::map<std::string, Row>> dict;

    static void Init();
    // An "Alubm_id" that is not a whole number or a second row of one album and card id throws
    // TableLoadError; the rows before it stay.
    static void ReadFromCSV(const std::string& path);
    // The card's row in the album Player::CurrentPetCardRound, or none.
    static const Row* GetData(const std::string& cardId);
    // The card's "Card_star" cell; none without a row or cell.
    static std::optional<std::string> GetCardStarNum(const std::string& cardId);

    static void ResetStatics() {
        IsInit = false;
        dict.clear();
    }
};
ENGINE_RESET_HOOK(csvMod_garden_card_ForTes);

}  // namespace bingo

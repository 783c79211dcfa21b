// Reader of the item table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>

namespace bingo {

struct ItemModel {
    int Id = 0;
    std::string Name;
    int Rate_type = 0;
    OrderedMap<int, std::string> card_DaubRate_dict;  // card count -> rate; filled by the scripts
    int Rate = 0;
};

class csvItemModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<ItemModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<ItemModel> GetItemData(int id);
    // The rate text of the item for a card count; none when either is absent.
    static std::optional<std::string> GetItemOddsData(int id, int card_num);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvItemModel);

}  // namespace bingo

// Reader of the attributes table.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct AttributeModel {
    int Id = 0;
    std::string Name;
};

class csvAttributeModel : public csvModel {
public:
    static OrderedMap<int, std::shared_ptr<AttributeModel>> dict;  // Id -> row, replace
    static void ReadFromCSV(const std::string& path);  // throws TableLoadError
    static std::shared_ptr<AttributeModel> GetAttributeData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvAttributeModel);

}  // namespace bingo

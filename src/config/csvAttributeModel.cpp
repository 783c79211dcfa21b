// Attributes table reader.
#include "config/csvAttributeModel.h"

namespace bingo {

// Loads attribute names into a map by Id and looks them up there. Loading merges into what is
// already held, with the later row winning for a repeated Id, until ResetStatics empties the map.
OrderedMap<int, std::shared_ptr<AttributeModel>> csvAttributeModel::dict;

void csvAttributeModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvAttributeModel", [](const TableRow& row) {
        auto model = std::make_shared<AttributeModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        dict.InsertOrAssign(model->Id, model);
    });
}

std::shared_ptr<AttributeModel> csvAttributeModel::GetAttributeData(int id) { return FindRow(dict, id); }

void csvAttributeModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

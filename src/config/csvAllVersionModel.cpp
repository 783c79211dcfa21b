// Content list reader.
#include "config/csvAllVersionModel.h"

#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"

namespace bingo {

// Loads the content list into a map keyed by file name, checking each name before its row is
// stored. Every load starts from an empty map, so files dropped from the list do not linger after
// a reload.
OrderedMap<std::string, std::shared_ptr<AllVersionModel>> csvAllVersionModel::dict;

void csvAllVersionModel::ReadFromCSV(const std::string& path) {
    dict.clear();
    ForEachTableRow(path, "csvAllVersionModel", [](const TableRow& row) {
        auto m = std::make_shared<AllVersionModel>();
        m->FileName = row.Text("FileName");
        m->ABManifestName = row.Text("ABManifestName");
        m->Version = row.Text("Version");
        // Asking for the column first leaves the record's default in place when the table lacks
        // it.
        if (row.Has("IsNecessaryWithAPK")) m->IsNecessaryWithAPK = row.Text("IsNecessaryWithAPK");
        if (row.Has("Hash")) m->Hash = row.Text("Hash");
        if (const std::string reason = engine::SafePath::Check(m->FileName); !reason.empty()) {
            engine::Log::Error("csvAllVersionModel: content file \"" + m->FileName + "\" left out: " + reason);
            // Leaves only this row's callback, ahead of the store, so one refused name does not
            // end the load.
            return;
        }
        dict.InsertOrAssign(m->FileName, m);
    });
}

std::shared_ptr<AllVersionModel> csvAllVersionModel::GetItemData(const std::string& FileName) {
    return FindRow(dict, FileName);
}

void csvAllVersionModel::ResetStatics() { dict.clear(); }

}  // namespace bingo

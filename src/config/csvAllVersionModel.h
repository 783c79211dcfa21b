// Reader of the content list "/config/AllVersion.csv": every content file with its version, manifest
// bundle, presence flag and optional hash.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>

namespace bingo {

struct AllVersionModel {
    std::string FileName;  // relative path under the content root, the same on the server and on disk
    std::string ABManifestName;
    std::string Version;
    std::string IsNecessaryWithAPK = "0";  // "0" when the table has no such column
    std::optional<std::string> Hash;       // none when the table has no such column
};

class csvAllVersionModel : public csvModel {
public:
    static constexpr const char* kPath = "/config/AllVersion.csv";
    static OrderedMap<std::string, std::shared_ptr<AllVersionModel>> dict;  // FileName -> row, replace
    // Empties dict first. A row whose FileName could leave the content folder (engine::SafePath) is left out
    // with a logged error.
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<AllVersionModel> GetItemData(const std::string& FileName);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvAllVersionModel);

}  // namespace bingo

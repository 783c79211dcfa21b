// Reader of the language list "/config/Mod_Language.csv": the languages the player may choose, by the
// platform's system-language number.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>
#include <string_view>

namespace bingo {

// One language: its number (the platform's system-language enumeration), its lower-case name (which names
// its text table, font bundle and word filter) and the name shown in the settings.
struct LanguageModel {
    int Id = 0;
    std::string Name;
    std::string DisplayName;
};

class csvMod_Language : public csvModel {
public:
    static constexpr const char* kPath = "/config/Mod_Language.csv";
    static constexpr int kEnglish = 10;  // the fallback language
    static constexpr int kUnknown = 42;

    static inline bool isInit = false;  // the list file has been found
    static OrderedMap<int, std::shared_ptr<LanguageModel>> dict;  // Id -> row, replace

    // Without the list file in the persistent data folder: no change, isInit stays false so that a later
    // request tries again. A missing column or an Id that does not parse stops the load (TableLoadError).
    static void ReadFromCSV(const std::string& path);
    // Loads the list when it has not been found yet.
    static void Init();
    static std::shared_ptr<LanguageModel> GetData(int id);
    // The first row, in table order, whose Name equals name exactly.
    static std::shared_ptr<LanguageModel> GetData(std::string_view name);

    // The number of a system language as the device reports it ("English", "ChineseSimplified", ...);
    // kUnknown for a name outside the enumeration.
    static int LanguageNumber(std::string_view systemLanguage);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvMod_Language);

}  // namespace bingo

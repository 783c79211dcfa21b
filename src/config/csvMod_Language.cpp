// Language list reader and the system-language numbers.
#include "config/csvMod_Language.h"

#include "engine/platform/Application.h"

#include <array>
#include <filesystem>

namespace bingo {

// Loads the language list on demand and translates system-language names to numbers. Both GetData
// forms call Init first, which reads the file until it has once been found; the number lookup uses
// a fixed array and needs no load.
OrderedMap<int, std::shared_ptr<LanguageModel>> csvMod_Language::dict;

namespace {

// The platform's system-language enumeration, in number order.
constexpr std::array<std::string_view, 43> kSystemLanguages = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian", "Catalan",    "Chinese",
    "Czech",     "Danish",     "Dutch",      "English",    "Estonian",  "Faroese",    "Finnish",
    "French",    "German",     "Greek",      "Hebrew",     "Hungarian", "Icelandic",  "Indonesian",
    "Italian",   "Japanese",   "Korean",     "Latvian",    "Lithuanian", "Norwegian", "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak", "Slovenian",  "Spanish",
    "Swedish",   "Thai",       "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown",
};

bool ListFileExists() {
    std::error_code ec;
    // The error_code form does not throw on a file system error, so a path that cannot be checked
    // counts as absent.
    return std::filesystem::is_regular_file(engine::Application::persistentDataPath() + csvMod_Language::kPath, ec);
}

}  // namespace

void csvMod_Language::ReadFromCSV(const std::string& path) {
    if (!ListFileExists()) return;
    // Set before the rows are read: if a row then throws, Init does not read again and the lookups
    // work on the rows stored so far.
    isInit = true;
    ForEachTableRow(path, "csvMod_Language", [](const TableRow& row) {
        auto model = std::make_shared<LanguageModel>();
        model->Id = row.Int("Id");
        model->Name = row.Text("Name");
        model->DisplayName = row.Text("DisplayName");
        dict.InsertOrAssign(model->Id, model);
    });
}

void csvMod_Language::Init() {
    if (!isInit) ReadFromCSV(kPath);
}

std::shared_ptr<LanguageModel> csvMod_Language::GetData(int id) {
    Init();
    return FindRow(dict, id);
}

std::shared_ptr<LanguageModel> csvMod_Language::GetData(std::string_view name) {
    Init();
    for (const auto& [id, model] : dict) {
        // The comparison is case-sensitive, so "English" does not match a row named "english".
        if (model->Name == name) return model;
    }
    return nullptr;
}

int csvMod_Language::LanguageNumber(std::string_view systemLanguage) {
    for (std::size_t i = 0; i < kSystemLanguages.size(); ++i) {
        // The position in the array is the number, so entries must not be moved or removed:
        // "English" is at index 10, which equals kEnglish, and "Unknown" at 42, which equals
        // kUnknown.
        if (kSystemLanguages[i] == systemLanguage) return static_cast<int>(i);
    }
    return kUnknown;
}

void csvMod_Language::ResetStatics() {
    // Cleared together with the rows; left true, it would keep Init from filling the emptied map
    // again.
    isInit = false;
    dict.clear();
}

}  // namespace bingo

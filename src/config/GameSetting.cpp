// Language choice and fonts.
#include "config/GameSetting.h"

#include "config/CsvReaderRegistry.h"
#include "config/csvquorvale_language_base.h"
#include "config/csvsensitive_word_english.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Font.h"

#include <filesystem>

namespace bingo {

// Settles on one language row, publishes it in the static members and loads its two fonts through
// the installed callback. A stored number is tried before the device's language, and the number
// settled on is in the preferences afterwards. RegisterReaders hands over the load and reset
// callbacks of the tables this choice relies on.
void GameSetting::InitLuanguage() {
    if (HasInitLuanguage) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(engine::Application::persistentDataPath() + csvMod_Language::kPath, ec)) {
        return;
    }
    // 0 doubles as the value for a missing key, so a stored 0 leads to the device's language
    // again.
    const int stored = engine::Prefs::GetInt(kLanguageSetKey, 0);
    std::shared_ptr<LanguageModel> row;
    if (stored != 0) {
        row = csvMod_Language::GetData(stored);
        if (!row) {
            row = csvMod_Language::GetData(csvMod_Language::kEnglish);
            engine::Prefs::SetInt(kLanguageSetKey, csvMod_Language::kEnglish);
        }
    } else {
        int number = csvMod_Language::LanguageNumber(engine::Device::systemLanguage());
        row = csvMod_Language::GetData(number);
        if (!row) {
            number = csvMod_Language::kEnglish;
            row = csvMod_Language::GetData(number);
        }
        // Stored even while row is empty; the next call then starts from the stored number.
        engine::Prefs::SetInt(kLanguageSetKey, number);
    }
    languageModel = row;
    if (!languageModel) return;
    if (LoadFont) {
        MainFont = LoadFont("Main");
        ChatFont = LoadFont("Chat");
    } else {
        engine::Log::Warning("GameSetting: no font loader, the language's fonts stay empty");
    }
    // Set only once a row was found, so the early returns above leave the next call free to retry.
    HasInitLuanguage = true;
}

std::string GameSetting::FontBundlePath(const std::string& languageName) {
    return "Common/Font/" + languageName + "/" + languageName + ".abpack";
}

void GameSetting::RegisterReaders() {
    CsvReaderRegistry::Register(
        "csvMod_Language", "ReadFromCSV", [](const std::string& path) { csvMod_Language::ReadFromCSV(path); },
        [] { csvMod_Language::ResetStatics(); });
    CsvReaderRegistry::Register(
        "csvquorvale_language_base", "ReadFromCSV",
        [](const std::string& path) { csvquorvale_language_base::ReadFromCSV(path); },
        [] { csvquorvale_language_base::ResetStatics(); });
    csvsensitive_word_english::RegisterReader();
}

// LoadFont stays installed, so a later InitLuanguage can load fonts again.
void GameSetting::ResetStatics() {
    languageModel.reset();
    HasInitLuanguage = false;
    MainFont.reset();
    ChatFont.reset();
}

}  // namespace bingo

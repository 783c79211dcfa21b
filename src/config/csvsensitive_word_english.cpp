// Word table reader and the language's word filter hook.
#include "config/csvsensitive_word_english.h"

#include "config/CsvReaderRegistry.h"
#include "config/GameSetting.h"
#include "engine/core/Log.h"

#include <stdexcept>

namespace bingo {

// The word table is loaded once into two matchers, and listed words in a text are masked through
// them. Handle_sensitive_wordString triggers the load itself, tries the primary matcher and turns
// to the second one when the first throws. RegisterReader publishes that filter by name, and
// HandleSensitiveWords finds it from the current language's name, so callers need not know which
// language has a filter.
void csvsensitive_word_english::ReadFromCSV(const std::string& path) {
    if (isInit) return;
    // Set before reading, so a missing or broken table is not read again on every filtering.
    isInit = true;
    // Shared by the normal and the failing path, so both matchers hold the same words in either
    // case.
    const auto giveWords = [] {
        IllegalWordsSearch.SetKeywords(stringArr);
        stringSearchEx2.SetKeywords(stringArr);
    };
    try {
        ForEachTableRow(path, kClassName, [](const TableRow& row) {
            stringArr.emplace_back(row.Text("bolckword_english"));
        });
    } catch (...) {
        // The words read before the failure still go to the matchers; the rethrow then lets the
        // caller report the error.
        giveWords();
        throw;
    }
    giveWords();
}

std::string csvsensitive_word_english::Handle_sensitive_wordString(const std::string& inputString) {
    if (!isInit) {
        try {
            ReadFromCSV(kPath);
        } catch (const TableLoadError& e) {
            engine::Log::Error(e.what());
        }
    }
    try {
        return IllegalWordsSearch.Replace(inputString, '*');
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
        return stringSearchEx2.Replace(inputString, '*');
    }
}

void csvsensitive_word_english::ResetStatics() {
    isInit = false;
    stringArr.clear();
    IllegalWordsSearch.SetKeywords({});
    stringSearchEx2.SetKeywords({});
}

void csvsensitive_word_english::RegisterReader() {
    CsvReaderRegistry::Register(
        kClassName, "ReadFromCSV", [](const std::string& path) { ReadFromCSV(path); }, [] { ResetStatics(); });
    CsvReaderRegistry::RegisterFilter(kClassName, kFilterName,
                                      [](const std::string& text) { return Handle_sensitive_wordString(text); });
}

std::string HandleSensitiveWords(const std::string& input) {
    if (!GameSetting::languageModel) return input;
    // The language name "english" gives "csvsensitive_word_english", which equals kClassName; a
    // new language's reader must follow the same pattern to be found.
    const auto* filter = CsvReaderRegistry::FindFilter("csvsensitive_word_" + GameSetting::languageModel->Name,
                                                       csvsensitive_word_english::kFilterName);
    if (filter == nullptr || !*filter) return input;
    return (*filter)(input);
}

}  // namespace bingo

// The english word filter: the word table "/config/sensitive_word_english.csv", read once per process, and
// the filter that hides listed words in player text behind '*'. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "config/KeywordMatcher.h"
#include "config/csvModel.h"

#include <string>
#include <vector>

namespace bingo {

// One row of the word table.
struct sensitive_word_englishModel {
    std::string bolckword_english;
};

class csvsensitive_word_english : public csvModel {
public:
    static constexpr const char* kPath = "/config/sensitive_word_english.csv";
    static constexpr const char* kClassName = "csvsensitive_word_english";
    static constexpr const char* kFilterName = "Handle_sensitive_wordString";

    static inline bool isInit = false;
    static inline std::vector<std::string> stringArr;      // the words in table order
    static inline TolerantKeywordSearch IllegalWordsSearch;  // primary matcher
    static inline ExactKeywordSearch stringSearchEx2;        // fallback matcher

    // Loads the words once per run: a second call, also after a missing file, does nothing. A table without
    // the column "bolckword_english" stops the load (TableLoadError) with the words before it kept; the
    // matchers get the words read so far either way.
    static void ReadFromCSV(const std::string& path);
    // inputString with every listed word replaced by one '*' a character. Loads the table first when it has
    // not been read. Text the primary matcher refuses (not UTF-8) is logged and filtered by the fallback.
    static std::string Handle_sensitive_wordString(const std::string& inputString);

    // Adds the reader to the reader registry under kClassName: "ReadFromCSV", the filter kFilterName and the
    // reset of its statics. Idempotent.
    static void RegisterReader();

    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvsensitive_word_english);

// The language's word filter: the reader "csvsensitive_word_" + the current language's name, through the
// reader registry. input unchanged when no language is chosen or the language has no filter reader.
// (Scripts call it as GameSetting.HandleString.)
std::string HandleSensitiveWords(const std::string& input);

}  // namespace bingo

// Texts by text id in the current language: the text table "/config/quorvale_language_" + name + ".csv"
// of the language GameSetting chose, read once per language and kept. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "config/csvModel.h"

#include <map>
#include <string>
#include <unordered_map>

namespace bingo {

class csvquorvale_language_base : public csvModel {
public:
    // language Name -> text id -> text
    static inline std::unordered_map<std::string, std::map<int, std::string>> languageDic;

    // The text of textId with "###" turned back into ","; with isAotoChangeLine also every backslash + 'n'
    // turned into a line break. Never fails: before a language is chosen, without its table, for an absent
    // id or a table that stops on a bad cell, the text is "" (or the texts read so far), with a log line.
    static std::string GetTextWithTextId(int textId, bool isAotoChangeLine = false);
    // Loads a text table into the current language's map, once per language (the map is registered before
    // reading, so an interrupted read is not retried). A text_id that does not parse stops the read with
    // TableLoadError; the texts before it stay. Without a current language: a logged error, nothing read.
    static void ReadFromCSV(const std::string& path);
    // Forgets every language's texts and the current table's cache entry, so the next lookup reads afresh.
    static void Clear();

    // "/config/quorvale_language_" + name + ".csv"
    static std::string TablePath(const std::string& languageName);

    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvquorvale_language_base);

}  // namespace bingo

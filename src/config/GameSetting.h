// The language in use: chosen once per process from the stored "LanguageSet", the device's language and
// the language list, with the two fonts of its font bundle. Main thread only.
#pragma once

#include "config/csvMod_Language.h"

#include <memory>

namespace engine {
class Font;
}

namespace bingo {

class GameSetting {
public:
    static constexpr const char* kLanguageSetKey = "LanguageSet";

    static inline std::shared_ptr<LanguageModel> languageModel;  // none until chosen
    static inline bool HasInitLuanguage = false;
    static inline std::shared_ptr<engine::Font> MainFont;  // none when absent from the font bundle
    static inline std::shared_ptr<engine::Font> ChatFont;

    // Chooses the language and loads its fonts, once. Does nothing without the language list; without a row
    // for the stored or the device's language English (10) is taken and stored; without a row for 10
    // either nothing is chosen and the next call tries again.
    static void InitLuanguage();

    // The font bundle of a language: "Common/Font/" + name + "/" + name + ".abpack".
    static std::string FontBundlePath(const std::string& languageName);

    // Adds the language readers to the reader registry, so the control table can name them.
    static void RegisterReaders();

    static void ResetStatics();
};

}  // namespace bingo

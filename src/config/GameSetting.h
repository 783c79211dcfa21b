// The language in use: chosen once per process from the stored "LanguageSet", the device's language and
// the language list, with the two fonts of its font bundle. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "config/csvMod_Language.h"

#include <functional>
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
    // Loads a font of the current language's font bundle (Helper.LoadFont); installed by the application
    // object, which reaches the bundles. Unset, the fonts stay empty with one log line.
    static inline std::function<std::shared_ptr<engine::Font>(const std::string& fontName)> LoadFont;

    // The font bundle of a language: "Common/Font/" + name + "/" + name + ".abpack".
    static std::string FontBundlePath(const std::string& languageName);

    // Adds the language readers to the reader registry, so the control table can name them.
    static void RegisterReaders();

    static void ResetStatics();
};
ENGINE_RESET_HOOK(GameSetting);

}  // namespace bingo

// BaseText: the project's plain text element. AutoFontText: a text that takes the current language's main
// or chat font (cached in GameSetting for the run) and shrinks to fit when it wraps. Main thread only.
#pragma once

#include "engine/ui/Text.h"

#include <string>

namespace bingo {

class BaseText : public engine::Cloneable<BaseText, engine::Text> {
public:
    BaseText() = default;
    BaseText(const BaseText&) = default;
};

enum class AutoFontType { Main = 0, Chat = 1 };

class AutoFontText : public engine::Cloneable<AutoFontText, BaseText> {
public:
    AutoFontText() = default;
    AutoFontText(const AutoFontText&) = default;

    std::string aaa = "123";
    AutoFontType autoFontType = AutoFontType::Main;

    static const char* FontName(AutoFontType type) { return type == AutoFontType::Chat ? "Chat" : "Main"; }

protected:
    // Takes the font and turns best fit on (when wrapping) once, when first active.
    void Awake() override;
};

}  // namespace bingo

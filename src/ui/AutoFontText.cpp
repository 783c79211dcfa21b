// AutoFontText: the language font and best fit.
#include "ui/AutoFontText.h"

#include "config/GameSetting.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace bingo {

// Gives a text its language font on waking, switches wrapped text to best fit, and registers the
// text types for view templates. The fonts live in GameSetting, one for chat and one for
// everything else, so the first text that needs a font loads it and later ones share it.
void AutoFontText::Awake() {
    BaseText::Awake();
    // A reference, so that storing the loaded font below fills the shared slot in GameSetting.
    std::shared_ptr<engine::Font>& cached = autoFontType == AutoFontType::Chat ? GameSetting::ChatFont : GameSetting::MainFont;
    if (!cached) {
        std::shared_ptr<engine::Font> loaded;
        if (GameSetting::LoadFont) {
            loaded = GameSetting::LoadFont(FontName(autoFontType));
        } else {
            engine::Log::Warning("AutoFontText: no font loader installed");
        }
        // A failed load leaves the slot empty, and the next text to wake tries again.
        if (loaded) cached = loaded;
    }
    if (cached) SetFont(cached);
    // Text that already has best fit keeps its own limits. Otherwise a font size of 24 may shrink
    // to 14 but never grows.
    if (!resizeTextForBestFit && horizontalOverflow == engine::HorizontalWrapMode::Wrap) {
        resizeTextForBestFit = true;
        resizeTextMaxSize = fontSize();
        resizeTextMinSize = fontSize() - 10;
        // The fields above are written directly, so the text has to be marked for rebuilding here.
        SetAllDirty();
    }
}

namespace {

// Shared by both types, so they accept the same basic fields. Color, text and font size go through
// their setters; the other values are written straight into the members.
template <class T>
void TextFields(engine::ComponentTypes::Fields<T>& t) {
    t.template Field<engine::Color>("color", [](T& c, engine::Color v) { c.SetColor(v); });
    t.template Field<bool>("raycastTarget", [](T& c, bool v) { c.raycastTarget = v; });
    t.template Field<std::string>("text", [](T& c, std::string v) { c.SetText(std::move(v)); });
    t.template Field<int>("fontSize", [](T& c, int v) { c.SetFontSize(v); });
    t.template Enum<engine::HorizontalWrapMode>(
        "horizontalOverflow", {{"Wrap", engine::HorizontalWrapMode::Wrap}, {"Overflow", engine::HorizontalWrapMode::Overflow}},
        &T::horizontalOverflow);
    t.template Member<bool>("resizeTextForBestFit", &T::resizeTextForBestFit);
    t.template Member<int>("resizeTextMinSize", &T::resizeTextMinSize);
    t.template Member<int>("resizeTextMaxSize", &T::resizeTextMaxSize);
}

// The initializer exists for its side effect: it registers both types during static
// initialization, and the value itself is not read.
[[maybe_unused]] const bool kTextTypes = [] {
    engine::ComponentTypes::Define<BaseText>("BaseText", [](auto& t) { TextFields(t); });
    engine::ComponentTypes::Define<AutoFontText>("AutoFontText", [](auto& t) {
        TextFields(t);
        t.template Member<std::string>("aaa", &AutoFontText::aaa);
        t.template Enum<AutoFontType>("autoFontType", {{"Main", AutoFontType::Main}, {"Chat", AutoFontType::Chat}},
                                      &AutoFontText::autoFontType);
    });
    return true;
}();

}  // namespace

}  // namespace bingo

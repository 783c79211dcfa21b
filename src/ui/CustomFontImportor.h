// CustomFontImportor: fills a font's glyph records from a bitmap-font description (the AngelCode XML
// format) when its scene object is created. Only font/common scaleW and scaleH and the attributes of each
// font/chars child are read; a document type declaration is not processed. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Font.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class TextAsset;
}

namespace bingo {

class CustomFontImportor : public engine::Cloneable<CustomFontImportor> {
public:
    CustomFontImportor() { SetReceivesUpdates(false); }
    CustomFontImportor(const CustomFontImportor&) = default;

    std::shared_ptr<engine::Font> font;
    std::shared_ptr<engine::TextAsset> textAsset;

    // The glyph records of a description, in document order; none (with the reason) when it does not parse.
    static std::optional<std::vector<engine::CharacterInfo>> ReadGlyphs(const std::string& xml, std::string& error);

protected:
    void Awake() override;
};

}  // namespace bingo

// A font as data: a name, its line height and, when it has them, a table of glyph advances and a table of
// glyph records (boxes, texture corners, advances). Texts measure and lay out their glyph quads with it
// through the TextGenerator; nothing is rasterised.
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// One glyph of a font's record table, in pixels at the font's fontSize; y upwards from the baseline.
struct CharacterInfo {
    int index = 0;  // the code point
    int size = 0;
    Vector2 uvBottomLeft, uvBottomRight, uvTopLeft, uvTopRight;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int advance = 0;
    int glyphWidth = 0, glyphHeight = 0;
};

class Font : public Asset {
public:
    Font() = default;
    explicit Font(std::string name) { SetName(std::move(name)); }
    static constexpr const char* kAssetType = "Font";
    const char* TypeName() const override { return kAssetType; }

    // Line height as a multiple of the font size (1.15 unless the font says otherwise).
    float lineHeight = 1.15f;

    // Advances in multiples of the font size, by code point. Code points not in the table take the
    // generator's advance for their character class.
    std::unordered_map<char32_t, float> advances;

    // The glyph records; a code point listed twice takes its last record.
    const std::vector<CharacterInfo>& characterInfo() const { return characterInfo_; }
    void SetCharacterInfo(std::vector<CharacterInfo> infos);
    const CharacterInfo* FindCharacterInfo(char32_t codePoint) const;
    // The text size the records are at; 0: drawn at their own pixel size whatever the text's size.
    int fontSize = 0;
    // The records' scale for a text size.
    float RecordScale(float textSize) const { return fontSize > 0 ? textSize / static_cast<float>(fontSize) : 1.0f; }

    // The built-in font texts get when none is set ("Arial": no advance table).
    static const std::shared_ptr<Font>& Default();

private:
    std::vector<CharacterInfo> characterInfo_;
    std::unordered_map<char32_t, std::size_t> byCodePoint_;
};

}  // namespace engine

// A font as data: a name, its line height and, when it has one, a table of glyph advances. Texts measure
// with it through the TextGenerator; nothing is rasterised.
#pragma once

#include "engine/assets/Asset.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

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

    // The built-in font texts get when none is set ("Arial": no advance table).
    static const std::shared_ptr<Font>& Default();
};

}  // namespace engine

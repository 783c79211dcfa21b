// CustomFontImportor: bitmap-font descriptions into glyph records.
#include "ui/CustomFontImportor.h"

#include "ui/ITagParser.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace bingo {

// Turns an XML bitmap-font description into glyph records and installs them in a font. Awake
// checks that both assets are set, passes the text to ReadGlyphs and hands the result to the font.
// ReadGlyphs gives either the full list or nullopt with the reason in error, so one bad number
// rejects the whole description and leaves the font unchanged.
std::optional<std::vector<engine::CharacterInfo>> CustomFontImportor::ReadGlyphs(const std::string& xml,
                                                                                 std::string& error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed) {
        error = std::string("the description is not XML: ") + parsed.description();
        return std::nullopt;
    }
    const auto number = [&error](const pugi::xml_node& node, const char* name, std::int32_t& out) {
        // pugixml returns null handles for missing nodes and attributes, and these can be queried,
        // so lookups need no presence test first.
        const pugi::xml_attribute a = node.attribute(name);
        if (!tagparse::ParseInt32(a.value(), out)) {
            error = std::string(node.name()) + " " + name + " is not a 32-bit number: \"" + a.value() + "\"";
            return false;
        }
        return true;
    };
    const pugi::xml_node root = doc.child("font");
    std::int32_t scaleW = 0, scaleH = 0;
    if (!number(root.child("common"), "scaleW", scaleW) || !number(root.child("common"), "scaleH", scaleH)) {
        return std::nullopt;
    }
    // Both sizes are divisors for the texture coordinates below.
    if (scaleW <= 0 || scaleH <= 0) {
        error = "common scaleW and scaleH must be positive";
        return std::nullopt;
    }
    const float w = static_cast<float>(scaleW), h = static_cast<float>(scaleH);
    std::vector<engine::CharacterInfo> glyphs;
    // A description without a chars node yields an empty list, which counts as success.
    for (const pugi::xml_node& c : root.child("chars").children()) {
        // Elements without attributes are skipped, not reported as errors.
        if (c.type() != pugi::node_element || !c.first_attribute()) continue;
        std::int32_t id, x, y, width, height, xoffset, yoffset, xadvance;
        // The chain stops at the first bad field, which error then names; the variables are used
        // after all eight have parsed.
        if (!number(c, "id", id) || !number(c, "x", x) || !number(c, "y", y) || !number(c, "width", width) ||
            !number(c, "height", height) || !number(c, "xoffset", xoffset) || !number(c, "yoffset", yoffset) ||
            !number(c, "xadvance", xadvance)) {
            return std::nullopt;
        }
        const auto i64 = [](std::int32_t v) { return static_cast<std::int64_t>(v); };
        engine::CharacterInfo g;
        g.index = id;
        const float rx = static_cast<float>(x) / w;
        // Flips y, which the description counts from the top and the texture coordinates from the
        // bottom. With scaleH 256, y 10 and height 20, the lower edge is 226/256, about 0.883, and
        // the upper edge 246/256, about 0.961. The subtraction is done in 64 bits so that extreme
        // values cannot overflow.
        const float ry = static_cast<float>(i64(scaleH) - y - height) / h;
        const float rw = static_cast<float>(width) / w;
        const float rh = static_cast<float>(height) / h;
        g.uvBottomLeft = {rx, ry};
        g.uvBottomRight = {rx + rw, ry};
        g.uvTopLeft = {rx, ry + rh};
        g.uvTopRight = {rx + rw, ry + rh};
        g.minX = xoffset;
        g.maxX = static_cast<int>(std::clamp<std::int64_t>(i64(xoffset) + width, INT32_MIN, INT32_MAX));
        // The offset runs downward while minY and maxY run upward, hence the negation: yoffset 3
        // and height 20 give minY -23 and maxY -3. Widening before negating matters for
        // -2147483648, whose opposite does not fit in 32 bits and is clamped to 2147483647.
        g.minY = static_cast<int>(std::clamp<std::int64_t>(-i64(yoffset) - height, INT32_MIN, INT32_MAX));
        g.maxY = static_cast<int>(std::clamp<std::int64_t>(-i64(yoffset), INT32_MIN, INT32_MAX));
        g.advance = xadvance;
        g.glyphWidth = width;
        g.glyphHeight = height;
        glyphs.push_back(g);
    }
    return glyphs;
}

void CustomFontImportor::Awake() {
    if (!font || !textAsset) {
        engine::Log::Error("请设置font和textAsset.");
        return;
    }
    std::string error;
    auto glyphs = ReadGlyphs(textAsset->text(), error);
    if (!glyphs) {
        engine::Log::Error("CustomFontImportor " + font->name() + ": " + error);
        return;
    }
    // The glyphs are moved out of the optional, so it must not be read for them afterwards.
    font->SetCharacterInfo(std::move(*glyphs));
    engine::Log::Info("生成成功.");
}

[[maybe_unused]] const bool kCustomFontImportorType =
    engine::ComponentTypes::Define<CustomFontImportor>("CustomFontImportor", [](auto& t) {
        t.template Member<std::shared_ptr<engine::Font>>("font", &CustomFontImportor::font);
        t.template Member<std::shared_ptr<engine::TextAsset>>("textAsset", &CustomFontImportor::textAsset);
    });

}  // namespace bingo

// Deterministic text layout: glyph advances by character class (or the font's table), word wrapping,
// preferred width and height and line counts, so that texts have stable metrics without a renderer.
//
// Advances, in multiples of the font size, for code points the font's table does not list:
//   0     control characters, zero-width joiners and spaces, variation selectors, combining marks, emoji
//         skin-tone modifiers and tag characters; a character right after a zero-width joiner; the second
//         of a pair of regional indicators (a flag)
//   0.25  space;      1.0 tab
//   0.3   narrow ASCII: i j l I . , : ; ' ! | `
//   0.8   wide ASCII: M W m w @ %
//   0.55  every other printable ASCII character
//   1.0   CJK ideographs, kana, Hangul, full-width forms and CJK punctuation
//   1.2   emoji and pictographs (U+1F000..U+1FAFF, U+2600..U+27BF, U+2B00..U+2BFF)
//   0.6   everything else, including the replacement for bytes that are not valid UTF-8
// Line height is font size x font line height x line spacing; a line's height uses the largest size on
// it (rich text size tags). Empty text has no lines.
// The font's own advances come first, then its glyph records, then the classes above.
//
// Glyph quads: 4 vertices a glyph (top-left, top-right, bottom-right, bottom-left), glyph after glyph in
// text order, relative to the pivot of the box. Markup, line feed, carriage return and tab make no quad;
// every other code point (a replacement character for each byte that is not valid UTF-8) makes one, on
// every line, truncated or not. A line's baseline lies its largest size below its top; a glyph's box is
// the font's record box when it has one, else its advance wide from 0.15 of its size below the baseline
// to 0.85 above; "<quad size=N />" is one N x N glyph standing on the baseline.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Mesh.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextGenerationSettings {
    const Font* font = nullptr;  // null: Font::Default()
    int fontSize = 14;
    float lineSpacing = 1.0f;
    bool richText = true;  // b, i, color, size and material tags take no room; size changes the advance
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents;  // the box: width wraps, height truncates
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    Vector2 pivot{0.5f, 0.5f};  // where the quads' origin lies in the box
    Color color = Color::white();  // of the quads' vertices
};

struct TextLine {
    std::size_t startByte = 0;  // into the source text
    std::size_t byteLength = 0;
    float width = 0;
    float height = 0;
};

class TextGenerator {
public:
    // Lays text out with the settings. Never fails: bad UTF-8 measures as replacement characters.
    void Populate(std::string_view text, const TextGenerationSettings& settings);

    // Results of the last Populate. lineCount counts every line; with vertical truncation the lines that
    // do not fit the box height are not visible (lineCountVisible) but still counted.
    int lineCount() const { return static_cast<int>(lines_.size()); }
    int lineCountVisible() const { return visibleLines_; }
    const std::vector<TextLine>& lines() const { return lines_; }
    float width() const { return width_; }    // widest line
    float height() const { return height_; }  // all lines
    int fontSizeUsedForBestFit() const { return fontSizeUsed_; }
    // The glyph quads (see above) and their number.
    const std::vector<UIVertex>& verts() const { return verts_; }
    int characterCount() const { return static_cast<int>(verts_.size() / 4); }

    // Width of the text without wrapping: its widest explicit line.
    static float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    // Height of the text wrapped at the box width (when wrapping), without vertical truncation.
    static float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

    // The advance of one code point at a font size, by the table above or the font's own table.
    static float GlyphAdvance(char32_t codePoint, float fontSize, const Font* font = nullptr);

private:
    void Layout(std::string_view text, const TextGenerationSettings& settings, int fontSize);

    std::vector<TextLine> lines_;
    std::vector<UIVertex> verts_;
    int visibleLines_ = 0;
    float width_ = 0;
    float height_ = 0;
    int fontSizeUsed_ = 0;
};

// Decodes one code point at pos and advances pos; invalid or truncated sequences yield U+FFFD and skip
// one byte, so the walk always ends.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace engine

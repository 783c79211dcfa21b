// Text layout by character-class advances: tokens (words, spaces, CJK and emoji characters), greedy
// wrapping at the box width, and rich text tags that take no room.
#include "engine/ui/TextGenerator.h"

#include "engine/ui/Font.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

// Turns UTF-8 text into measured lines and glyph quads. Populate picks the font size and runs
// Layout, once or for a row of falling sizes; Layout has the text split into units of one
// character or tag, gathers them into words and spaces, fills lines with them and finally builds
// the quads. Widths come from the font's own tables where they have an entry and from character
// classes otherwise. Each layout replaces the results of the one before, and preferred sizes are
// measured on a temporary generator.
const std::shared_ptr<Font>& Font::Default() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("Arial");
    return font;
}

void Font::SetCharacterInfo(std::vector<CharacterInfo> infos) {
    characterInfo_ = std::move(infos);
    // The map holds positions in characterInfo_, so it is rebuilt with it. When a code point
    // appears twice, the later record wins.
    byCodePoint_.clear();
    for (std::size_t i = 0; i < characterInfo_.size(); ++i) {
        byCodePoint_[static_cast<char32_t>(characterInfo_[i].index)] = i;
    }
}

// The pointer leads into characterInfo_ and is good only until the next SetCharacterInfo.
const CharacterInfo* Font::FindCharacterInfo(char32_t codePoint) const {
    if (byCodePoint_.empty()) return nullptr;
    const auto it = byCodePoint_.find(codePoint);
    return it == byCodePoint_.end() ? nullptr : &characterInfo_[it->second];
}

// Needs pos below text.size(). Malformed input gives U+FFFD and moves on by one byte, so callers
// make progress and decoding picks up again at the next valid lead byte. Example: C3 A9 has lead
// bits 3, then (3 << 6) | 0x29 = 0xE9, and pos moves by 2.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text; reading on would leave the view.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by sequence length. The bytes C0 80 decode to 0, which is below the two-byte
    // minimum of 0x80, so they are refused.
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

namespace {

// Control characters, combining marks, joiners, variation selectors and skin tone modifiers: they
// belong to the character before them. The newline falls in this range too, so Split has to deal
// with it first.
bool IsZeroWidth(char32_t c) {
    return (c < 0x20 && c != '\t') || c == 0x7F || (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x200B && c <= 0x200F) ||
           c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsEmoji(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF);
}

// These lie inside the IsEmoji range as well, so Split tests for them first in order to pair them
// into flags.
bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Advances in multiples of the font size: an 'i' at size 20 takes 0.3 * 20 = 6.
float ClassAdvance(char32_t c) {
    // Must come before the emoji test, because skin tone modifiers lie in the emoji range and
    // would otherwise take 1.2.
    if (IsZeroWidth(c)) return 0.0f;
    if (c == ' ') return 0.25f;
    if (c == '\t') return 1.0f;
    if (c < 0x80) {
        switch (c) {
            case 'i': case 'j': case 'l': case 'I': case '.': case ',': case ':': case ';':
            case '\'': case '!': case '|': case '`': return 0.3f;
            case 'M': case 'W': case 'm': case 'w': case '@': case '%': return 0.8f;
            default: return 0.55f;
        }
    }
    if (IsWide(c)) return 1.0f;
    if (IsEmoji(c)) return 1.2f;
    return 0.6f;
}

// The kind decides where a line may break: Word units run together, a Breakable one may stand
// alone, and an Attached one stays with what precedes it.
enum class UnitKind { Newline, Space, Breakable, Word, Attached };

// One character or one whole tag, as the byte range [start, end) of the source. The advance is
// already scaled, while size is the font size in force, from which the line takes its height.
struct Unit {
    std::size_t start;
    std::size_t end;
    float advance;
    float size;
    UnitKind kind;
    bool glyph = false;  // makes a quad
    char32_t codePoint = 0;
    int quadSize = 0;  // a quad tag's size
};

// Recognises a rich text tag at pos (b, i, size=N, color=..., material=... and their closings). On a
// match returns its length and, for size tags, the new size (0: pop).
std::size_t MatchTag(std::string_view text, std::size_t pos, int& sizeOut, bool& popSize, int& quadOut) {
    // Neutral values first, so a failed match leaves nothing behind. A closing size tag is
    // reported through popSize, with sizeOut staying at -1.
    sizeOut = -1;
    popSize = false;
    quadOut = 0;
    if (text[pos] != '<') return 0;
    const std::size_t close = text.find('>', pos + 1);
    // Without a closing bracket the '<' is ordinary text.
    if (close == std::string_view::npos) return 0;
    const std::string_view body = text.substr(pos + 1, close - pos - 1);
    const std::size_t length = close - pos + 1;
    if (body == "b" || body == "/b" || body == "i" || body == "/i" || body == "/color" || body == "/material")
        return length;
    if (body == "/size") {
        popSize = true;
        return length;
    }
    const auto valueOf = [&](std::string_view key) -> std::string_view {
        // The key must be followed by something: "color=" alone gives an empty value, matches
        // nothing and is shown as text.
        if (body.size() > key.size() && body.substr(0, key.size()) == key) return body.substr(key.size());
        return {};
    };
    if (!valueOf("color=").empty() || !valueOf("material=").empty()) return length;
    const auto digits = [](std::string_view v) {
        // At most four digits, so the conversion to int cannot overflow before the range test.
        return !v.empty() && v.size() <= 4 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Trailing blanks and slashes are dropped first, so "quad size=20 /" gives 20.
    if (std::string_view quad = valueOf("quad size="); !quad.empty()) {
        while (!quad.empty() && (quad.back() == ' ' || quad.back() == '/')) quad.remove_suffix(1);
        if (digits(quad)) {
            const int value = std::atoi(std::string(quad).c_str());
            if (value >= 1 && value <= 1000) {
                quadOut = value;
                return length;
            }
        }
        // A malformed quad tag is left in the text as written.
        return 0;
    }
    const std::string_view size = valueOf("size=");
    if (!size.empty() && size.size() <= 4 && std::all_of(size.begin(), size.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        const int value = std::atoi(std::string(size).c_str());
        if (value >= 1 && value <= 1000) {
            sizeOut = value;
            return length;
        }
    }
    return 0;
}

std::vector<Unit> Split(std::string_view text, const TextGenerationSettings& settings, int fontSize) {
    const Font* font = settings.font ? settings.font : Font::Default().get();
    std::vector<Unit> units;
    // Each unit uses up at least one byte, so the byte count is an upper bound.
    units.reserve(text.size());
    // A stack of sizes for nested size tags. The base size at the bottom is never popped, so
    // back() is valid throughout.
    std::vector<float> sizes{static_cast<float>(fontSize)};
    bool afterJoiner = false;
    bool openFlag = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        if (settings.richText && text[pos] == '<') {
            int newSize = -1;
            bool pop = false;
            int quad = 0;
            // Length 0 means no tag; the '<' then goes on to be decoded as a character.
            if (const std::size_t length = MatchTag(text, pos, newSize, pop, quad)) {
                if (quad > 0) {
                    pos += length;
                    const float q = static_cast<float>(quad);
                    // A quad is as wide as its size and can raise the line: a quad of 30 in text
                    // of size 14 counts as size 30, while a quad of 10 leaves it at 14.
                    units.push_back({start, pos, q, std::max(q, sizes.back()), UnitKind::Breakable, true, 0xFFFC, quad});
                    afterJoiner = openFlag = false;
                    continue;
                }
                if (newSize > 0) sizes.push_back(static_cast<float>(newSize));
                // Surplus closing tags are ignored.
                if (pop && sizes.size() > 1) sizes.pop_back();
                pos += length;
                // Attached with no advance, so a tag inside a word offers no place to break.
                // afterJoiner and openFlag are left alone, so a tag between two joined characters
                // does not part them.
                units.push_back({start, pos, 0.0f, sizes.back(), UnitKind::Attached});
                continue;
            }
        }
        const char32_t c = DecodeUtf8(text, pos);
        const float size = sizes.back();
        // Tested before the zero-width class, which includes this character.
        if (c == '\n') {
            units.push_back({start, pos, 0.0f, size, UnitKind::Newline});
            afterJoiner = openFlag = false;
            continue;
        }
        float advance = TextGenerator::GlyphAdvance(c, size, font);
        UnitKind kind = UnitKind::Word;
        // A space stays a space even after a joiner, so it can still end a word.
        if (c == ' ' || c == '\t') {
            kind = UnitKind::Space;
        } else if (afterJoiner || IsZeroWidth(c)) {
            kind = UnitKind::Attached;
            // A character after a joiner shares the place of the one before it: two emoji joined
            // by U+200D take the room of one.
            if (afterJoiner) advance = 0.0f;
        } else if (IsRegionalIndicator(c)) {
            // Two indicators make one flag: the first carries the width, the second is attached
            // with none. A third one opens the next flag.
            kind = openFlag ? UnitKind::Attached : UnitKind::Breakable;
            if (openFlag) advance = 0.0f;
            openFlag = !openFlag;
        } else if (IsWide(c) || IsEmoji(c)) {
            kind = UnitKind::Breakable;
        }
        // Any other character ends a half-open flag, so indicators on either side of it do not
        // pair up.
        if (!IsRegionalIndicator(c)) openFlag = false;
        afterJoiner = c == 0x200D;
        // A carriage return or tab makes no quad; a space does.
        units.push_back({start, pos, advance, size, kind, c != '\r' && c != '\t', c, 0});
    }
    return units;
}

struct Token {
    std::size_t first;  // unit indexes [first, last)
    std::size_t last;
    float width;
    bool space;
};

// The glyph quads of the laid-out lines (see TextGenerator.h).
void BuildQuads(std::vector<UIVertex>& verts, const std::vector<TextLine>& lines, float height,
                const std::vector<Unit>& units,
                               const std::vector<std::pair<std::size_t, std::size_t>>& lineUnits,
                               const std::vector<float>& lineSizes, const TextGenerationSettings& settings,
                               const Font* font) {
    const Vector2 box = settings.generationExtents;
    const int anchor = static_cast<int>(settings.textAnchor);
    // Relies on anchors numbered row by row from the top, three to a row. Number 5 gives 5 % 3 =
    // 2, so alignX is 1, and 5 / 3 = 1, so alignY is 0.5.
    const float alignX = (anchor % 3) * 0.5f;
    const float alignY = (anchor / 3) * 0.5f;
    const float left = -settings.pivot.x * box.x;
    // The origin is the pivot and y points up. For a box height of 100, pivot 0.5, text height 40
    // and middle alignment, the top is 50 - 60 * 0.5 = 20, and the text runs from 20 to -20.
    float lineTop = (1 - settings.pivot.y) * box.y - (box.y - height) * alignY;
    const Color color = settings.color;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float x = left + (box.x - lines[l].width) * alignX;
        const float baseline = lineTop - lineSizes[l];
        for (std::size_t u = lineUnits[l].first; u < lineUnits[l].second; ++u) {
            const Unit& unit = units[u];
            if (unit.glyph) {
                // Without a character record the quad is one font size tall, 0.15 of it below the
                // baseline, and as wide as the advance.
                float x0 = x, x1 = x + unit.advance, y0 = baseline - 0.15f * unit.size, y1 = baseline + 0.85f * unit.size;
                Vector2 uvTL, uvTR, uvBR, uvBL;
                if (unit.quadSize > 0) {
                    // A quad tag stands on the baseline, with nothing below it.
                    y0 = baseline;
                    y1 = baseline + static_cast<float>(unit.quadSize);
                } else if (const CharacterInfo* info = font->FindCharacterInfo(unit.codePoint)) {
                    // Brings the record's measures to this unit's size, which size tags can make
                    // different within a line.
                    const float s = font->RecordScale(unit.size);
                    x0 = x + static_cast<float>(info->minX) * s;
                    x1 = x + static_cast<float>(info->maxX) * s;
                    y0 = baseline + static_cast<float>(info->minY) * s;
                    y1 = baseline + static_cast<float>(info->maxY) * s;
                    uvTL = info->uvTopLeft;
                    uvTR = info->uvTopRight;
                    uvBR = info->uvBottomRight;
                    uvBL = info->uvBottomLeft;
                }
                // Corners go round from the top left. Text::OnPopulateMesh takes them in groups of
                // four, so each glyph must add exactly four.
                verts.push_back(UIVertex::At({x0, y1, 0}, color, uvTL));
                verts.push_back(UIVertex::At({x1, y1, 0}, color, uvTR));
                verts.push_back(UIVertex::At({x1, y0, 0}, color, uvBR));
                verts.push_back(UIVertex::At({x0, y0, 0}, color, uvBL));
            }
            // Also for units without a quad, such as tabs, so that what follows keeps its
            // distance.
            x += unit.advance;
        }
        lineTop -= lines[l].height;
    }
}

}  // namespace

// The font's advances table goes first, then its character record, then the class advance, which
// also serves when there is no font. Table entries are per unit of font size: 0.5 at size 20 gives
// 10.
float TextGenerator::GlyphAdvance(char32_t codePoint, float fontSize, const Font* font) {
    if (font) {
        const auto it = font->advances.find(codePoint);
        if (it != font->advances.end()) return it->second * fontSize;
        if (const CharacterInfo* info = font->FindCharacterInfo(codePoint)) {
            return static_cast<float>(info->advance) * font->RecordScale(fontSize);
        }
    }
    return ClassAdvance(codePoint) * fontSize;
}

void TextGenerator::Layout(std::string_view text, const TextGenerationSettings& settings, int fontSize) {
    // Cleared before the empty-text return, so an empty string leaves no lines and no size from an
    // earlier layout.
    lines_.clear();
    verts_.clear();
    width_ = height_ = 0;
    visibleLines_ = 0;
    fontSizeUsed_ = fontSize;
    if (text.empty()) return;
    const Font* font = settings.font ? settings.font : Font::Default().get();
    const float lineFactor = font->lineHeight * settings.lineSpacing;
    // A box with no width does not wrap; otherwise each character would land on its own line.
    const bool wrap =
        settings.horizontalOverflow == HorizontalWrapMode::Wrap && settings.generationExtents.x > 0;
    // The small allowance keeps rounding in the summed advances from wrapping text that fits
    // exactly.
    const float maxWidth = settings.generationExtents.x + 1e-3f;
    const std::vector<Unit> units = Split(text, settings, fontSize);

    // Line state: the units [lineFirst, lineLast) and their widths.
    std::size_t lineFirst = 0;
    std::size_t lineLast = 0;
    float lineWidth = 0;       // without the spaces that trail it
    float trailingSpaces = 0;  // spaces after the last non-space token
    float lineSize = static_cast<float>(fontSize);
    std::vector<std::pair<std::size_t, std::size_t>> lineUnits;
    std::vector<float> lineSizes;
    // Closes the current line. At a wrap the trailing spaces hang and are left out of the width;
    // at the end of an explicit line they count. The byte range covers them either way. The unit
    // range is not reset here, so newLine must follow before more is placed.
    const auto emit = [&](bool hangSpaces) {
        lineUnits.emplace_back(lineFirst, lineLast);
        lineSizes.push_back(lineSize);
        TextLine line;
        if (lineFirst < lineLast) {
            line.startByte = units[lineFirst].start;
            line.byteLength = units[lineLast - 1].end - line.startByte;
        } else if (lineFirst < units.size()) {
            line.startByte = units[lineFirst].start;
        } else {
            // An empty line after the last unit starts at the end of the text.
            line.startByte = text.size();
        }
        line.width = hangSpaces ? lineWidth : lineWidth + trailingSpaces;
        line.height = lineSize * lineFactor;
        lines_.push_back(line);
        lineWidth = trailingSpaces = 0;
    };
    // Appends units to the line. Spaces are held back and join the width only when a word follows
    // them, so emit can tell trailing spaces from those between words.
    const auto place = [&](std::size_t first, std::size_t last, float width, bool space) {
        if (lineFirst == lineLast) lineFirst = first;
        lineLast = last;
        for (std::size_t i = first; i < last; ++i) lineSize = std::max(lineSize, units[i].size);
        if (space) {
            trailingSpaces += width;
        } else {
            lineWidth += trailingSpaces + width;
            trailingSpaces = 0;
        }
    };
    // The size starts again from the next unit, so a large character on the line before does not
    // make this one taller.
    const auto newLine = [&](std::size_t next, float sizeNow) {
        lineFirst = lineLast = next;
        lineSize = sizeNow;
    };

    std::size_t i = 0;
    while (i <= units.size()) {
        // One explicit line: units up to the next newline.
        std::size_t end = i;
        while (end < units.size() && units[end].kind != UnitKind::Newline) ++end;
        std::vector<Token> tokens;
        for (std::size_t u = i; u < end;) {
            // A word takes in the words and attached units after it; a breakable unit takes in
            // attached ones only, so a line may break between two CJK characters. A run of spaces
            // becomes one token.
            Token t{u, u + 1, units[u].advance, units[u].kind == UnitKind::Space};
            const UnitKind kind = units[u].kind;
            ++u;
            if (kind == UnitKind::Space) {
                while (u < end && units[u].kind == UnitKind::Space) t.width += units[u++].advance;
            } else {
                while (u < end && (units[u].kind == UnitKind::Attached ||
                                   (kind != UnitKind::Breakable && units[u].kind == UnitKind::Word))) {
                    t.width += units[u++].advance;
                }
            }
            t.last = u;
            tokens.push_back(t);
        }
        newLine(i, i < units.size() ? units[i].size : lineSize);
        bool lineHasContent = false;
        for (const Token& t : tokens) {
            // Spaces never cause a wrap; they may run past the edge.
            if (t.space || !wrap) {
                place(t.first, t.last, t.width, t.space);
                lineHasContent = lineHasContent || !t.space;
                continue;
            }
            // With a limit of 100, a line of 60, a space of 5 and a word of 40 make 105: the line
            // is closed at width 60 and the word opens the next one.
            if (lineHasContent && lineWidth + trailingSpaces + t.width > maxWidth) {
                emit(true);
                newLine(t.first, units[t.first].size);
                lineHasContent = false;
            }
            // Content still on the line means the wrap test above found room, so only a word that
            // is too wide for an empty line goes on to the cutting.
            if (t.width <= maxWidth || lineHasContent) {
                place(t.first, t.last, t.width, false);
                lineHasContent = true;
                continue;
            }
            // A word wider than the box on a line of its own: cut it between characters, at least one a line.
            std::size_t u = t.first;
            while (u < t.last) {
                // A piece is one unit with those attached to it, so a cut does not part a letter
                // from its accent.
                std::size_t stop = u + 1;
                float w = units[u].advance;
                while (stop < t.last && units[stop].kind == UnitKind::Attached) w += units[stop++].advance;
                // The first piece is placed whatever its width, because the line has no content
                // yet; this guarantees progress in a box narrower than one character.
                if (lineHasContent && lineWidth + trailingSpaces + w > maxWidth) {
                    emit(true);
                    newLine(u, units[u].size);
                    lineHasContent = false;
                }
                place(u, stop, w, false);
                lineHasContent = true;
                u = stop;
            }
        }
        emit(false);
        if (end >= units.size()) break;
        // Steps over the newline unit, which belongs to no line.
        i = end + 1;
        if (i == units.size()) {  // a final newline opens one more, empty line
            newLine(i, units[end].size);
            emit(false);
            break;
        }
    }

    const float limit = settings.generationExtents.y + 1e-3f;
    float total = 0;
    for (const TextLine& line : lines_) {
        width_ = std::max(width_, line.width);
        total += line.height;
        // Counts the lines that end within the box: with lines of 20 in a height of 50 the totals
        // are 20, 40 and 60, so two are visible. height_ still covers all three.
        if (settings.verticalOverflow == VerticalWrapMode::Overflow || total <= limit) ++visibleLines_;
    }
    height_ = total;
    BuildQuads(verts_, lines_, height_, units, lineUnits, lineSizes, settings, font);
}


void TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    if (!settings.resizeTextForBestFit) {
        Layout(text, settings, settings.fontSize);
        return;
    }
    // Keeps the range usable when the limits are swapped or below 1: a minimum of 40 with a
    // maximum of 10 gives low = high = 10.
    const int low = std::max(1, std::min(settings.resizeTextMinSize, settings.resizeTextMaxSize));
    const int high = std::max(low, settings.resizeTextMaxSize);
    // Tries from the largest size down and keeps the first that fits. If none does, the layout at
    // the smallest size remains. Size tags hold absolute sizes, so the text inside them does not
    // shrink.
    for (int size = high; size >= low; --size) {
        Layout(text, settings, size);
        // Wrapped text can still be too wide, for example when one character is wider than the
        // box.
        const bool fitsWidth = settings.horizontalOverflow == HorizontalWrapMode::Overflow ||
                               width_ <= settings.generationExtents.x + 1e-3f;
        if (height_ <= settings.generationExtents.y + 1e-3f && fitsWidth) return;
    }
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // With wrapping off, the box width plays no part, so the result is the widest explicit line.
    // Best fit is off too, so fontSize is what gets measured.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.resizeTextForBestFit = false;
    TextGenerator g;
    g.Populate(text, s);
    return g.width();
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    // The wrap mode is kept, so the width in the settings decides the number of lines and with it
    // the height.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.resizeTextForBestFit = false;
    TextGenerator g;
    g.Populate(text, s);
    return g.height();
}

}  // namespace engine

// The emoji and link tags of rich texts: the tag syntax (Consts), the records a parse makes (EmojiInfo,
// HrefInfo) and the two parsers behind ITagParser. OldVersionTagParser counts every character of the
// display text; NewVersionTagParser counts glyphs the way the text generator makes them (bold, italic and
// colour markup, line feeds, tabs and carriage returns make none, a placeholder makes one). Indexes count
// code points, a byte that is not valid UTF-8 counting as one, as the generator does.
//
// Parsing never throws and takes time linear in the text: the tag scan is a single pass. A text may be
// another player's chat line. Main thread only.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

class Consts {
public:
    static constexpr char TagSplitChar = '&';
    // The tag pattern as the scripts' documentation writes it; the scan in ITagParser.cpp follows it.
    static std::string TagPattern() { return std::string("<#([A-Z])") + TagSplitChar + "(.+?)>"; }
};

struct EmojiInfo {
    std::int32_t Index = 0;  // glyph index of the placeholder
    std::string EmojiName;
    std::int32_t LineCount = 0;
    std::int32_t SkipCount = 0;
    engine::Vector2 Size;
    void RefreshSkipCount() { Index -= SkipCount; }
};

struct HrefInfo {
    std::int32_t Index = 0;  // glyph index of the link's first character
    std::int32_t EventId = 999;
    std::string hrefString;
    std::vector<engine::Rect> ClickRects;  // in the text's local space, one a line
    std::int32_t LineCount = 0;
    std::int32_t SkipCount = 0;
    std::int32_t StrCount = 0;  // characters of the link text
    std::int32_t startIndex = 0;
    std::int32_t endIndex = 0;
    void RefreshSkipCount() { Index -= SkipCount; }
};

class ITagParser {
public:
    virtual ~ITagParser() = default;
    virtual std::vector<HrefInfo>& HrefInfos() = 0;
    virtual std::vector<EmojiInfo>& EmojiInfos() = 0;
    virtual std::string ActuallyText() const = 0;
    virtual const std::string& InputText() const = 0;
    // Parses a new text. A bad tag logs "<tag>解析标签失败，请检查格式" and empties both lists; an unknown type
    // letter logs "无法解析的type:<letter>" and the tag stays in the text.
    virtual void SetInputText(std::string text) = 0;
};

// Shared state and the failure handling of both parsers.
class TagParserBase : public ITagParser {
public:
    std::vector<HrefInfo>& HrefInfos() override { return hrefInfos_; }
    std::vector<EmojiInfo>& EmojiInfos() override { return emojiInfos_; }
    std::string ActuallyText() const override { return textBuilder_; }
    const std::string& InputText() const override { return inputText_; }
    void SetInputText(std::string text) override;

protected:
    // Parses inputText_ into the lists and textBuilder_; false with the failing tag when a tag is bad.
    virtual bool Parse(std::string& failedTag) = 0;

    std::string inputText_;
    std::vector<HrefInfo> hrefInfos_;
    std::vector<EmojiInfo> emojiInfos_;
    std::string textBuilder_;
};

class OldVersionTagParser : public TagParserBase {
protected:
    bool Parse(std::string& failedTag) override;
};

class NewVersionTagParser : public TagParserBase {
public:
    // The text the tags are matched against: the input without colour, bold and italic markup, line feeds,
    // tabs and carriage returns.
    std::string _parseTextBuilder;

protected:
    bool Parse(std::string& failedTag) override;
};

// Helpers shared with the element and the tests.
namespace tagparse {
// Code points of a UTF-8 text, each invalid byte counting as one.
std::int32_t CodePointCount(std::string_view text);
// A decimal 32-bit integer (optional sign, surrounding white space allowed); false when it is not one.
bool ParseInt32(std::string_view text, std::int32_t& out);
}  // namespace tagparse

}  // namespace bingo

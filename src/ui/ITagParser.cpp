// The tag scan and the two index rules. One pass over the text: each match is found with plain searches,
// so any text, however long or malformed, parses in linear time.
#include "ui/ITagParser.h"

#include "engine/core/Log.h"
#include "engine/ui/TextGenerator.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <limits>

namespace bingo {

namespace tagparse {

std::int32_t CodePointCount(std::string_view text) {
    std::int32_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) engine::DecodeUtf8(text, pos);
    return n;
}

bool ParseInt32(std::string_view text, std::int32_t& out) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace tagparse

namespace {

constexpr const char* kParseFailed = "解析标签失败，请检查格式";
constexpr std::int32_t kMaxEmojiSize = 256;
constexpr std::int32_t kDefaultEventId = 999;

struct TagMatch {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the ">"
    char type = 0;
    std::string_view args;
};

// The next "<#X&...>" at or after from: a capital type letter, the split character, then the shortest run of
// at least one character up to a ">".
bool FindTag(std::string_view text, std::size_t from, TagMatch& m) {
    while (true) {
        const std::size_t i = text.find("<#", from);
        if (i == std::string_view::npos || i + 4 >= text.size()) return false;
        const char type = text[i + 2];
        if (type >= 'A' && type <= 'Z' && text[i + 3] == Consts::TagSplitChar) {
            const std::size_t close = text.find('>', i + 5);
            if (close == std::string_view::npos) return false;  // no later tag can close either
            m = {i, close + 1, type, text.substr(i + 4, close - i - 4)};
            return true;
        }
        from = i + 1;
    }
}

std::vector<std::string_view> Split(std::string_view args) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = args.find(Consts::TagSplitChar, from);
        if (at == std::string_view::npos) {
            parts.push_back(args.substr(from));
            return parts;
        }
        parts.push_back(args.substr(from, at - from));
        from = at + 1;
    }
}

enum class Outcome { Emoji, Href, Unknown, Bad };

struct Reading {
    Outcome outcome = Outcome::Bad;
    std::int32_t size = 0;
    std::string name;       // emoji sprite
    std::string text;       // link text
    std::int32_t eventId = kDefaultEventId;
    std::string replacement;
};

Reading Interpret(const TagMatch& m) {
    Reading r;
    const std::vector<std::string_view> parts = Split(m.args);
    if (m.type == 'E') {
        if (!tagparse::ParseInt32(parts[0], r.size) || r.size < 1 || r.size > kMaxEmojiSize) return r;
        if (parts.size() < 2 || parts[1].empty()) return r;
        r.name = std::string(parts[1]);
        r.replacement = "<quad size=" + std::to_string(r.size) + " />";
        r.outcome = Outcome::Emoji;
    } else if (m.type == 'H') {
        r.text = std::string(parts[0]);
        if (parts.size() >= 2 && !tagparse::ParseInt32(parts[1], r.eventId)) return r;
        r.replacement = r.text;
        r.outcome = Outcome::Href;
    } else {
        r.outcome = Outcome::Unknown;
    }
    return r;
}

void LogUnknown(char type) { engine::Log::Error(std::string("无法解析的type:") + type); }

// Counts code points of a text up to byte positions that only grow.
class CodePointCursor {
public:
    explicit CodePointCursor(std::string_view text) : text_(text) {}
    std::int32_t At(std::size_t byte) {
        while (pos_ < byte && pos_ < text_.size()) {
            engine::DecodeUtf8(text_, pos_);
            ++count_;
        }
        return count_;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::int32_t count_ = 0;
};

bool IsLineBreakOrTab(char c) { return c == '\n' || c == '\t' || c == '\r'; }

// The length of the markup at pos that the glyph rule removes: a colour opening (no line break in its
// value), its closing, bold and italic tags; 0 for anything else.
std::size_t MarkupAt(std::string_view t, std::size_t pos) {
    if (t[pos] != '<') return 0;
    const std::string_view rest = t.substr(pos);
    for (std::string_view fixed : {"</color>", "<b>", "</b>", "<i>", "</i>"}) {
        if (rest.starts_with(fixed)) return fixed.size();
    }
    if (rest.starts_with("<color=") && rest.size() > 8) {
        // ".+?>": at least one character that is not a line feed, then up to the first ">".
        for (std::size_t i = 7; i < rest.size(); ++i) {
            if (rest[i] == '\n') return 0;
            if (rest[i] == '>' && i > 7) return i + 1;
        }
    }
    return 0;
}

// Records an emoji or link tag's reading at its display index; returns how many code points of the
// display text stand for it (an emoji one, a link its text).
std::int32_t Record(const Reading& r, std::int32_t index, std::int32_t skipCount, std::vector<EmojiInfo>& emojis,
                    std::vector<HrefInfo>& hrefs) {
    if (r.outcome == Outcome::Emoji) {
        EmojiInfo info;
        info.EmojiName = r.name;
        info.SkipCount = skipCount;
        info.Index = index;
        info.Size = {static_cast<float>(r.size), static_cast<float>(r.size)};
        emojis.push_back(std::move(info));
        return 1;
    }
    HrefInfo info;
    info.hrefString = r.text;
    info.SkipCount = skipCount;
    info.Index = index;
    info.EventId = r.eventId;
    info.StrCount = tagparse::CodePointCount(r.text);
    const std::int32_t kept = info.StrCount;
    hrefs.push_back(std::move(info));
    return kept;
}

}  // namespace

void TagParserBase::SetInputText(std::string text) {
    inputText_ = std::move(text);
    hrefInfos_.clear();
    emojiInfos_.clear();
    textBuilder_.clear();
    std::string failedTag;
    bool ok = false;
    try {
        ok = Parse(failedTag);
    } catch (const std::exception& e) {
        failedTag = std::string(e.what()) + " ";
    }
    if (!ok) {
        engine::Log::Error(failedTag + kParseFailed);
        hrefInfos_.clear();
        emojiInfos_.clear();
    }
}

bool OldVersionTagParser::Parse(std::string& failedTag) {
    const std::string_view t = inputText_;
    CodePointCursor cursor(t);
    std::int32_t jump = 0;
    std::size_t pos = 0;
    TagMatch m;
    while (FindTag(t, pos, m)) {
        const std::string_view tag = t.substr(m.start, m.end - m.start);
        const Reading r = Interpret(m);
        if (r.outcome == Outcome::Unknown) {
            LogUnknown(m.type);
            textBuilder_.append(t.substr(pos, m.end - pos));
            pos = m.end;
            continue;
        }
        if (r.outcome == Outcome::Bad) {
            failedTag = std::string(tag);
            textBuilder_.append(t.substr(pos));
            return false;
        }
        const std::int32_t tagLength = tagparse::CodePointCount(tag);
        // The display text shifts by what the replacement is shorter or longer than the tag.
        Record(r, jump + cursor.At(m.start), 0, emojiInfos_, hrefInfos_);
        jump += tagparse::CodePointCount(r.replacement) - tagLength;
        textBuilder_.append(t.substr(pos, m.start - pos));
        textBuilder_.append(r.replacement);
        pos = m.end;
    }
    textBuilder_.append(t.substr(pos));
    return true;
}

bool NewVersionTagParser::Parse(std::string& failedTag) {
    const std::string_view t = inputText_;
    // The match text, with the position in the input of each of its bytes.
    _parseTextBuilder.clear();
    _parseTextBuilder.reserve(t.size());
    std::vector<std::size_t> toInput;
    toInput.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        if (IsLineBreakOrTab(t[i])) {
            ++i;
            continue;
        }
        if (const std::size_t markup = MarkupAt(t, i)) {
            i += markup;
            continue;
        }
        _parseTextBuilder.push_back(t[i]);
        toInput.push_back(i);
        ++i;
    }
    const std::string_view mt = _parseTextBuilder;
    CodePointCursor cursor(mt);
    std::int32_t jump = 0;
    std::size_t inputPos = 0;  // input copied to the display text up to here
    std::size_t pos = 0;
    TagMatch m;
    while (FindTag(mt, pos, m)) {
        pos = m.end;
        const std::size_t first = toInput[m.start];
        const std::size_t last = toInput[m.end - 1];
        // A tag with markup or a line break inside is not one tag in the input: plain text, no record.
        if (last - first != m.end - 1 - m.start) continue;
        const std::string_view tag = mt.substr(m.start, m.end - m.start);
        const Reading r = Interpret(m);
        if (r.outcome == Outcome::Unknown) {
            LogUnknown(m.type);
            continue;
        }
        if (r.outcome == Outcome::Bad) {
            failedTag = std::string(tag);
            textBuilder_.append(t.substr(inputPos));
            return false;
        }
        const std::int32_t tagLength = tagparse::CodePointCount(tag);
        const std::int32_t kept = Record(r, cursor.At(m.start) - jump, jump, emojiInfos_, hrefInfos_);
        jump += tagLength - kept;
        textBuilder_.append(t.substr(inputPos, first - inputPos));
        textBuilder_.append(r.replacement);
        inputPos = last + 1;
    }
    textBuilder_.append(t.substr(inputPos));
    return true;
}

}  // namespace bingo

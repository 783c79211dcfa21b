// Multi-keyword search and replace for the word filters: one Aho-Corasick automaton over Unicode code
// points, with an exact matcher and a tolerant one (letter case, full-width forms, separators inserted into
// a word). Both replace every found keyword by one replacement character per character it covers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bingo {

// The automaton: keywords as code point strings, scanned in one pass over a text. Build once, scan often.
class KeywordAutomaton {
public:
    // Replaces the keyword set; empty keywords are ignored, duplicates are harmless.
    void Build(const std::vector<std::u32string>& keywords);
    bool empty() const { return keywordCount_ == 0; }
    std::size_t keywordCount() const { return keywordCount_; }

    // For every position i of text where at least one keyword ends, the length of the longest keyword
    // ending there; 0 elsewhere. Overlapping and nested keywords are all seen.
    std::vector<std::uint32_t> LongestMatchEnds(const std::u32string& text) const;

private:
    struct Node {
        int fail = 0;
        std::uint32_t longest = 0;  // longest keyword that is a suffix of this node's path
    };
    int Child(int node, char32_t c) const;
    int Step(int node, char32_t c) const;

    std::vector<Node> nodes_;
    std::unordered_map<std::uint64_t, int> edges_;  // (node << 32 | code point) -> child
    std::size_t keywordCount_ = 0;
};

// The exact matcher: a keyword is found where its code points appear as they are. Text that is not valid
// UTF-8 is still handled: every byte that does not start a valid sequence counts as one character of its
// own (kept unchanged unless inside a match, which it can only be for a keyword holding the same bytes).
class ExactKeywordSearch {
public:
    void SetKeywords(const std::vector<std::string>& keywords);
    std::size_t keywordCount() const { return automaton_.keywordCount(); }
    // text with every found keyword replaced by one `replacement` per character. Never throws on bad text.
    std::string Replace(std::string_view text, char replacement) const;

private:
    KeywordAutomaton automaton_;
};

// The tolerant matcher for forbidden words. Before matching, letters are folded to lower case (ASCII and
// Latin-1), full-width ASCII forms to their plain form, and the separator characters listed by
// IsSeparator are passed over, so "B.a-D" and "ｂａｄ" are found for the keyword "bad"; the replacement then
// covers the whole span, separators included. Spaces are not passed over: they would join two words.
// Keywords are folded the same way (a keyword of separators only is never found by this matcher).
class TolerantKeywordSearch {
public:
    void SetKeywords(const std::vector<std::string>& keywords);
    std::size_t keywordCount() const { return automaton_.keywordCount(); }
    // Throws std::invalid_argument when text is not valid UTF-8 (callers fall back to the exact matcher).
    std::string Replace(std::string_view text, char replacement) const;

    static char32_t Fold(char32_t c);
    static bool IsSeparator(char32_t c);

private:
    KeywordAutomaton automaton_;
};

// UTF-8 decoding shared by the matchers and tests. One unit per character: its code point and byte range.
// Strict decoding throws std::invalid_argument naming the byte offset of the first bad sequence; lenient
// decoding gives each bad byte its own unit with a code point above U+10FFFF (0x110000 + the byte).
struct Utf8Unit {
    char32_t code;
    std::uint32_t begin;
    std::uint32_t end;
};
std::vector<Utf8Unit> DecodeUtf8(std::string_view text, bool strict);

}  // namespace bingo

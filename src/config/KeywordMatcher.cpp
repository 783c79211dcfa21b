// Aho-Corasick keyword automaton and the exact and tolerant matchers built on it.
#include "config/KeywordMatcher.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>

namespace bingo {

namespace {

constexpr std::uint64_t EdgeKey(int node, char32_t c) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(node)) << 32) | static_cast<std::uint32_t>(c);
}

// Byte length of the sequence starting at text[i] and its code point; 0 when it is not valid UTF-8
// (truncated, overlong, a surrogate, beyond U+10FFFF, or a stray continuation byte).
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

// The output: units outside every match copied, units inside replaced one for one.
std::string Rebuild(std::string_view text, const std::vector<Utf8Unit>& units, const std::vector<bool>& hidden,
                    char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (hidden[i]) out.push_back(replacement);
        else out.append(text.substr(units[i].begin, units[i].end - units[i].begin));
    }
    return out;
}

// Marks every unit covered by a match: the spans [p - len + 1, p] given by the automaton at match positions
// p, plus the units between two positions of one span (separators passed over). One pass from the right.
void MarkSpans(const std::vector<std::uint32_t>& ends, const std::vector<std::size_t>& unitOf,
               std::vector<bool>& hidden) {
    std::size_t pending = 0;  // match positions still to mark, counting this one
    for (std::size_t p = ends.size(); p-- > 0;) {
        pending = std::max<std::size_t>(pending, ends[p]);
        if (pending == 0) continue;
        hidden[unitOf[p]] = true;
        if (pending >= 2 && p > 0) {
            for (std::size_t u = unitOf[p - 1] + 1; u < unitOf[p]; ++u) hidden[u] = true;
        }
        --pending;
    }
}

std::vector<std::u32string> ToCodes(const std::vector<std::string>& keywords, bool strict, bool fold) {
    std::vector<std::u32string> out;
    out.reserve(keywords.size());
    for (const auto& word : keywords) {
        std::u32string codes;
        std::vector<Utf8Unit> units;
        try {
            units = DecodeUtf8(word, strict);
        } catch (const std::invalid_argument&) {
            continue;  // a keyword that is not text cannot occur in valid text
        }
        for (const auto& u : units) {
            if (!fold) {
                codes.push_back(u.code);
            } else if (!TolerantKeywordSearch::IsSeparator(u.code)) {
                codes.push_back(TolerantKeywordSearch::Fold(u.code));
            }
        }
        out.push_back(std::move(codes));
    }
    return out;
}

}  // namespace

std::vector<Utf8Unit> DecodeUtf8(std::string_view text, bool strict) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long");
    std::vector<Utf8Unit> units;
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t len = DecodeOne(text, i, cp);
        if (len == 0) {
            if (strict) throw std::invalid_argument("invalid UTF-8 at byte " + std::to_string(i));
            cp = 0x110000 + static_cast<unsigned char>(text[i]);
            len = 1;
        }
        units.push_back({cp, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + len)});
        i += len;
    }
    return units;
}

// ---- automaton

int KeywordAutomaton::Child(int node, char32_t c) const {
    const auto it = edges_.find(EdgeKey(node, c));
    return it == edges_.end() ? -1 : it->second;
}

int KeywordAutomaton::Step(int node, char32_t c) const {
    for (;;) {
        const int next = Child(node, c);
        if (next >= 0) return next;
        if (node == 0) return 0;
        node = nodes_[static_cast<std::size_t>(node)].fail;
    }
}

void KeywordAutomaton::Build(const std::vector<std::u32string>& keywords) {
    nodes_.assign(1, Node{});
    edges_.clear();
    keywordCount_ = 0;
    // Children of each node in insertion order, for the breadth-first pass over the trie.
    std::vector<std::vector<std::pair<char32_t, int>>> children(1);
    for (const auto& word : keywords) {
        if (word.empty()) continue;
        ++keywordCount_;
        int node = 0;
        for (char32_t c : word) {
            int next = Child(node, c);
            if (next < 0) {
                next = static_cast<int>(nodes_.size());
                nodes_.push_back(Node{});
                children.emplace_back();
                edges_.emplace(EdgeKey(node, c), next);
                children[static_cast<std::size_t>(node)].emplace_back(c, next);
            }
            node = next;
        }
        auto& end = nodes_[static_cast<std::size_t>(node)];
        end.longest = std::max<std::uint32_t>(end.longest, static_cast<std::uint32_t>(word.size()));
    }
    // Failure links breadth-first: a node's fail is the longest proper suffix of its path in the trie.
    std::deque<int> queue;
    for (const auto& [c, child] : children[0]) {
        nodes_[static_cast<std::size_t>(child)].fail = 0;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [c, child] : children[static_cast<std::size_t>(node)]) {
            const int fail = Step(nodes_[static_cast<std::size_t>(node)].fail, c);
            auto& n = nodes_[static_cast<std::size_t>(child)];
            n.fail = fail;
            n.longest = std::max(n.longest, nodes_[static_cast<std::size_t>(fail)].longest);
            queue.push_back(child);
        }
    }
}

std::vector<std::uint32_t> KeywordAutomaton::LongestMatchEnds(const std::u32string& text) const {
    std::vector<std::uint32_t> ends(text.size(), 0);
    if (keywordCount_ == 0) return ends;
    int node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        node = Step(node, text[i]);
        ends[i] = nodes_[static_cast<std::size_t>(node)].longest;
    }
    return ends;
}

// ---- exact matcher

void ExactKeywordSearch::SetKeywords(const std::vector<std::string>& keywords) {
    automaton_.Build(ToCodes(keywords, false, false));
}

std::string ExactKeywordSearch::Replace(std::string_view text, char replacement) const {
    if (automaton_.empty() || text.empty()) return std::string(text);
    const auto units = DecodeUtf8(text, false);
    std::u32string codes;
    codes.reserve(units.size());
    std::vector<std::size_t> unitOf(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        codes.push_back(units[i].code);
        unitOf[i] = i;
    }
    std::vector<bool> hidden(units.size(), false);
    MarkSpans(automaton_.LongestMatchEnds(codes), unitOf, hidden);
    return Rebuild(text, units, hidden, replacement);
}

// ---- tolerant matcher

char32_t TolerantKeywordSearch::Fold(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = c - 0xFF01 + 0x21;  // full-width ASCII
    if (c == 0x3000) c = 0x20;                               // ideographic space
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1 capitals, not the multiplication sign
    return c;
}

bool TolerantKeywordSearch::IsSeparator(char32_t c) {
    switch (c) {
        case '.': case ',': case '-': case '_': case '*': case '+': case '~': case '`': case '\'':
        case '"': case '|': case '/': case '\\': case '^': case ':': case ';': case '=':
        case 0xB7:    // middle dot
        case 0x2022:  // bullet
        case 0x200B:  // zero-width space
        case 0x200C:  // zero-width non-joiner
        case 0x200D:  // zero-width joiner
        case 0x2060:  // word joiner
        case 0xFEFF:  // zero-width no-break space
        case 0x00AD:  // soft hyphen
            return true;
        default:
            // Full-width forms of the ASCII separators above.
            return c >= 0xFF01 && c <= 0xFF5E && IsSeparator(c - 0xFF01 + 0x21);
    }
}

void TolerantKeywordSearch::SetKeywords(const std::vector<std::string>& keywords) {
    automaton_.Build(ToCodes(keywords, true, true));
}

std::string TolerantKeywordSearch::Replace(std::string_view text, char replacement) const {
    const auto units = DecodeUtf8(text, true);
    if (automaton_.empty() || text.empty()) return std::string(text);
    // The folded text without separators, and for each of its characters the unit it came from.
    std::u32string codes;
    std::vector<std::size_t> unitOf;
    codes.reserve(units.size());
    unitOf.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsSeparator(units[i].code)) continue;
        codes.push_back(Fold(units[i].code));
        unitOf.push_back(i);
    }
    std::vector<bool> hidden(units.size(), false);
    MarkSpans(automaton_.LongestMatchEnds(codes), unitOf, hidden);
    return Rebuild(text, units, hidden, replacement);
}

}  // namespace bingo

// Parsing and comparing dotted package versions.
#include "content/PackageVersion.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace bingo {

namespace {

// Turns version text into up to four ints and orders the results. Parse trims blanks with IsBlank,
// then reads digits and dots in one pass, giving no value at the first violation; ParseOrThrow
// turns that into an exception, which IsGreater passes on to its caller. Compare relies on unread
// parts keeping their -1 filler.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<PackageVersion> PackageVersion::Parse(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    PackageVersion v;
    std::size_t pos = 0;
    for (;;) {
        // Reaching this with four parts stored means another dot followed, so "1.2.3.4.5" and
        // "1.2.3.4." both fail.
        if (v.count_ == 4) return std::nullopt;
        long long value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            // Testing after every digit keeps value far below the long long limit, however long
            // the digit run is.
            if (value > std::numeric_limits<int>::max()) return std::nullopt;
            ++pos;
            ++digits;
        }
        // Catches empty text, "1..2" and a closing dot as in "1.2.".
        if (digits == 0) return std::nullopt;
        v.parts_[static_cast<std::size_t>(v.count_++)] = static_cast<int>(value);
        if (pos == text.size()) break;
        if (text[pos] != '.') return std::nullopt;
        ++pos;
    }
    if (v.count_ < 2) return std::nullopt;
    return v;
}

PackageVersion PackageVersion::ParseOrThrow(std::string_view text) {
    auto v = Parse(text);
    if (!v) throw std::invalid_argument("not a version of two to four numbers: \"" + std::string(text) + "\"");
    return *v;
}

int PackageVersion::Compare(const PackageVersion& a, const PackageVersion& b) {
    // All four slots are compared, filler included: 1.2 is {1, 2, -1, -1} and 1.2.0 is {1, 2, 0,
    // -1}, so index 2 decides and the result is -1.
    for (std::size_t i = 0; i < a.parts_.size(); ++i) {
        if (a.parts_[i] != b.parts_[i]) return a.parts_[i] < b.parts_[i] ? -1 : 1;
    }
    return 0;
}

bool PackageVersion::IsGreater(std::string_view a, std::string_view b) {
    return Compare(ParseOrThrow(a), ParseOrThrow(b)) > 0;
}

}  // namespace bingo

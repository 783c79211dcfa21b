// Whole-number and fraction grammars of the configuration tables.
#include "config/TableNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace bingo {

namespace {

// Turns table cell text into numbers, or into an empty optional when the text is refused. Both
// parsers take the same path: cut the blanks at both ends, take off at most one sign, accept only
// the expected characters, and put the sign back on the finished value. ParseFraction adds a range
// check on top of ParseFractionDouble, so the two share one grammar.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<int> ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is one above the largest int so that 2147483648 can still become -2147483648
        // after a minus. Leaving inside the loop also keeps a long run of digits from overflowing
        // value.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // Without a minus, 2147483648 gets through the loop and is refused here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> ParseFractionDouble(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Check the grammar first: from_chars would also take "inf", "nan" and hexadecimal forms.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // "5." and ".5" count one digit each and pass; a lone "." or an empty text stops here.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // Text left over means a foreign character: "1,5" stops at the comma with i at 1.
    if (i != text.size()) return std::nullopt;
    // from_chars does not take a '+' exponent sign in every library; it does in libstdc++ general format.
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<float> ParseFraction(std::string_view text) {
    const auto value = ParseFractionDouble(text);
    if (!value) return std::nullopt;
    // Checked before the cast, because converting a double beyond the float range is undefined:
    // "1e39" is a finite double but too large for a float.
    if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*value);
}

}  // namespace bingo

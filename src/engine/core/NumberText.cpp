// Number text in the device's own format.
#include "engine/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <locale>
#include <stdexcept>

namespace engine {

namespace {

// Writes a number with two decimals, using the separators of the user's locale. The plain text
// comes first from to_chars, which uses '.' whatever the locale; FormatNumberN2 then splits it
// into sign, whole digits and decimals and joins them again with the locale's characters. The
// locale is looked up anew for each finite number, so nothing is cached between calls.
struct Punctuation {
    char decimalPoint = '.';
    char thousandsSep = ',';
    std::string grouping;  // as numpunct gives it: sizes from the right, the last one repeats
};

Punctuation UserPunctuation() {
    Punctuation p;
    try {
        const std::locale user("");
        const auto& facet = std::use_facet<std::numpunct<char>>(user);
        p.decimalPoint = facet.decimal_point();
        p.thousandsSep = facet.thousands_sep();
        p.grouping = facet.grouping();
    } catch (const std::runtime_error&) {
        // An unknown locale name: the "C" form, which has no grouping.
    }
    return p;
}

}  // namespace

std::string FormatNumberN2(double value) {
    // The largest double has 309 digits before the point, so sign, point and decimals fit too.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string text(buf, res.ec == std::errc() ? res.ptr : buf);
    if (!std::isfinite(value)) return text;
    const Punctuation p = UserPunctuation();
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t dot = text.find('.');
    std::string digits = text.substr(negative ? 1 : 0, dot - (negative ? 1 : 0));
    const std::string decimals = dot == std::string::npos ? "" : text.substr(dot + 1);

    std::string grouped;
    std::size_t group = 0, inGroup = 0;
    auto size = [&]() -> int {
        if (p.grouping.empty()) return 0;
        // Past the end of the list the last size repeats: sizes 3 then 2 turn 1234567 into
        // 12,34,567.
        const char g = p.grouping[std::min(group, p.grouping.size() - 1)];
        // A size of zero or less, or CHAR_MAX, means no further grouping.
        return g <= 0 || g == CHAR_MAX ? 0 : g;
    };
    for (std::size_t i = digits.size(); i-- > 0;) {
        grouped.insert(grouped.begin(), digits[i]);
        ++inGroup;
        const int limit = size();
        // The test on i keeps a separator from landing before the first digit: 123456 gives
        // 123,456.
        if (limit > 0 && static_cast<int>(inGroup) == limit && i > 0) {
            grouped.insert(grouped.begin(), p.thousandsSep);
            ++group;
            inGroup = 0;
        }
    }
    std::string out = negative ? "-" : "";
    out += grouped;
    if (!decimals.empty()) {
        out += p.decimalPoint;
        out += decimals;
    }
    return out;
}

}  // namespace engine

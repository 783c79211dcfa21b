// Strict number parsers shared by every table reader, independent of the device's locale.
#pragma once

#include <optional>
#include <string_view>

namespace bingo {

// Decimal 32-bit whole number: optional blanks (space, tab, CR, LF, VT, FF), an optional '+' or '-', one or
// more digits 0-9, optional blanks. Anything else, or a value outside the int range, gives none.
std::optional<int> ParseWholeNumber(std::string_view text);

// Fraction in the invariant format: optional blanks, optional sign, digits with an optional '.' (at least one
// digit in all), an optional exponent (e or E, optional sign, digits), optional blanks. No thousands
// separators, no "Infinity" or "NaN"; a value outside the float range gives none.
std::optional<float> ParseFraction(std::string_view text);
std::optional<double> ParseFractionDouble(std::string_view text);

}  // namespace bingo

// Number text in the device's own format: the grouping and decimal point of the user's locale (the
// environment's LC_ALL, LC_NUMERIC or LANG), for texts that show a number to the player. Numbers that are
// stored or sent keep the "C" format. Any thread.
#pragma once

#include <string>

namespace engine {

// The value with two decimals, grouped: "1,234.50" in English, "1.234,50" in German, "1234.50" in "C".
// An unknown locale name gives the "C" form; infinities and NaN give "inf", "-inf" and "nan".
std::string FormatNumberN2(double value);

}  // namespace engine

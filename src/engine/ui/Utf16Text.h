// Lengths and cuts of UTF-8 text counted in UTF-16 code units, the unit that input limits are given in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Code points above U+FFFF count 2, others 1; an invalid byte counts 1 (as the U+FFFD it reads as).
std::size_t Utf16Length(std::string_view utf8);

// The longest prefix of whole code points whose UTF-16 length is at most units: a pair that would be
// split at the limit is left out whole, so the result may hold units - 1. Invalid bytes stay as they are.
std::string Utf16Cut(std::string_view utf8, std::size_t units);

}  // namespace engine

// MyColor: colours as the six hexadecimal digits of rich-text colour tags, for the scripts.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>

namespace bingo {

class MyColor {
public:
    // r, g, b, a (0..1) times 255, rounded half to even and held to 0..255, packed red first.
    static std::int32_t ColorToInt(engine::Color color);
    // The colour without alpha as six upper-case hexadecimal digits ("0080FF").
    static std::string EncodeColor(engine::Color color);
    // The low 24 bits as exactly six upper-case hexadecimal digits.
    static std::string DecimalToHex(std::int32_t value);
};

}  // namespace bingo

// MyColor: colour packing and the hexadecimal form.
#include "ui/MyColor.h"

#include <algorithm>
#include <cmath>

namespace bingo {

namespace {

std::uint32_t Channel(float v) {
    const float scaled = v * 255.0f;
    if (!std::isfinite(scaled)) return scaled > 0 ? 255u : 0u;  // not-a-number counts as 0
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const float rounded = std::nearbyint(scaled);
    return static_cast<std::uint32_t>(std::clamp(rounded, 0.0f, 255.0f));
}

}  // namespace

std::int32_t MyColor::ColorToInt(engine::Color c) {
    const std::uint32_t packed = Channel(c.r) << 24 | Channel(c.g) << 16 | Channel(c.b) << 8 | Channel(c.a);
    return static_cast<std::int32_t>(packed);
}

std::string MyColor::EncodeColor(engine::Color c) {
    const auto packed = static_cast<std::uint32_t>(ColorToInt(c));
    return DecimalToHex(static_cast<std::int32_t>(packed >> 8));
}

std::string MyColor::DecimalToHex(std::int32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto v = static_cast<std::uint32_t>(value) & 0xFFFFFFu;
    std::string out(6, '0');
    for (int i = 0; i < 6; ++i) out[5 - i] = kDigits[(v >> (4 * i)) & 0xF];
    return out;
}

}  // namespace bingo

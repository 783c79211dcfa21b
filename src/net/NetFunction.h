// Host/network byte order conversions for the wire format's big-endian integers.
#pragma once

#include <bit>
#include <cstdint>

namespace bingo {

// Reverses the byte order of 16-, 32- and 64-bit integers on a little-endian host and returns them
// unchanged on a big-endian one. Signed values go through the unsigned type of the same width, so
// only their bytes move. Swapping twice restores the value, which is why ntoh can simply call
// hton.
class NetFunction {
public:
    // On a little-endian host -2 is 0xFFFE, becomes 0xFEFF and is returned as -257.
    static std::int16_t hton(std::int16_t v) { return static_cast<std::int16_t>(Swap(static_cast<std::uint16_t>(v))); }
    static std::uint16_t hton(std::uint16_t v) { return Swap(v); }
    static std::int32_t hton(std::int32_t v) { return static_cast<std::int32_t>(Swap(static_cast<std::uint32_t>(v))); }
    static std::uint32_t hton(std::uint32_t v) { return Swap(v); }
    static std::int64_t hton(std::int64_t v) { return static_cast<std::int64_t>(Swap(static_cast<std::uint64_t>(v))); }
    static std::uint64_t hton(std::uint64_t v) { return Swap(v); }

    static std::int16_t ntoh(std::int16_t v) { return hton(v); }
    static std::uint16_t ntoh(std::uint16_t v) { return hton(v); }
    static std::int32_t ntoh(std::int32_t v) { return hton(v); }
    static std::uint32_t ntoh(std::uint32_t v) { return hton(v); }
    static std::int64_t ntoh(std::int64_t v) { return hton(v); }
    static std::uint64_t ntoh(std::uint64_t v) { return hton(v); }

private:
    static constexpr bool kLittle = std::endian::native == std::endian::little;
    // For example, 0x1234 becomes 0x3412 when kLittle is true.
    static std::uint16_t Swap(std::uint16_t v) { return kLittle ? __builtin_bswap16(v) : v; }
    static std::uint32_t Swap(std::uint32_t v) { return kLittle ? __builtin_bswap32(v) : v; }
    static std::uint64_t Swap(std::uint64_t v) { return kLittle ? __builtin_bswap64(v) : v; }
};

}  // namespace bingo

// HMAC-SHA256 over UTF-8 text, for the tools that sign a test message. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

using Sha256Mac = std::array<std::uint8_t, 32>;

// The MAC of the text's bytes under the key's bytes (both taken as UTF-8 as they stand).
Sha256Mac HmacSha256(std::string_view key, std::string_view text);
// Lower-case hexadecimal without separators.
std::string ToHex(const Sha256Mac& mac);

}  // namespace engine

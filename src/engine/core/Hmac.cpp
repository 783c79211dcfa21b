// HMAC-SHA256 on OpenSSL.
#include "engine/core/Hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine {

// SHA-256 yields 32 bytes, exactly the size of Sha256Mac, so OpenSSL writes straight into the
// array.
Sha256Mac HmacSha256(std::string_view key, std::string_view text) {
    Sha256Mac mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), mac.data(), &length);
    return mac;
}

// Writes the high four bits first, so byte 0xAF becomes "af"; the result is 64 characters long.
std::string ToHex(const Sha256Mac& mac) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(mac.size() * 2);
    for (std::uint8_t b : mac) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace engine

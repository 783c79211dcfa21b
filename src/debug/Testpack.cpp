// The frame and scramble of a test message.
#include "debug/Testpack.h"

#include "engine/core/Log.h"
#include "net/CryptologyHelper.h"
#include "net/Package.h"

namespace bingo {

// Builds the message in order, the number before the text, and takes the buffer once both are in.
// The bytes are a separate vector scrambled in place, so Start logs scrambled values.
std::vector<std::uint8_t> Testpack::ScrambledFrame() {
    Package pack(1);
    pack.Write(std::int32_t{9999});
    pack.Write(kText);
    std::vector<std::uint8_t> bytes = pack.GetBuffer();
    CryptologyHelper::EncryptByteArr(bytes);
    return bytes;
}

void Testpack::Start() {
    const auto bytes = ScrambledFrame();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        engine::Log::Info("i:" + std::to_string(i) + " value:" + std::to_string(bytes[i]));
}

}  // namespace bingo

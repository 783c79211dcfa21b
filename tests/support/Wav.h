// Silent 16-bit PCM WAVE files for the sound loaders and the built-in sound folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// value as `bytes` little-endian bytes.
inline std::string LittleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// frames frames of silence with that many channels at that rate.
inline std::string PcmWav(int channels, int rate, std::size_t frames) {
    const auto block = static_cast<std::uint64_t>(channels) * 2;
    const std::string data(frames * block, '\0');
    const auto le = LittleEndian;
    return "RIFF" + le(36 + data.size(), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(rate, 4) +
           le(rate * block, 4) + le(block, 2) + le(16, 2) + "data" + le(data.size(), 4) + data;
}

// A mono wave of that many seconds at 8000 Hz.
inline std::string SilentWav(double seconds) {
    return PcmWav(1, 8000, static_cast<std::size_t>(seconds * 8000));
}

}  // namespace testsupport

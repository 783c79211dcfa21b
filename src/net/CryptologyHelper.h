// The two XOR scrambles of the protocol and the content build: one over the start of every frame, one over
// every tenth byte of a script file. They only keep the bytes from being plain; they protect nothing.
#pragma once

#include "engine/core/Engine.h"

#include <cstdint>
#include <cstring>
#include <span>

namespace bingo {

class CryptologyHelper {
public:
    // XOR of frame bytes 4 up to (not including) min(length, 54) with the frame scramble byte; the header
    // is left alone, a frame of 4 bytes or fewer is unchanged. The two names are the same operation. Any thread.
    static void EncryptByteArr(std::span<std::uint8_t> arr);
    static void DecryptByteArr(std::span<std::uint8_t> arr);
    // The same with the byte given, for a caller that scrambles many frames in a row.
    static void ScrambleFrame(std::span<std::uint8_t> arr, std::uint8_t key) {
        const std::size_t end = arr.size() < kScrambleEnd ? arr.size() : kScrambleEnd;
        std::size_t i = kScrambleBegin;
        // Eight bytes at a time, then the rest one by one.
        const std::uint64_t wide = 0x0101010101010101ull * key;
        for (; i + 8 <= end; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, arr.data() + i, 8);
            word ^= wide;
            std::memcpy(arr.data() + i, &word, 8);
        }
        for (; i < end; ++i) arr[i] ^= key;
    }

    // XOR of bytes 0, 10, 20, ... with the script scramble byte. The two names are the same operation.
    static void LuaFileEncrypt(std::span<std::uint8_t> bytes);
    static void LuaFileDecrypt(std::span<std::uint8_t> bytes);

    // The bytes come from the build settings "frameScrambleByte" and "scriptScrambleByte", read on first
    // use; a missing or out-of-range setting logs an error and counts as 0.
    static std::uint8_t FrameScrambleByte();
    static std::uint8_t ScriptScrambleByte();

    // First byte scrambled and the end of the scrambled range, as frame offsets.
    static constexpr std::size_t kScrambleBegin = 4;
    static constexpr std::size_t kScrambleEnd = 54;

    static void ResetStatics();  // read the settings again on next use
};
ENGINE_RESET_HOOK(CryptologyHelper);

}  // namespace bingo

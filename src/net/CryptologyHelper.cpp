// Frame and script scrambles; the two bytes are build settings, cached after the first read.
#include "net/CryptologyHelper.h"

#include "engine/core/Log.h"
#include "base/BuildSettings.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace bingo {
namespace {

// -1 until read; then the byte's value. Read on any thread (receive threads unscramble).
std::atomic<int> gFrameByte{-1};
std::atomic<int> gScriptByte{-1};
// Held for the first read of either slot and for the reset, so two threads can't both read a
// setting.
std::mutex gLoadMutex;

int ReadSetting(const char* key) {
    auto v = BuildSettings::GetInt(key);
    // The result 0 is cached like a real value, so the error isn't logged on each frame; XOR with
    // 0 leaves the bytes unchanged.
    if (!v || *v < 0 || *v > 255) {
        engine::Log::Error(std::string("CryptologyHelper: build setting ") + key + " missing or not a byte; using 0");
        return 0;
    }
    return static_cast<int>(*v);
}

std::uint8_t Cached(std::atomic<int>& slot, const char* key) {
    int v = slot.load(std::memory_order_acquire);
    if (v >= 0) return static_cast<std::uint8_t>(v);
    std::lock_guard lock(gLoadMutex);
    // Another thread may have filled the slot while this one waited for the lock, so it is checked
    // again before the setting is read.
    v = slot.load(std::memory_order_acquire);
    if (v < 0) {
        v = ReadSetting(key);
        slot.store(v, std::memory_order_release);
    }
    return static_cast<std::uint8_t>(v);
}

}  // namespace

std::uint8_t CryptologyHelper::FrameScrambleByte() { return Cached(gFrameByte, "frameScrambleByte"); }
std::uint8_t CryptologyHelper::ScriptScrambleByte() { return Cached(gScriptByte, "scriptScrambleByte"); }

void CryptologyHelper::EncryptByteArr(std::span<std::uint8_t> arr) { ScrambleFrame(arr, FrameScrambleByte()); }

void CryptologyHelper::DecryptByteArr(std::span<std::uint8_t> arr) { EncryptByteArr(arr); }

void CryptologyHelper::LuaFileEncrypt(std::span<std::uint8_t> bytes) {
    const std::uint8_t key = ScriptScrambleByte();
    for (std::size_t i = 0; i < bytes.size(); i += 10) bytes[i] ^= key;
}

// XOR with the same byte twice restores the original: with key 5, 9 becomes 12 and 12 becomes 9
// again.
void CryptologyHelper::LuaFileDecrypt(std::span<std::uint8_t> bytes) { LuaFileEncrypt(bytes); }

void CryptologyHelper::ResetStatics() {
    // Without the lock, a first read in progress could store its old value after the reset.
    std::lock_guard lock(gLoadMutex);
    gFrameByte.store(-1);
    gScriptByte.store(-1);
}

}  // namespace bingo

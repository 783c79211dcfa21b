// AutoBuffer: the growable byte buffer under every Package, with the typed big-endian field writes of the
// wire format. PackageError is the error that a bad write or a read outside the storage raises.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

// Raised to the caller (in practice a message handler) for a read past the end of a package's storage, a
// count that does not fit its field, a malformed number list, or bad arguments. The package is unchanged.
class PackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The low N bytes of value in big-endian order, as the first N bytes in memory of the result.
template <int N>
inline std::uint64_t BigEndianWord(std::uint64_t value) {
    static_assert(N >= 1 && N <= 8);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(value << (8 * (8 - N)));
    else return value << (8 * (8 - N));
}

// An 8-byte store at any address. Its type is not a character type, so the compiler knows it changes no
// counter or pointer of the buffer and keeps them in registers across a run of writes.
struct [[gnu::packed]] UnalignedWord {
    std::uint64_t value;
};
inline void StoreWord(std::uint8_t* p, std::uint64_t word) { reinterpret_cast<UnalignedWord*>(p)->value = word; }

// The N big-endian bytes at p as a number.
template <int N>
inline std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    static_assert(N >= 1 && N <= 8);
    std::uint64_t word = 0;
    std::memcpy(&word, p, N);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word) >> (8 * (8 - N));
    else return word >> (8 * (8 - N));
}

class AutoBuffer {
public:
    // Largest count a 2-byte string or array count can carry.
    static constexpr std::size_t kMaxShortCount = 65535;

    // Storage of size zero bytes (a negative size counts as 0), none in use.
    explicit AutoBuffer(int size);
    AutoBuffer(const AutoBuffer& other);
    AutoBuffer& operator=(const AutoBuffer& other);
    // A move takes the other's storage, or copies its bytes when they live in storage it does not own.
    AutoBuffer(AutoBuffer&& other);
    AutoBuffer& operator=(AutoBuffer&& other);
    ~AutoBuffer() { Release(); }

    // Holds room for count more bytes without changing the capacity: a new package takes its first block
    // here rather than on its first write.
    void Hold(std::size_t count) { Grow(count); }

    // Makes room the storage of the bytes to come while it suffices: room outlives this buffer and is not
    // freed by it. Only on a buffer with no bytes in use.
    void UseRoom(std::span<std::uint8_t> room) {
        Release();
        data_ = room.data();
        held_ = static_cast<std::uint32_t>(room.size());
        heldBy_ = Held::Lent;
        Fit();
    }

    int GetDataCount() const { return m_iDataCount; }
    int GetReserveCount() const { return m_iCapacity - m_iDataCount; }
    int Capacity() const { return m_iCapacity; }
    // The byte at index of the storage: zero past the bytes in use. index must lie in 0..Capacity()-1.
    std::uint8_t At(int index) const { return index < m_iDataCount ? data_[static_cast<std::size_t>(index)] : 0; }
    // A copy of the whole storage: the bytes in use, then zeros up to the capacity.
    std::vector<std::uint8_t> Storage() const {
        std::vector<std::uint8_t> all(data_, data_ + m_iDataCount);
        all.resize(static_cast<std::size_t>(m_iCapacity), 0);
        return all;
    }
    std::span<const std::uint8_t> Data() const { return {data_, static_cast<std::size_t>(m_iDataCount)}; }
    // The bytes in use, for changing in place (a received frame is unscrambled so).
    std::span<std::uint8_t> MutableData() { return {data_, static_cast<std::size_t>(m_iDataCount)}; }

    // Writes count bytes of buffer from offset: behind the bytes in use when back, else in front of them.
    // When the free room is too small the storage is replaced by one of exactly (in use + count) bytes.
    // An offset or count outside buffer raises PackageError and writes nothing.
    void WriteBuffer(std::span<const std::uint8_t> buffer, int offset, int count, bool back);
    void WriteBuffer(std::span<const std::uint8_t> buffer) {
        std::uint8_t* at = data_ + m_iDataCount;
        const std::size_t n = buffer.size();
        if (n > 0 && static_cast<std::size_t>(limit_ - at) >= n) {
            std::memcpy(at, buffer.data(), n);
            m_iDataCount += static_cast<int>(n);
            return;
        }
        Append(buffer.data(), n);
    }

    // Removes the first count bytes in use; a negative count, or one not smaller than the bytes in use,
    // empties the buffer. The capacity stays, and the freed tail is zeroed again.
    void Clear(int count);

    // Field writes, big-endian. Strings and byte arrays carry a 2-byte count: over 65,535 bytes raises
    // PackageError and writes nothing. A null const char* is an absent string and writes the count 0.
    void Write(std::uint8_t value) { Put<1>(value); }
    void Write(std::uint16_t value) { Put<2>(value); }
    void Write(std::int16_t value) { Put<2>(static_cast<std::uint16_t>(value)); }
    void Write(std::int32_t value) { Put<4>(static_cast<std::uint32_t>(value)); }
    void Write(std::uint32_t value) { Put<4>(value); }
    void Write(std::int64_t value) { Put<8>(static_cast<std::uint64_t>(value)); }
    void Write(std::string_view value) {
        std::uint8_t* at = data_ + m_iDataCount;
        const std::size_t n = value.size();
        // Room for the count as a whole word, then the bytes over the rest of it.
        if (n <= kMaxShortCount && static_cast<std::size_t>(limit_ - at) >= n + 8) [[likely]] {
            StoreWord(at, BigEndianWord<2>(n));
            if (n > 0) std::memcpy(at + 2, value.data(), n);
            m_iDataCount += static_cast<int>(n + 2);
            return;
        }
        WriteCounted(value);
    }
    void Write(const char* value);
    void Write(const std::string& value) { Write(std::string_view(value)); }
    void Write(std::span<const std::uint8_t> value);
    void Write(const std::vector<std::uint8_t>& value) { Write(std::span<const std::uint8_t>(value)); }
    // A 4-byte signed count len, then the first len bytes of value; len outside 0..size raises PackageError.
    void Write(std::span<const std::uint8_t> value, int len);

private:
    // N bytes of value, big-endian; stored as one whole word while 8 bytes of room remain (the bytes past
    // the N are scratch), else appended.
    template <int N>
    void Put(std::uint64_t value) {
        const std::uint64_t word = BigEndianWord<N>(value);
        std::uint8_t* at = data_ + m_iDataCount;
        if (limit_ - at >= 8) [[likely]] {
            StoreWord(at, word);
            m_iDataCount += N;
            return;
        }
        PutSlow(word, N);
    }
    void PutSlow(std::uint64_t word, std::size_t count);
    void WriteCounted(std::string_view value);
    void Append(const std::uint8_t* bytes, std::size_t count);
    void Reserve(std::size_t count);
    void Grow(std::size_t count);

    // The bytes in use live in held storage: none yet, a pooled block, the heap, or room lent by the owner
    // (UseRoom); what lies past them is scratch, never read. The storage's capacity is kept as a number: the
    // zero bytes past the ones in use read as zeros without being held, so a package costs about its size,
    // not its capacity.
    enum class Held : std::uint8_t { None, Block, Heap, Lent };
    void CopyFrom(const AutoBuffer& other);
    void Release() noexcept {
        if (heldBy_ == Held::Block || heldBy_ == Held::Heap) FreeHeld();
        data_ = nullptr;
        held_ = 0;
        heldBy_ = Held::None;
    }
    void FreeHeld() noexcept;

    std::uint8_t* data_ = nullptr;
    // End of the bytes a write may fill without growing: the smaller of the held bytes and the capacity. A
    // pointer, like data_, so that no integer store of a write can alias it.
    std::uint8_t* limit_ = nullptr;
    void Fit() { limit_ = data_ + std::min<std::size_t>(held_, static_cast<std::size_t>(m_iCapacity)); }
    std::uint32_t held_ = 0;
    int m_iDataCount = 0;
    int m_iCapacity = 0;
    Held heldBy_ = Held::None;
};

}  // namespace bingo

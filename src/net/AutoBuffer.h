// AutoBuffer: the growable byte buffer under every Package, with the typed big-endian field writes of the
// wire format. PackageError is the error that a bad write or a read outside the storage raises.
#pragma once

#include <cstdint>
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

class AutoBuffer {
public:
    // Largest count a 2-byte string or array count can carry.
    static constexpr std::size_t kMaxShortCount = 65535;

    // Storage of size zero bytes (a negative size counts as 0), none in use.
    explicit AutoBuffer(int size);

    int GetDataCount() const { return m_iDataCount; }
    int GetReserveCount() const { return m_iCapacity - m_iDataCount; }
    int Capacity() const { return m_iCapacity; }
    // The byte at index of the storage: zero past the bytes in use. index must lie in 0..Capacity()-1.
    std::uint8_t At(int index) const { return index < m_iDataCount ? m_Buffer[static_cast<std::size_t>(index)] : 0; }
    // A copy of the whole storage: the bytes in use, then zeros up to the capacity.
    std::vector<std::uint8_t> Storage() const {
        std::vector<std::uint8_t> all(m_Buffer.begin(), m_Buffer.begin() + m_iDataCount);
        all.resize(static_cast<std::size_t>(m_iCapacity), 0);
        return all;
    }
    std::span<const std::uint8_t> Data() const { return {m_Buffer.data(), static_cast<std::size_t>(m_iDataCount)}; }

    // Writes count bytes of buffer from offset: behind the bytes in use when back, else in front of them.
    // When the free room is too small the storage is replaced by one of exactly (in use + count) bytes.
    // An offset or count outside buffer raises PackageError and writes nothing.
    void WriteBuffer(std::span<const std::uint8_t> buffer, int offset, int count, bool back);
    void WriteBuffer(std::span<const std::uint8_t> buffer);

    // Removes the first count bytes in use; a negative count, or one not smaller than the bytes in use,
    // empties the buffer. The capacity stays, and the freed tail is zeroed again.
    void Clear(int count);

    // Field writes, big-endian. Strings and byte arrays carry a 2-byte count: over 65,535 bytes raises
    // PackageError and writes nothing. A null const char* is an absent string and writes the count 0.
    void Write(std::uint8_t value);
    void Write(std::uint16_t value);
    void Write(std::int16_t value);
    void Write(std::int32_t value);
    void Write(std::uint32_t value);
    void Write(std::int64_t value);
    void Write(std::string_view value);
    void Write(const char* value);
    void Write(const std::string& value) { Write(std::string_view(value)); }
    void Write(std::span<const std::uint8_t> value);
    void Write(const std::vector<std::uint8_t>& value) { Write(std::span<const std::uint8_t>(value)); }
    // A 4-byte signed count len, then the first len bytes of value; len outside 0..size raises PackageError.
    void Write(std::span<const std::uint8_t> value, int len);

private:
    void Append(const std::uint8_t* bytes, std::size_t count);
    void Reserve(std::size_t count);
    void Grow(std::size_t count);

    // Holds the bytes in use (its tail past m_iDataCount is scratch, never read). The storage's capacity is
    // kept as a number: the zero bytes past the ones in use read as zeros without being held, so a queued
    // package costs about its size, not its capacity.
    std::vector<std::uint8_t> m_Buffer;
    int m_iDataCount = 0;
    int m_iCapacity = 0;
};

}  // namespace bingo

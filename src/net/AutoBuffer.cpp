// AutoBuffer: exact-fit growth, front and back writes, and the big-endian field encodings.
#include "net/AutoBuffer.h"

#include <algorithm>
#include <cstring>

namespace bingo {

AutoBuffer::AutoBuffer(int size) : m_iCapacity(size > 0 ? size : 0) {}

void AutoBuffer::Reserve(std::size_t count) {
    const std::size_t used = static_cast<std::size_t>(m_iDataCount);
    if (static_cast<std::size_t>(m_iCapacity) - used >= count) return;
    if (used + count > static_cast<std::size_t>(INT32_MAX)) throw PackageError("AutoBuffer: buffer would exceed 2 GiB");
    // Exact fit, as the format's storage rule says.
    m_iCapacity = static_cast<int>(used + count);
}

void AutoBuffer::Grow(std::size_t count) {
    const std::size_t need = static_cast<std::size_t>(m_iDataCount) + count;
    if (m_Buffer.size() >= need) return;
    // The held bytes grow geometrically; the storage's capacity above is still the exact-fit number.
    m_Buffer.resize(std::max({need, m_Buffer.size() * 2, std::size_t{64}}));
}

void AutoBuffer::Append(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    Reserve(count);
    Grow(count);
    std::memcpy(m_Buffer.data() + m_iDataCount, bytes, count);
    m_iDataCount += static_cast<int>(count);
}

void AutoBuffer::WriteBuffer(std::span<const std::uint8_t> buffer, int offset, int count, bool back) {
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > buffer.size())
        throw PackageError("AutoBuffer.WriteBuffer: offset " + std::to_string(offset) + " and count " +
                           std::to_string(count) + " outside an array of " + std::to_string(buffer.size()));
    if (count == 0) return;
    if (back) {
        Append(buffer.data() + offset, static_cast<std::size_t>(count));
        return;
    }
    Reserve(static_cast<std::size_t>(count));
    Grow(static_cast<std::size_t>(count));
    std::memmove(m_Buffer.data() + count, m_Buffer.data(), static_cast<std::size_t>(m_iDataCount));
    std::memcpy(m_Buffer.data(), buffer.data() + offset, static_cast<std::size_t>(count));
    m_iDataCount += count;
}

void AutoBuffer::WriteBuffer(std::span<const std::uint8_t> buffer) {
    Append(buffer.data(), buffer.size());
}

void AutoBuffer::Clear(int count) {
    if (count < 0 || count >= m_iDataCount) {
        m_iDataCount = 0;
        return;
    }
    // What is left moves to the front; the storage past it reads as zeros again.
    std::memmove(m_Buffer.data(), m_Buffer.data() + count, static_cast<std::size_t>(m_iDataCount - count));
    m_iDataCount -= count;
}

void AutoBuffer::Write(std::uint8_t value) { Append(&value, 1); }

void AutoBuffer::Write(std::uint16_t value) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Append(b, 2);
}

void AutoBuffer::Write(std::int16_t value) { Write(static_cast<std::uint16_t>(value)); }

void AutoBuffer::Write(std::uint32_t value) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    Append(b, 4);
}

void AutoBuffer::Write(std::int32_t value) { Write(static_cast<std::uint32_t>(value)); }

void AutoBuffer::Write(std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
    Append(b, 8);
}

void AutoBuffer::Write(std::string_view value) {
    if (value.size() > kMaxShortCount)
        throw PackageError("Package: string of " + std::to_string(value.size()) +
                           " bytes does not fit its 2-byte count; nothing written");
    Reserve(2 + value.size());
    Write(static_cast<std::uint16_t>(value.size()));
    Append(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
}

void AutoBuffer::Write(const char* value) { Write(value ? std::string_view(value) : std::string_view()); }

void AutoBuffer::Write(std::span<const std::uint8_t> value) {
    if (value.size() > kMaxShortCount)
        throw PackageError("Package: byte array of " + std::to_string(value.size()) +
                           " bytes does not fit its 2-byte count; nothing written");
    Reserve(2 + value.size());
    Write(static_cast<std::uint16_t>(value.size()));
    Append(value.data(), value.size());
}

void AutoBuffer::Write(std::span<const std::uint8_t> value, int len) {
    if (len < 0 || static_cast<std::size_t>(len) > value.size())
        throw PackageError("Package: count " + std::to_string(len) + " outside an array of " +
                           std::to_string(value.size()) + " bytes; nothing written");
    Reserve(4 + static_cast<std::size_t>(len));
    Write(static_cast<std::int32_t>(len));
    Append(value.data(), static_cast<std::size_t>(len));
}

}  // namespace bingo

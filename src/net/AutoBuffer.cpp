// AutoBuffer: exact-fit growth, front and back writes, and the big-endian field encodings.
#include "net/AutoBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bingo {

AutoBuffer::AutoBuffer(int size) : m_iCapacity(size > 0 ? size : 0) { Fit(); }

void AutoBuffer::CopyFrom(const AutoBuffer& other) {
    m_iDataCount = 0;
    Grow(static_cast<std::size_t>(other.m_iDataCount));
    if (other.m_iDataCount > 0) std::memcpy(data_, other.data_, static_cast<std::size_t>(other.m_iDataCount));
    m_iDataCount = other.m_iDataCount;
    m_iCapacity = other.m_iCapacity;
    Fit();
}

AutoBuffer::AutoBuffer(const AutoBuffer& other) { CopyFrom(other); }

AutoBuffer& AutoBuffer::operator=(const AutoBuffer& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

AutoBuffer::AutoBuffer(AutoBuffer&& other) noexcept { *this = std::move(other); }

AutoBuffer& AutoBuffer::operator=(AutoBuffer&& other) noexcept {
    if (this == &other) return *this;
    if (other.heap_) {
        heap_ = std::move(other.heap_);
        data_ = heap_.get();
        held_ = other.held_;
    } else {
        heap_.reset();
        data_ = inline_;
        held_ = kInlineBytes;
        if (other.m_iDataCount > 0) std::memcpy(inline_, other.inline_, static_cast<std::size_t>(other.m_iDataCount));
    }
    m_iDataCount = other.m_iDataCount;
    m_iCapacity = other.m_iCapacity;
    other.data_ = other.inline_;
    other.held_ = kInlineBytes;
    other.m_iDataCount = 0;
    Fit();
    other.Fit();
    return *this;
}

void AutoBuffer::Reserve(std::size_t count) {
    const std::size_t used = static_cast<std::size_t>(m_iDataCount);
    if (static_cast<std::size_t>(m_iCapacity) - used >= count) return;
    if (used + count > static_cast<std::size_t>(INT32_MAX)) throw PackageError("AutoBuffer: buffer would exceed 2 GiB");
    // Exact fit, as the format's storage rule says.
    m_iCapacity = static_cast<int>(used + count);
    Fit();
}

void AutoBuffer::Grow(std::size_t count) {
    const std::size_t need = static_cast<std::size_t>(m_iDataCount) + count;
    if (held_ >= need) return;
    // The held bytes grow geometrically; the storage's capacity above is still the exact-fit number.
    const std::size_t next = std::max(need, held_ * 2);
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(next);
    if (m_iDataCount > 0) std::memcpy(bigger.get(), data_, static_cast<std::size_t>(m_iDataCount));
    heap_ = std::move(bigger);
    data_ = heap_.get();
    held_ = next;
    Fit();
}

void AutoBuffer::Append(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    Reserve(count);
    Grow(count);
    std::memcpy(data_ + m_iDataCount, bytes, count);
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
    std::memmove(data_ + count, data_, static_cast<std::size_t>(m_iDataCount));
    std::memcpy(data_, buffer.data() + offset, static_cast<std::size_t>(count));
    m_iDataCount += count;
}

void AutoBuffer::Clear(int count) {
    if (count < 0 || count >= m_iDataCount) {
        m_iDataCount = 0;
        return;
    }
    // What is left moves to the front; the storage past it reads as zeros again.
    std::memmove(data_, data_ + count, static_cast<std::size_t>(m_iDataCount - count));
    m_iDataCount -= count;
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

// AutoBuffer: exact-fit growth, front and back writes, and the big-endian field encodings.
#include "net/AutoBuffer.h"

#include "net/PackagePool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bingo {

namespace {
// The storage a buffer first takes: room for a typical message in one pooled block.
constexpr std::size_t kFirstBlock = 256;
}  // namespace

// Holds a byte buffer as two separate sizes: the capacity, a plain number that grows to the exact
// fit, and the held bytes, real memory that starts as one pooled block and moves to the heap.
// Writes that miss the header's fast path mostly go through Append, where Reserve raises the
// capacity and Grow then provides the memory. Any change to data_, held_ or m_iCapacity has to be
// followed by Fit, because the inline writes rely on limit_ alone.
AutoBuffer::AutoBuffer(int size) : m_iCapacity(size > 0 ? size : 0) { Fit(); }

// The block goes back with the size Grow took it with, so both places must use kFirstBlock. data_
// still points at the freed bytes until Release clears it.
void AutoBuffer::FreeHeld() noexcept {
    if (heldBy_ == Held::Block) PackagePool::Give(data_, kFirstBlock);
    else if (heldBy_ == Held::Heap) delete[] data_;
}

void AutoBuffer::CopyFrom(const AutoBuffer& other) {
    // Zeroed first so that Grow neither adds the old count to its need nor carries old bytes over.
    // Storage already held, lent room included, is reused when large enough.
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

AutoBuffer::AutoBuffer(AutoBuffer&& other) { *this = std::move(other); }

AutoBuffer& AutoBuffer::operator=(AutoBuffer&& other) {
    if (this == &other) return *this;
    if (other.heldBy_ == Held::Block || other.heldBy_ == Held::Heap) {
        Release();
        data_ = other.data_;
        held_ = other.held_;
        heldBy_ = other.heldBy_;
        m_iDataCount = other.m_iDataCount;
        m_iCapacity = other.m_iCapacity;
        other.data_ = nullptr;
        other.held_ = 0;
        other.heldBy_ = Held::None;
    } else {
        CopyFrom(other);  // lent room stays with its owner
    }
    // The moved-from buffer is empty but keeps its capacity number, and takes new storage on a
    // later write if its own was handed over.
    other.m_iDataCount = 0;
    Fit();
    other.Fit();
    return *this;
}

// With capacity 10 and 8 bytes in use, a request for 4 finds 2 free and sets the capacity to 12.
// Memory is left to Grow.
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
    // A pooled block first, then held bytes that grow geometrically; the storage's capacity above is
    // still the exact-fit number.
    std::uint8_t* bigger;
    std::size_t next;
    Held by;
    if (need <= kFirstBlock && heldBy_ == Held::None) {
        bigger = static_cast<std::uint8_t*>(PackagePool::Take(kFirstBlock));
        next = kFirstBlock;
        by = Held::Block;
    } else {
        // Holding a 256-byte block and needing 300 gives max(300, 512, 512) = 512; needing 600
        // after that gives 1024.
        next = std::max({need, static_cast<std::size_t>(held_) * 2, kFirstBlock * 2});
        if (next > UINT32_MAX) throw PackageError("AutoBuffer: buffer would exceed 4 GiB");
        bigger = new std::uint8_t[next];
        by = Held::Heap;
    }
    // The old bytes must be copied before Release frees them. The allocation came earlier still,
    // so a failed new leaves the buffer as it was.
    if (m_iDataCount > 0) std::memcpy(bigger, data_, static_cast<std::size_t>(m_iDataCount));
    Release();
    data_ = bigger;
    held_ = static_cast<std::uint32_t>(next);
    heldBy_ = by;
    Fit();
}

// bytes must not point into this buffer, as Grow may free the old storage before the copy.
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
    // The ranges overlap when count is smaller than the bytes in use, hence memmove. With AB in
    // use, CD written in front gives CDAB.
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

// word is already in wire order, so its first count bytes in memory are the field. A 2-byte field
// with 5 bytes free also lands here, since the fast path stores 8.
void AutoBuffer::PutSlow(std::uint64_t word, std::size_t count) {
    Append(reinterpret_cast<const std::uint8_t*>(&word), count);
}

void AutoBuffer::WriteCounted(std::string_view value) {
    if (value.size() > kMaxShortCount)
        throw PackageError("Package: string of " + std::to_string(value.size()) +
                           " bytes does not fit its 2-byte count; nothing written");
    // Reserving count and text together lets the size limit raise its error before the count is
    // written.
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

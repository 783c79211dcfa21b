// Package: one message (server or local): its id, the bytes of id and fields in network byte order, and a
// read position; plus the frame header of the wire format. Scripts use the same operations by name.
#pragma once

#include "net/AutoBuffer.h"
#include "net/NetType.h"
#include "net/PackCommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

// Contract: reads never check the read position against the bytes in use; the storage is at least 1,024
// bytes (or the frame's length) and reads as zero past them, so a read past a short message gives zeros.
// Only the bytes in use are held (inline while they are few). A read that would leave the storage
// raises PackageError and leaves the read position where it was. Writes whose count does not fit raise
// PackageError and write nothing. A package is used by one thread at a time.
class Package {
public:
    static constexpr int kInitialCapacity = 1024;
    static constexpr std::int32_t kFlag = 163;
    static constexpr std::uint32_t kLengthMask = 0x3FFFFF;  // low 22 bits of the header word
    static constexpr int kFlagShift = 22;
    static constexpr int kHeaderSize = 4;
    static constexpr int kWireFieldsOffset = 8;   // first field of a received frame
    static constexpr int kLocalFieldsOffset = 4;  // first field of a package built from an id

    // Built from an id: the id as 4 bytes big-endian; read position 0.
    explicit Package(PackCommand pid);
    explicit Package(std::int32_t pid) : Package(static_cast<PackCommand>(pid)) {}
    // Built from one whole unscrambled frame (header, id, fields): the first len bytes of buffer; msgid and
    // mid from the id; read position 8. A len outside 0..buffer size raises PackageError.
    Package(std::span<const std::uint8_t> buffer, int len);

    // The id the handler table dispatches by; may be changed to hand the package on under another id.
    PackCommand msgid;
    // The id the package was built or received with; never changed.
    const std::int32_t mid;
    std::int32_t flagHead = kFlag;
    std::int32_t m_iPosition = 0;
    // The connection a wire message arrived on; none for a local message.
    std::optional<NetType> netType;
    // Last, so that a small message's bytes share the cache lines of the fields above.
    AutoBuffer m_Buffer{kInitialCapacity};

    std::int32_t Id() const { return static_cast<std::int32_t>(msgid); }

    // The frame: header word (bytes in use | flagHead << 22, little-endian), then the bytes in use. Built
    // anew on every call. A body too long for the 22 length bits raises PackageError.
    std::vector<std::uint8_t> GetBuffer() const;
    // The same frame written over out, which keeps its capacity from call to call (a connection reuses one).
    void FrameInto(std::vector<std::uint8_t>& out) const;
    // Bytes in use from the read position on (0 when it is past them).
    int Remaining() const { return m_iPosition < m_Buffer.GetDataCount() ? m_Buffer.GetDataCount() - m_iPosition : 0; }
    void Reset() { m_iPosition = kWireFieldsOffset; }
    void ResetLocalMessage() { m_iPosition = kLocalFieldsOffset; }
    std::uint16_t getLen() const { return static_cast<std::uint16_t>(m_Buffer.GetDataCount()); }
    std::string getHexStr() const;

    static std::uint64_t GetPackageFlag(std::int32_t head) { return static_cast<std::uint32_t>(head) >> kFlagShift; }
    static std::int32_t GetPackageHeadSize(std::int32_t head) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(head) & kLengthMask);
    }
    // The header word at the start of frame: little-endian, whatever the machine's byte order.
    static std::uint32_t HeaderWordAt(const std::uint8_t* frame) {
        return std::uint32_t(frame[0]) | (std::uint32_t(frame[1]) << 8) | (std::uint32_t(frame[2]) << 16) |
               (std::uint32_t(frame[3]) << 24);
    }
    // The header word of a body of bodyLength bytes.
    static std::uint32_t MakeHeader(std::uint32_t bodyLength, std::int32_t flag = kFlag) {
        return (bodyLength & kLengthMask) | (static_cast<std::uint32_t>(flag) << kFlagShift);
    }

    // Field writes (see AutoBuffer for the encodings and errors).
    void Write(std::uint8_t value) { m_Buffer.Write(value); }
    void Write(std::int16_t value) { m_Buffer.Write(value); }
    void WriteShort(std::int16_t value) { m_Buffer.Write(value); }
    void Write(std::uint16_t value) { m_Buffer.Write(value); }
    void Write(std::int32_t value) { m_Buffer.Write(value); }
    void Write(std::uint32_t value) { m_Buffer.Write(value); }
    // One big-endian 64-bit word: the same 8 bytes as its high half followed by its low half.
    void Write(std::int64_t value) { m_Buffer.Write(value); }
    void WriteLong(std::int64_t value) { Write(value); }
    void Write(std::string_view value) { m_Buffer.Write(value); }
    void Write(const char* value) { m_Buffer.Write(value); }
    void Write(const std::string& value) { m_Buffer.Write(std::string_view(value)); }
    void WriteString(std::string_view value) { m_Buffer.Write(value); }
    void Write(std::span<const std::uint8_t> value) { m_Buffer.Write(value); }
    void Write(const std::vector<std::uint8_t>& value) { m_Buffer.Write(std::span<const std::uint8_t>(value)); }
    void Write(std::span<const std::uint8_t> value, int len) { m_Buffer.Write(value, len); }

    // Field reads at the read position; each advances it by the bytes consumed.
    std::uint8_t ReadByte() { return static_cast<std::uint8_t>(Take<1>()); }
    std::int16_t ReadShort() { return static_cast<std::int16_t>(Take<2>()); }
    std::uint16_t ReadUShort() { return static_cast<std::uint16_t>(Take<2>()); }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(Take<4>()); }
    std::uint32_t ReadUInt() { return static_cast<std::uint32_t>(Take<4>()); }
    std::int64_t ReadLong() { return static_cast<std::int64_t>(Take<8>()); }
    // A 2-byte count and that many bytes as UTF-8 (malformed sequences become U+FFFD); NUL characters at
    // both ends are removed.
    std::string ReadString();
    std::vector<std::uint8_t> ReadByteArray();
    // 8 bytes of an IEEE-754 double in little-endian order, the format's one little-endian field.
    double ReadFloat();
    // Number lists: one string of numbers joined by "#", parsed in the "C" number format. A part that is
    // not a number (an empty part included) raises PackageError.
    std::vector<std::int32_t> ReadIntArr(int len);
    std::vector<float> ReadFloatArr(int len);
    std::vector<std::int32_t> ReadIntLst();

protected:
    // The same, with the frame's bytes in room that the caller owns and that outlives the package while it
    // holds them (a pooled block holding both).
    Package(std::span<const std::uint8_t> buffer, int len, std::span<std::uint8_t> room);

private:
    // A frame whose id was read and whose length was checked.
    Package(std::int32_t id, std::span<const std::uint8_t> buffer, int len, std::span<std::uint8_t> room = {});
    // N bytes at the read position as a big-endian number; read in place inside the message, else by ReadBytes.
    template <int N>
    std::uint64_t Take() {
        // One unsigned test: a negative position wraps to far past the bytes in use.
        if (static_cast<std::uint64_t>(static_cast<std::uint32_t>(m_iPosition)) + N <=
            static_cast<std::uint64_t>(m_Buffer.GetDataCount())) [[likely]] {
            const std::uint64_t v = LoadBigEndian<N>(m_Buffer.Data().data() + m_iPosition);
            m_iPosition += N;
            return v;
        }
        std::uint8_t b[N];
        ReadBytes(b, N);
        return LoadBigEndian<N>(b);
    }
    // Copies count bytes at the read position (zeros past the bytes in use) and advances; raises past the storage.
    void ReadBytes(std::uint8_t* dst, int count);
};

using PackagePtr = std::shared_ptr<Package>;

// Parses a 32-bit integer or float the way number-list parts are read: surrounding white space and a
// leading '+' allowed, "C" format; none when the text is not exactly one number in range.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<float> ParseFloat32(std::string_view text);

}  // namespace bingo

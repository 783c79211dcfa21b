// Package: framing, the bounds-checked field reads, and the number-list parts in the "C" number format.
#include "net/Package.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace bingo {
namespace {

// Turns messages into wire frames and received frames back into fields. Both kinds of package keep
// their bytes in m_Buffer, but one built from an id holds the id at offset 0, while a received one
// also holds the 4-byte header, so its id is at 4 and its fields start at 8. Reads go through
// m_iPosition: text is cut out by its count, freed of outer NULs and decoded, and the number lists
// then split that text at "#" and parse each part. A frame's length is checked before anything is
// copied from it.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\n\v\f\r";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Whether the n bytes at p are all ASCII: the words or-ed together and tested once, the last word read
// where it ends (overlapping the one before).
inline bool AllAscii(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    if (n < 8) {
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < n; ++i) any |= p[i];
        return (any & 0x80) == 0;
    }
    std::uint64_t any = 0, word;
    // Strictly less, so the last full word is left to the tail read below: n = 16 loops once and
    // reads the tail at 8, n = 17 loops twice and reads the tail at 9.
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    std::memcpy(&word, p + n - 8, 8);
    return ((any | word) & kHigh) == 0;
}

// Valid UTF-8 passes through; each malformed sequence becomes U+FFFD. Checked on the source bytes, so
// the usual plain text is copied once and never read back.
std::string DecodeUtf8(const std::uint8_t* p, std::size_t n) {
    if (AllAscii(p, n)) return std::string(reinterpret_cast<const char*>(p), n);
    std::size_t ascii = 0;
    while (ascii < n && p[ascii] < 0x80) ++ascii;
    std::string out;
    out.reserve(n);
    out.append(reinterpret_cast<const char*>(p), ascii);
    std::size_t i = ascii;
    while (i < n) {
        const std::uint8_t c = p[i];
        std::size_t len = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000;
        }
        // len stays 0 for a stray continuation byte and for 0xF8 and above. The length test comes
        // before the loop, so a sequence cut off by the end of the text is never read past n.
        bool ok = len != 0 && i + len <= n;
        // The mask keeps the payload bits of the lead byte. E2 82 AC starts with 2, becomes 0x82
        // and then 0x20AC, which passes the minimum of 0x800 for three bytes.
        std::uint32_t cp = len ? (c & (0x7F >> len)) : 0;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 would give 0, below 0x80), values beyond Unicode and the
        // surrogate range.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            // One replacement stands for the lead byte and the continuation bytes after it, so E2
            // 82 41 gives U+FFFD and "A". At least one byte is consumed, so the outer loop always
            // ends.
            out.append("\xEF\xBF\xBD");
            ++i;
            // Skip the continuation bytes of the broken sequence.
            while (i < n && (p[i] & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

// Always gives at least one part, and keeps empty ones: "1##2" gives "1", "" and "2". The parts
// are views into s and must not outlive its text.
std::vector<std::string_view> SplitHash(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto pos = s.find('#', start);
        if (pos == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// All or nothing: one bad part raises and the numbers already parsed are dropped. The callers have
// read the string by then, so the read position stays behind it.
template <typename T, typename Parse>
std::vector<T> ParseParts(std::string_view text, Parse parse) {
    std::vector<T> out;
    for (std::string_view part : SplitHash(text)) {
        auto v = parse(part);
        if (!v) throw PackageError("Package: number list part \"" + std::string(part) + "\" is not a number");
        out.push_back(*v);
    }
    return out;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a minus but no plus, so one plus is taken off here; a second one, as in
    // "++5", is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // ec catches a value out of range, such as 2147483648; the end test catches trailing text,
    // such as "12x".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<float> ParseFloat32(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    float v = 0;
    // The general format takes both 1.5 and 1e3, and from_chars ignores the locale, so the decimal
    // separator is always a dot.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The id counts as data, so a first ReadInt gives the id back; ResetLocalMessage moves the
// position to the first field.
Package::Package(PackCommand pid) : msgid(pid), mid(static_cast<std::int32_t>(pid)) {
    m_Buffer.Hold(kHeaderSize);  // the first block, ahead of the id
    m_Buffer.Write(static_cast<std::int32_t>(pid));
}

namespace {
[[noreturn, gnu::cold]] void FrameLengthOutside(std::size_t bufferSize, int len) {
    throw PackageError("Package: frame length " + std::to_string(len) + " outside a buffer of " +
                       std::to_string(bufferSize) + " bytes");
}

// Runs as a constructor argument, before any member is set: mid is const and needs the id at once,
// and the private constructor relies on the length checked here. The negative test comes first
// because the cast would turn -1 into a huge size.
inline std::int32_t IdOfFrame(std::span<const std::uint8_t> buffer, int len) {
    if (len < 0 || static_cast<std::size_t>(len) > buffer.size()) FrameLengthOutside(buffer.size(), len);
    if (len < Package::kWireFieldsOffset) return 0;  // the rest of the storage is zero
    return static_cast<std::int32_t>(LoadBigEndian<4>(buffer.data() + 4));
}
}  // namespace

Package::Package(std::span<const std::uint8_t> buffer, int len) : Package(IdOfFrame(buffer, len), buffer, len) {}

Package::Package(std::span<const std::uint8_t> buffer, int len, std::span<std::uint8_t> room)
    : Package(IdOfFrame(buffer, len), buffer, len, room) {}

Package::Package(std::int32_t id, std::span<const std::uint8_t> buffer, int len, std::span<std::uint8_t> room)
    : msgid(static_cast<PackCommand>(id)), mid(id) {
    // A frame larger than room leaves the buffer with its own storage. The choice has to be made
    // before the bytes are written.
    if (static_cast<std::size_t>(len) <= room.size()) m_Buffer.UseRoom(room);
    m_Buffer.WriteBuffer(buffer.first(static_cast<std::size_t>(len)));
    m_iPosition = kWireFieldsOffset;
}

std::vector<std::uint8_t> Package::GetBuffer() const {
    std::vector<std::uint8_t> out;
    FrameInto(out);
    return out;
}

void Package::FrameInto(std::vector<std::uint8_t>& out) const {
    const int used = m_Buffer.GetDataCount();
    // A longer body would spill into the flag bits above bit 21 and corrupt both values.
    if (static_cast<std::uint32_t>(used) > kLengthMask)
        throw PackageError("Package: body of " + std::to_string(used) + " bytes is too long for a frame");
    out.resize(static_cast<std::size_t>(kHeaderSize + used));
    // With 12 bytes in use and flag 163 the word is 0x28C0000C, sent as 0C 00 C0 28.
    const std::uint32_t head = static_cast<std::uint32_t>(used) | (static_cast<std::uint32_t>(flagHead) << kFlagShift);
    out[0] = static_cast<std::uint8_t>(head);
    out[1] = static_cast<std::uint8_t>(head >> 8);
    out[2] = static_cast<std::uint8_t>(head >> 16);
    out[3] = static_cast<std::uint8_t>(head >> 24);
    if (used > 0) std::memcpy(out.data() + kHeaderSize, m_Buffer.Data().data(), static_cast<std::size_t>(used));
}

std::string Package::getHexStr() const {
    static const char* digits = "0123456789ABCDEF";
    const auto bytes = GetBuffer();
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

void Package::ReadBytes(std::uint8_t* dst, int count) {
    // Widened to 64 bits so that adding count cannot overflow; the position is a public field and
    // may hold any value, even a negative one.
    const std::int64_t pos = m_iPosition;
    if (pos >= 0 && pos + count <= m_Buffer.GetDataCount()) {  // the usual case: inside the message
        std::memcpy(dst, m_Buffer.Data().data() + pos, static_cast<std::size_t>(count));
        m_iPosition += count;
        return;
    }
    if (pos < 0 || pos + count > m_Buffer.Capacity())
        throw PackageError("Package " + PackCommandToString(mid) + ": read of " + std::to_string(count) +
                           " bytes at " + std::to_string(pos) + " passes the end of its " +
                           std::to_string(m_Buffer.Capacity()) + "-byte storage");
    const auto data = m_Buffer.Data();
    // The part of the read that real bytes can fill, 0 when the position is already past them.
    // With 10 bytes in use, a read of 4 at 8 copies 2 and zeroes 2.
    const std::int64_t inUse = std::clamp<std::int64_t>(static_cast<std::int64_t>(data.size()) - pos, 0, count);
    if (inUse > 0) std::memcpy(dst, data.data() + pos, static_cast<std::size_t>(inUse));
    if (inUse < count) std::memset(dst + inUse, 0, static_cast<std::size_t>(count - inUse));
    m_iPosition += count;
}

namespace {
// The bytes without the NUL bytes at both ends, as UTF-8 text.
std::string TrimmedText(const std::uint8_t* p, std::size_t n) {
    // Trimmed before decoding, so only outer NULs go and those between characters stay; a text of
    // nothing but NULs becomes empty.
    std::size_t b = 0;
    while (b < n && p[b] == 0) ++b;
    while (n > b && p[n - 1] == 0) --n;
    return DecodeUtf8(p + b, n - b);
}
}  // namespace

std::string Package::ReadString() {
    const int start = m_iPosition;
    const int used = m_Buffer.GetDataCount();
    // The usual case: count and text inside the message.
    if (start >= 0 && start <= used - 2) {
        const std::uint8_t* p = m_Buffer.Data().data() + start;
        const int n = static_cast<int>(LoadBigEndian<2>(p));
        // With 20 bytes in use and start 8, a count of up to 10 fits; a larger one falls through
        // to the slower path, which reads the count again from the unmoved position.
        if (n <= used - start - 2) {
            m_iPosition = start + 2 + n;
            return TrimmedText(p + 2, static_cast<std::size_t>(n));
        }
    }
    // Else the text runs past the bytes in use: zeros up to the storage's end, a raise beyond it.
    const int n = ReadUShort();
    std::string raw(static_cast<std::size_t>(n), '\0');
    try {
        ReadBytes(reinterpret_cast<std::uint8_t*>(raw.data()), n);
    } catch (...) {
        // ReadUShort has already moved past the count, so the position is put back and a failed
        // read consumes nothing.
        m_iPosition = start;
        throw;
    }
    return TrimmedText(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
}

std::vector<std::uint8_t> Package::ReadByteArray() {
    const int start = m_iPosition;
    const int n = ReadUShort();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    if (n == 0) return out;  // no bytes to copy, and no storage to copy them to
    try {
        ReadBytes(out.data(), n);
    } catch (...) {
        // Undoes the step over the count, as in ReadString.
        m_iPosition = start;
        throw;
    }
    return out;
}

double Package::ReadFloat() {
    std::uint8_t p[8];
    ReadBytes(p, 8);
    std::uint64_t bits = 0;
    // Going from the last byte down puts p[7] on top whatever the machine's byte order: 1.0
    // arrives as six zero bytes, F0, 3F and gives 0x3FF0000000000000.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// len matters only for an empty string, which gives len zeros. Otherwise the text decides the
// size: "1#2" gives two numbers even when len is 5.
std::vector<std::int32_t> Package::ReadIntArr(int len) {
    const std::string text = ReadString();
    if (text.empty()) {
        // Checked before the cast, which would turn a negative length into an enormous size.
        if (len < 0) throw PackageError("Package.ReadIntArr: negative length " + std::to_string(len));
        return std::vector<std::int32_t>(static_cast<std::size_t>(len), 0);
    }
    return ParseParts<std::int32_t>(text, ParseInt32);
}

std::vector<float> Package::ReadFloatArr(int len) {
    const std::string text = ReadString();
    if (text.empty()) {
        if (len < 0) throw PackageError("Package.ReadFloatArr: negative length " + std::to_string(len));
        return std::vector<float>(static_cast<std::size_t>(len), 0.0f);
    }
    return ParseParts<float>(text, ParseFloat32);
}

std::vector<std::int32_t> Package::ReadIntLst() {
    std::string_view text;
    // Owns the characters that text points into, so it has to live until the parts are parsed.
    const std::string s = ReadString();
    text = s;
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    while (!text.empty() && text.back() == '#') text.remove_suffix(1);
    // Nothing but "#" gives an empty list; without this return the single empty part would raise.
    // An empty part in the middle, as in "1##2", still does.
    if (text.empty()) return {};
    return ParseParts<std::int32_t>(text, ParseInt32);
}

const char* NetTypeName(NetType type) {
    switch (type) {
        case NetType::HallNet: return "HallNet";
        case NetType::GameNet: return "GameNet";
        case NetType::SocialContactNet: return "SocialContactNet";
    }
    // Reached only by a value cast from outside the enumerators.
    return "NetType?";
}

}  // namespace bingo

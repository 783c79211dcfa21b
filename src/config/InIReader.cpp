// INI file lines, lookups, typed reads with write-back and whole-file saves.
#include "config/InIReader.h"

#include "config/KeywordMatcher.h"
#include "engine/core/Log.h"
#include "base/FileReplace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>
#include <type_traits>

namespace bingo {

namespace {

// Holds an INI file as a plain list of lines and edits that list in place, so lines it does not
// understand survive a save. The constructor fills the list, FindValue scans it, and the typed
// reads pass the found text through a parser; a missing or rejected value is replaced through
// Write. The Write overloads turn their value into text and meet in WriteText, which changes one
// line and then calls Save. A file that could not be read sets a flag that Save checks, so reads
// and writes go on in memory while the disk is left alone.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
// 864,000,000,000 ticks. These constants are signed, but dividing an unsigned 64-bit count by them
// is done in unsigned arithmetic.
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;

// Nothing is trimmed: "[a] " with a trailing blank is an ordinary line, while "[]" is a header
// with an empty name. The length test also keeps front() and back() off an empty line.
bool IsHeader(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// The text before the first '=' (the whole line when it has none).
std::string_view KeyOf(const std::string& line) {
    // The result points into line and must not outlive it. Blanks belong to the key, so "a =1" has
    // the key "a " and is not found as "a".
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, eq);
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    if (EqualsNoCase(text, "true")) return true;
    if (EqualsNoCase(text, "false")) return false;
    return std::nullopt;
}

// Blanks around, an optional sign, digits; the whole text in range of T.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        // The sign is taken off by hand because from_chars accepts no '+', and no '-' for an
        // unsigned magnitude.
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must follow the sign directly, so "+", "--5" and "- 5" are all refused.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Both tests are needed: ec catches numbers beyond 64 bits, the end position catches trailing
    // text as in "12x".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) {
        if constexpr (std::is_unsigned_v<T>) {
            // "-0" is the one negative text an unsigned type accepts.
            if (magnitude != 0) return std::nullopt;
            return T{0};
        } else {
            // The negative side reaches one further than the positive: for std::int8_t the limit
            // is 128, so "-128" passes and "-129" does not.
            const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (magnitude > limit) return std::nullopt;
            // Subtracting 1 before the cast and again after the negation keeps the lowest value
            // from overflowing: 128 becomes 127, then -127, then -128. A magnitude of 0 wraps to
            // the largest unsigned value, casts to -1, and still comes out as 0.
            return static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
        }
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(magnitude);
}

// Blanks around, an optional sign, digits with an optional '.', an optional exponent; or Infinity/NaN.
template <class T>
std::optional<T> ParseFloating(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a '-' itself, so without this test "+-5" would be read as -5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T, such as "1e999" for a double, sets ec and counts as unparsable, so
    // the caller's default is used.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// to_chars without a precision gives the shortest text that reads back as the same value. The
// words for NaN and infinity are read back too, since from_chars ignores their case.
template <class T>
std::string FloatingText(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buf[128];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Byte types come out as numbers, not characters: a std::uint8_t of 65 gives "65". The buffer
// holds any 64-bit value with its sign, at most 20 characters.
template <class T>
std::string IntegerText(T value) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, ec == std::errc() ? end : buf);
}

// Takes a valid code point; the char32_t Write checks this first. The lead byte carries the top
// bits and each following byte six more: U+20AC becomes E2 82 AC.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// The text is not trimmed, so a single blank is a valid character. An empty text, more than one
// decoded unit or an exception from the decoder gives none.
std::optional<char32_t> ParseChar(const std::string& text) {
    try {
        const auto units = DecodeUtf8(text, true);
        if (units.size() != 1) return std::nullopt;
        return units.front().code;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A bounded count of digits as a number; none when not all digits or over max.
std::optional<std::int64_t> Digits(std::string_view s, std::int64_t max) {
    // 18 digits always fit a signed 64-bit number, so the conversion below cannot overflow and its
    // result needs no check. Leading zeros count towards the 18.
    if (!IsDigits(s) || s.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    if (v > max) return std::nullopt;
    return v;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line after every line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Only text after the last line break makes another line: "a\nb\n" gives two lines, not three,
    // so loading and saving again does not lengthen the file.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace

InIReader::InIReader(std::string fileName) : _fileName(std::move(fileName)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(_fileName, ec);
    const auto fail = [&](const std::string& why) {
        engine::Log::Error("InIReader: cannot read " + _fileName + ": " + why);
        unreadable_ = true;
    };
    // Tested before ec, because a missing path may set ec as well. A missing file is a normal
    // start with no lines, and unreadable_ stays false so that Save is allowed.
    if (status.type() == fs::file_type::not_found) return;
    if (ec) {
        fail(ec.message());
        return;
    }
    if (!fs::is_regular_file(status)) {
        fail("not a file");
        return;
    }
    const auto size = fs::file_size(_fileName, ec);
    if (ec) {
        fail(ec.message());
        return;
    }
    // Checked before the bytes are loaded, so an oversized file is never pulled into memory.
    if (size > kMaxFileBytes) {
        fail("larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return;
    }
    std::ifstream in(_fileName, std::ios::binary);
    if (!in) {
        fail("cannot open");
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only the input stream is tested: inserting an empty file sets the fail bit on bytes, yet
    // such a file counts as read, with no lines.
    if (in.bad()) {
        fail("read error");
        return;
    }
    std::string text = std::move(bytes).str();
    std::string_view view = text;
    // Left in place, the mark would be part of the first line and hide a header there from the
    // lookups. The stored lines no longer carry it.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    _contents = SplitLines(view);
}

std::vector<std::string> InIReader::GetSections() const {
    std::vector<std::string> names;
    for (const auto& line : _contents) {
        if (IsHeader(line)) names.push_back(line.substr(1, line.size() - 2));
    }
    return names;
}

std::optional<std::string> InIReader::FindValue(const std::string& section, const std::string& key) const {
    // The whole line is compared, so section names are case-sensitive and blanks inside the
    // brackets count.
    const std::string header = "[" + section + "]";
    std::size_t i = 0;
    while (i < _contents.size() && _contents[i] != header) ++i;
    if (i == _contents.size()) return std::nullopt;
    for (++i; i < _contents.size(); ++i) {
        const std::string& line = _contents[i];
        // The search ends at the next header, so keys under a repeated section of the same name
        // are not reached.
        if (IsHeader(line)) return std::nullopt;
        if (KeyOf(line) != key) continue;
        const auto eq = line.find('=');
        // The first line with this key decides: without a '=' it gives none, even if a later line
        // has a value.
        if (eq == std::string::npos) return std::nullopt;
        const auto next = line.find('=', eq + 1);
        // "k=a=b" yields "a"; this cut is why WriteText refuses a '=' inside a value.
        return line.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    }
    return std::nullopt;
}

bool InIReader::Save() {
    // The list does not reflect what is on disk in this state, so writing it would wipe out the
    // file's real content.
    if (unreadable_) {
        engine::Log::Error("InIReader: not replacing " + _fileName + ", which could not be read");
        return false;
    }
    std::string text;
    for (const auto& line : _contents) {
        text += line;
        text += '\n';
    }
    try {
        ReplaceFileContent(_fileName, text);
        return true;
    } catch (const std::exception& e) {
        // The changed lines stay in memory after a failure, so the next save that succeeds writes
        // them too.
        engine::Log::Warning(std::string("InIReader: cannot save ") + _fileName + ": " + e.what());
        return false;
    }
}

// Returns the index of the line that holds key, adding a "key=" placeholder where there is none;
// WriteText overwrites that line at once. It uses the same header and key comparisons as
// FindValue, so a written value is found by the next read.
std::size_t InIReader::FindOrCreateKeyLine(const std::string& section, const std::string& key) {
    const std::string header = "[" + section + "]";
    std::size_t h = 0;
    while (h < _contents.size() && _contents[h] != header) ++h;
    if (h < _contents.size()) {
        for (std::size_t i = h + 1; i < _contents.size(); ++i) {
            if (IsHeader(_contents[i])) {
                // Above the section's last line (the blank line before the next header in files written
                // here), or right below the header when the section is empty.
                const std::size_t at = i == h + 1 ? i : i - 1;
                // With the lines "[a]", "x=1", "" and "[b]", adding y to a stops at i = 3 and
                // inserts at 2, which keeps the blank line in front of "[b]".
                _contents.insert(_contents.begin() + static_cast<std::ptrdiff_t>(at), key + "=");
                return at;
            }
            if (KeyOf(_contents[i]) == key) return i;
        }
        // No header follows, so this is the last section and the key goes at the end of the list.
        _contents.push_back(key + "=");
        return _contents.size() - 1;
    }
    // Puts a blank line before a new section, except when it is the first thing in the list.
    if (!_contents.empty()) _contents.emplace_back();
    _contents.push_back(header);
    _contents.push_back(key + "=");
    return _contents.size() - 1;
}

// Every check comes before the first change, so a refused write leaves both the lines and the file
// as they were.
bool InIReader::WriteText(const std::string& section, const std::string& key, const std::string& text) {
    const auto hasBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    const char* why = nullptr;
    if (hasBreak(section)) why = "section with a line break";
    else if (hasBreak(key) || key.find('=') != std::string::npos) why = "key with a line break or '='";
    else if (!key.empty() && key.front() == '[') why = "key starting with '['";
    else if (hasBreak(text) || text.find('=') != std::string::npos) why = "value with a line break or '='";
    if (why != nullptr) {
        engine::Log::Error(std::string("InIReader: refused to write a ") + why + " to " + _fileName);
        return false;
    }
    _contents[FindOrCreateKeyLine(section, key)] = key + "=" + text;
    // The result is dropped on purpose of the contract: true tells that the lines were changed,
    // not that they reached the disk.
    Save();
    return true;
}

// The shared path of all typed reads. parse receives the raw value and returns none to reject it,
// which is treated just like a missing key. A read can therefore change the list and save the
// file.
template <class T, class Parse>
T InIReader::ReadParsed(const std::string& section, const std::string& key, T Default, Parse parse) {
    if (const auto text = FindValue(section, key)) {
        if (const std::optional<T> value = parse(*text)) return *value;
    }
    // T picks the Write overload, so the default is stored in the same form the reader parses. A
    // refusal here is ignored, and the caller still gets Default.
    Write(section, key, Default);
    return Default;
}

// ---- typed reads

bool InIReader::ReadBoolean(const std::string& s, const std::string& k, bool d) {
    return ReadParsed<bool>(s, k, d, [](const std::string& t) { return ParseBool(t); });
}
// The range check belongs to the type: "300" does not fit a byte, so the default is returned and
// replaces it in the file.
std::uint8_t InIReader::ReadByte(const std::string& s, const std::string& k, std::uint8_t d) {
    return ReadParsed<std::uint8_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::uint8_t>(t); });
}
std::int8_t InIReader::ReadSByte(const std::string& s, const std::string& k, std::int8_t d) {
    return ReadParsed<std::int8_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::int8_t>(t); });
}
std::uint16_t InIReader::ReadUInt16(const std::string& s, const std::string& k, std::uint16_t d) {
    return ReadParsed<std::uint16_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::uint16_t>(t); });
}
std::int16_t InIReader::ReadInt16(const std::string& s, const std::string& k, std::int16_t d) {
    return ReadParsed<std::int16_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::int16_t>(t); });
}
std::uint32_t InIReader::ReadUInt32(const std::string& s, const std::string& k, std::uint32_t d) {
    return ReadParsed<std::uint32_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::uint32_t>(t); });
}
std::int32_t InIReader::ReadInt32(const std::string& s, const std::string& k, std::int32_t d) {
    return ReadParsed<std::int32_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::int32_t>(t); });
}
std::uint64_t InIReader::ReadUInt64(const std::string& s, const std::string& k, std::uint64_t d) {
    return ReadParsed<std::uint64_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::uint64_t>(t); });
}
std::int64_t InIReader::ReadInt64(const std::string& s, const std::string& k, std::int64_t d) {
    return ReadParsed<std::int64_t>(s, k, d, [](const std::string& t) { return ParseInteger<std::int64_t>(t); });
}
float InIReader::ReadSingle(const std::string& s, const std::string& k, float d) {
    return ReadParsed<float>(s, k, d, [](const std::string& t) { return ParseFloating<float>(t); });
}
float InIReader::ReadFloat(const std::string& s, const std::string& k, float d) { return ReadSingle(s, k, d); }
double InIReader::ReadDouble(const std::string& s, const std::string& k, double d) {
    return ReadParsed<double>(s, k, d, [](const std::string& t) { return ParseFloating<double>(t); });
}
long double InIReader::ReadDecimal(const std::string& s, const std::string& k, long double d) {
    return ReadParsed<long double>(s, k, d, [](const std::string& t) { return ParseDecimal(t); });
}
char32_t InIReader::ReadChar(const std::string& s, const std::string& k, char32_t d) {
    return ReadParsed<char32_t>(s, k, d, [](const std::string& t) { return ParseChar(t); });
}
InIReader::TimeSpan InIReader::ReadTimeSpan(const std::string& s, const std::string& k, TimeSpan d) {
    return ReadParsed<TimeSpan>(s, k, d, [](const std::string& t) { return ParseTimeSpan(t); });
}
std::string InIReader::ReadString(const std::string& s, const std::string& k, const std::string& d) {
    // An empty value counts as missing. The text is not trimmed, so blanks around it are returned
    // too, unlike with the number parsers.
    return ReadParsed<std::string>(s, k, d, [](const std::string& t) {
        return t.empty() ? std::nullopt : std::optional<std::string>(t);
    });
}

// ---- writes

bool InIReader::Write(const std::string& s, const std::string& k, bool v) { return WriteText(s, k, v ? "True" : "False"); }
bool InIReader::Write(const std::string& s, const std::string& k, std::uint8_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::int8_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::uint16_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::int16_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::uint32_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::int32_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::uint64_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, std::int64_t v) { return WriteText(s, k, IntegerText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, float v) { return WriteText(s, k, FloatingText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, double v) { return WriteText(s, k, FloatingText(v)); }
bool InIReader::Write(const std::string& s, const std::string& k, long double v) {
    // Parsing the text back applies the same limits as ReadDecimal. Infinity and NaN fail because
    // the parser accepts no letters.
    if (!ParseDecimal(DecimalText(v))) {
        engine::Log::Error("InIReader: refused to write a decimal out of range to " + _fileName);
        return false;
    }
    return WriteText(s, k, DecimalText(v));
}
bool InIReader::Write(const std::string& s, const std::string& k, const std::string& v) { return WriteText(s, k, v); }
// Without this overload a string literal would convert to bool rather than to std::string and be
// stored as "True". A null pointer writes an empty value.
bool InIReader::Write(const std::string& s, const std::string& k, const char* v) {
    return WriteText(s, k, v == nullptr ? std::string() : std::string(v));
}
bool InIReader::Write(const std::string& s, const std::string& k, char32_t v) {
    // Surrogates and numbers above 0x10FFFF have no valid UTF-8 form, so they are stopped before
    // the encoding.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        engine::Log::Error("InIReader: refused to write a character that is not Unicode to " + _fileName);
        return false;
    }
    return WriteText(s, k, Utf8Of(v));
}
bool InIReader::Write(const std::string& s, const std::string& k, TimeSpan v) { return WriteText(s, k, TimeSpanText(v)); }

// ---- text forms

std::string InIReader::TimeSpanText(TimeSpan value) {
    // Magnitude in unsigned arithmetic: the most negative span has no positive counterpart.
    const bool negative = value.ticks < 0;
    // Subtracting from 0 in unsigned arithmetic turns the lowest tick count into 2^63, which a
    // signed negation could not hold.
    const std::uint64_t t = negative ? 0 - static_cast<std::uint64_t>(value.ticks) : static_cast<std::uint64_t>(value.ticks);
    const std::uint64_t days = t / kTicksPerDay;
    // % and / run from left to right: drop the whole days, then count hours. For 937,845,000,000
    // ticks the parts are 1 day, 2 hours, 3 minutes, 4 seconds and 5,000,000 ticks, giving
    // "1.02:03:04.5000000".
    const std::uint64_t hours = t % kTicksPerDay / kTicksPerHour;
    const std::uint64_t minutes = t % kTicksPerHour / kTicksPerMinute;
    const std::uint64_t seconds = t % kTicksPerMinute / kTicksPerSecond;
    const std::uint64_t fraction = t % kTicksPerSecond;
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%s", negative ? "-" : "");
    if (days != 0) n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%llu.", static_cast<unsigned long long>(days));
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%02llu:%02llu:%02llu",
                       static_cast<unsigned long long>(hours), static_cast<unsigned long long>(minutes),
                       static_cast<unsigned long long>(seconds));
    // Padded to seven digits because position carries the value: 5 ticks must read ".0000005", not
    // ".5".
    if (fraction != 0) std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ".%07llu", static_cast<unsigned long long>(fraction));
    return buf;
}

// Splits the text into days, clock parts and fraction, sums them as an unsigned magnitude, and
// applies the sign and the final range check at the end. A '-' may only stand first, and a '+' is
// refused.
std::optional<InIReader::TimeSpan> InIReader::ParseTimeSpan(const std::string& input) {
    std::string_view text = Trim(input);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // 10,675,199 days. The cap keeps the multiplication by kTicksPerDay within 64 bits.
    constexpr std::int64_t kMaxDays = std::numeric_limits<std::int64_t>::max() / kTicksPerDay;
    const auto colon = text.find(':');
    std::uint64_t ticks = 0;
    // Without a colon the whole text is a count of days: "3" means three days, not three seconds.
    if (colon == std::string_view::npos) {
        const auto days = Digits(text, kMaxDays);
        if (!days) return std::nullopt;
        ticks = static_cast<std::uint64_t>(*days) * kTicksPerDay;
    } else {
        std::int64_t days = 0;
        // Only the part before the first colon is searched, so the dot of a fraction, as in
        // "01:02:03.5", is not taken for the one after the days.
        const auto dot = text.substr(0, colon).find('.');
        if (dot != std::string_view::npos) {
            const auto d = Digits(text.substr(0, dot), kMaxDays);
            if (!d) return std::nullopt;
            days = *d;
            // From here on colon no longer matches the shortened text and must not be used.
            text.remove_prefix(dot + 1);
        }
        // hh:mm[:ss[.fffffff]]
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        // Runs one step past the last character to add the final part. Empty parts are kept, so
        // "1::2" reaches the digit checks and fails there.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == ':') {
                parts.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        std::string_view fractionText;
        if (parts.size() == 3) {
            const auto fdot = parts[2].find('.');
            if (fdot != std::string_view::npos) {
                fractionText = parts[2].substr(fdot + 1);
                parts[2] = parts[2].substr(0, fdot);
                if (fractionText.empty() || fractionText.size() > 7 || !IsDigits(fractionText)) return std::nullopt;
            }
        }
        // One or two digits are accepted, so "5:07" parses, while "24:00" and "005:07" do not.
        const auto h = parts[0].size() <= 2 ? Digits(parts[0], 23) : std::nullopt;
        const auto m = parts[1].size() <= 2 ? Digits(parts[1], 59) : std::nullopt;
        if (!h || !m) return std::nullopt;
        std::int64_t seconds = 0;
        if (parts.size() == 3) {
            const auto s = parts[2].size() <= 2 ? Digits(parts[2], 59) : std::nullopt;
            if (!s) return std::nullopt;
            seconds = *s;
        }
        std::int64_t fraction = 0;
        if (!fractionText.empty()) {
            // Safe to dereference: the text was checked above to be one to seven digits, which
            // cannot exceed the maximum.
            fraction = *Digits(fractionText, 9'999'999);
            // Scales a short fraction up to ticks: "5" becomes 5,000,000 and "05" becomes 500,000.
            for (std::size_t i = fractionText.size(); i < 7; ++i) fraction *= 10;
        }
        const std::uint64_t dayTicks = static_cast<std::uint64_t>(days) * kTicksPerDay;
        const std::uint64_t rest = static_cast<std::uint64_t>(*h * kTicksPerHour + *m * kTicksPerMinute +
                                                              seconds * kTicksPerSecond + fraction);
        // With the day cap and less than one day of rest, the unsigned sum cannot wrap; it can
        // still pass the signed range, which is tested next.
        ticks = dayTicks + rest;
    }
    const auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A negative span may be one tick larger, 2^63, to let the lowest value written by
    // TimeSpanText be read back.
    if (ticks > max + (negative ? 1 : 0)) return std::nullopt;
    // 2^63 does not fit the signed type, so the lowest value is returned directly instead of being
    // negated.
    if (negative) return TimeSpan{ticks == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(ticks)};
    return TimeSpan{static_cast<std::int64_t>(ticks)};
}

std::string InIReader::DecimalText(long double value) {
    if (!std::isfinite(value)) return FloatingText(value);
    char buf[5000];
    // Fixed notation avoids the exponent that ParseDecimal refuses. It spells out every zero, so
    // very large or very small values need a long buffer.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // "NaN" does not pass ParseDecimal, so a failed conversion makes Write refuse the value.
    return ec == std::errc() ? std::string(buf, end) : std::string("NaN");
}

std::optional<long double> InIReader::ParseDecimal(const std::string& input) {
    std::string_view text = Trim(input);
    std::string_view digits = text;
    // digits loses the sign for the character check only; text keeps it for the conversion below.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Digits with at most one '.', at least one digit; no exponent, no Infinity or NaN.
    bool seenDot = false;
    bool seenDigit = false;
    for (char c : digits) {
        // A second '.' fails this test and the digit test, and so ends in the refusal.
        if (c == '.' && !seenDot) seenDot = true;
        else if (c >= '0' && c <= '9') seenDigit = true;
        else return std::nullopt;
    }
    // Refuses an empty text, a lone sign and a lone ".".
    if (!seenDigit) return std::nullopt;
    const auto value = ParseFloating<long double>(text);
    constexpr long double kMax = 79228162514264337593543950335.0L;
    // The limit applies to both signs and is itself allowed.
    if (!value || std::fabs(*value) > kMax) return std::nullopt;
    return value;
}

}  // namespace bingo

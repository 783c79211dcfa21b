// INI settings files for the scripts: one object holds a file's lines, answers typed reads by section and
// key (a missing or unparsable value gives the default, which is written back) and saves the whole file
// after every write. One object is used by one thread at a time (the scripts: the main thread).
//
// Format: "[name]" headers, key=value lines (key before the first '=', value up to the next '='); every
// other line is kept as it is and ignored by lookups. Numbers are read and written in the "C" locale so a
// file means the same on every device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

class InIReader {
public:
    // A signed duration in 100 ns ticks; as text [-][d.]hh:mm:ss[.fffffff].
    struct TimeSpan {
        std::int64_t ticks = 0;
        friend bool operator==(TimeSpan, TimeSpan) = default;
    };

    // Reads the file's lines when it exists (CR LF, LF and CR all end a line; a UTF-8 byte-order mark is
    // dropped). A file that exists but cannot be read (or is over kMaxFileBytes) leaves no lines, is logged,
    // and is never overwritten by this object: its writes then change the lines in memory only.
    explicit InIReader(std::string fileName);

    // Names of all header lines ("[" ... "]") in file order, repeats included.
    std::vector<std::string> GetSections() const;
    // The value of key in the first section of that name; none without the section, the key, or a '='.
    std::optional<std::string> FindValue(const std::string& section, const std::string& key) const;
    // Writes every line followed by "\n", replacing the file through a temporary file. A failure is logged
    // and changes nothing on disk; false then.
    bool Save();

    // Typed reads: the parsed value, or Default (written back with Write) when the key is missing or its
    // value does not parse or is out of range.
    bool ReadBoolean(const std::string& section, const std::string& key, bool Default);  // true/false, any case
    std::uint8_t ReadByte(const std::string& section, const std::string& key, std::uint8_t Default);
    std::int8_t ReadSByte(const std::string& section, const std::string& key, std::int8_t Default);
    std::uint16_t ReadUInt16(const std::string& section, const std::string& key, std::uint16_t Default);
    std::int16_t ReadInt16(const std::string& section, const std::string& key, std::int16_t Default);
    std::uint32_t ReadUInt32(const std::string& section, const std::string& key, std::uint32_t Default);
    std::int32_t ReadInt32(const std::string& section, const std::string& key, std::int32_t Default);
    std::uint64_t ReadUInt64(const std::string& section, const std::string& key, std::uint64_t Default);
    std::int64_t ReadInt64(const std::string& section, const std::string& key, std::int64_t Default);
    float ReadSingle(const std::string& section, const std::string& key, float Default);
    float ReadFloat(const std::string& section, const std::string& key, float Default);
    double ReadDouble(const std::string& section, const std::string& key, double Default);
    // Decimals are held as long double; the text has no exponent and stays within ±79228162514264337593543950335.
    long double ReadDecimal(const std::string& section, const std::string& key, long double Default);
    // Exactly one character (one code point of UTF-8).
    char32_t ReadChar(const std::string& section, const std::string& key, char32_t Default);
    TimeSpan ReadTimeSpan(const std::string& section, const std::string& key, TimeSpan Default);
    // The value when present and not empty, else Default (written back).
    std::string ReadString(const std::string& section, const std::string& key, const std::string& Default);

    // Sets key in section (adding the section or the key line where needed) and saves. Refused with a
    // logged error, nothing changed, false: a section or key with a line break, a key with '=' or starting
    // with '[', a value with '=' or a line break (it would not read back), a non-finite decimal, a character
    // that is not a Unicode scalar value. Otherwise true, also when the save fails (the lines stay changed).
    bool Write(const std::string& section, const std::string& key, bool value);
    bool Write(const std::string& section, const std::string& key, std::uint8_t value);
    bool Write(const std::string& section, const std::string& key, std::int8_t value);
    bool Write(const std::string& section, const std::string& key, std::uint16_t value);
    bool Write(const std::string& section, const std::string& key, std::int16_t value);
    bool Write(const std::string& section, const std::string& key, std::uint32_t value);
    bool Write(const std::string& section, const std::string& key, std::int32_t value);
    bool Write(const std::string& section, const std::string& key, std::uint64_t value);
    bool Write(const std::string& section, const std::string& key, std::int64_t value);
    bool Write(const std::string& section, const std::string& key, float value);
    bool Write(const std::string& section, const std::string& key, double value);
    bool Write(const std::string& section, const std::string& key, long double value);  // decimal
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    bool Write(const std::string& section, const std::string& key, const char* value);
    bool Write(const std::string& section, const std::string& key, char32_t value);
    bool Write(const std::string& section, const std::string& key, TimeSpan value);
    // A plain char is neither a number nor a character here: say which with a cast.
    bool Write(const std::string& section, const std::string& key, char value) = delete;

    // Text forms used by the writes and reads (the "C" locale); none when the text does not parse.
    static std::string TimeSpanText(TimeSpan value);
    static std::optional<TimeSpan> ParseTimeSpan(const std::string& text);
    static std::string DecimalText(long double value);
    static std::optional<long double> ParseDecimal(const std::string& text);

    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

    std::vector<std::string> _contents;  // the file's lines in order
    std::string _fileName;               // the path given at creation

private:
    template <class T, class Parse>
    T ReadParsed(const std::string& section, const std::string& key, T Default, Parse parse);
    bool WriteText(const std::string& section, const std::string& key, const std::string& text);
    std::size_t FindOrCreateKeyLine(const std::string& section, const std::string& key);

    bool unreadable_ = false;  // the file exists but could not be read: never replace it
};

}  // namespace bingo

// INI files: lookups, the placement of new keys and sections, typed reads with write-back, saves.
#include "config/InIReader.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using bingo::InIReader;
using Lines = std::vector<std::string>;

// Gives each test its own folder and log capture. Disk reads the file itself, so comparing it with
// _contents tells whether a change was saved or just held in memory.
class IniTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name = "settings.ini") const { return (dir.path() / name).string(); }
    std::string Disk(const std::string& name = "settings.ini") const { return dir.Read(name); }

    testsupport::TempDir dir;
    testsupport::LogCapture log{true};
};

// A new section goes to the end, with a blank line before it unless it is the first. A new key
// goes before the blank line that closes its section, so z lands under x=1 and not below the gap,
// next to [B].
TEST_F(IniTest, NewKeysAndSectionsGoWhereTheFileStaysReadable) {
    InIReader ini(Path());
    EXPECT_TRUE(ini._contents.empty());
    ini.Write("A", "x", 1);
    EXPECT_EQ(ini._contents, (Lines{"[A]", "x=1"}));
    ini.Write("B", "y", 2);
    EXPECT_EQ(ini._contents, (Lines{"[A]", "x=1", "", "[B]", "y=2"}));
    ini.Write("A", "z", 3);
    EXPECT_EQ(ini._contents, (Lines{"[A]", "x=1", "z=3", "", "[B]", "y=2"}));
    // Every write saved the whole file.
    EXPECT_EQ(Disk(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    // A default read back is written into its section.
    EXPECT_EQ(ini.ReadInt32("A", "q", 7), 7);
    EXPECT_EQ(ini._contents, (Lines{"[A]", "x=1", "z=3", "q=7", "", "[B]", "y=2"}));
    // A second reader has nothing but the file to go by, which proves that the default was saved.
    EXPECT_EQ(InIReader(Path()).FindValue("A", "q"), std::optional<std::string>("7"));
    // Replacing a value keeps its line.
    ini.Write("B", "y", std::string("two"));
    EXPECT_EQ(ini._contents.back(), "y=two");
    EXPECT_EQ(ini.GetSections(), (Lines{"A", "B"}));
}

// Files not laid out by the writer: comments and unrelated keys must survive, and the new key must
// land where a lookup in section A finds it.
TEST_F(IniTest, HandWrittenFilesKeepTheirOtherLines) {
    struct Case {
        std::string file;
        Lines after;  // after Write("A", "k", 1)
    };
    // If another header follows the section directly, the new key goes right below [A], before
    // j=2; if the section runs to the end of the file, it goes after j=2. CR, LF and CR LF each
    // end a line, and a leading byte-order mark is dropped. A line "k" without "=" is replaced by
    // k=1. With two [A] sections the first one gets the key, and [a] is a different section.
    const Case cases[] = {
        {"[A]\n[B]\n", {"[A]", "k=1", "[B]"}},
        {"[A]", {"[A]", "k=1"}},
        {"; comment\r\n[A]\r\nk=old\r\n", {"; comment", "[A]", "k=1"}},
        {"k=0\n[A]\nj=2\n", {"k=0", "[A]", "j=2", "k=1"}},
        {"[A]\nj=2\n[B]\nk=5\n", {"[A]", "k=1", "j=2", "[B]", "k=5"}},
        {"[A]\rk\r", {"[A]", "k=1"}},
        {"\xEF\xBB\xBF[A]\n", {"[A]", "k=1"}},
        {"[A]\n[A]\nk=2\n", {"[A]", "k=1", "[A]", "k=2"}},
        {"[a]\n", {"[a]", "", "[A]", "k=1"}},
    };
    for (const auto& c : cases) {
        dir.Write("hand.ini", c.file);
        InIReader ini(Path("hand.ini"));
        ini.Write("A", "k", 1);
        EXPECT_EQ(ini._contents, c.after) << c.file;
        // The default is 0, so reading 1 means that the written line was found.
        EXPECT_EQ(ini.ReadInt32("A", "k", 0), 1) << c.file;
    }
}

// A value runs from the first "=" to the next, so "a=b=c" gives "b". Spaces belong to the key and
// the value: " Spaced " is found with " 1", but "Spaced" is not. The search stays in the first
// section with the name, which hides later=3 in the second [A], and a key above the first header
// belongs to no section.
TEST_F(IniTest, LookupsFollowTheLineRules) {
    dir.Write("look.ini",
              "top=0\n[A]\na=b=c\nempty=\nnoequals\n Spaced = 1\n[B]\nb=2\n[A]\nlater=3\n[]\nnameless=4\n");
    InIReader ini(Path("look.ini"));
    struct Case {
        std::string section, key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"A", "a", "b"},          {"A", "empty", ""},        {"A", "noequals", std::nullopt},
        {"A", " Spaced ", " 1"},  {"A", "Spaced", std::nullopt}, {"A", "b", std::nullopt},
        {"B", "b", "2"},          {"A", "later", std::nullopt},  {"a", "a", std::nullopt},
        {"", "nameless", "4"},    {"C", "x", std::nullopt},      {"A", "top", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.FindValue(c.section, c.key), c.value) << c.section << "/" << c.key;
    // Repeated and empty section names are listed as they occur in the file.
    EXPECT_EQ(ini.GetSections(), (Lines{"A", "B", "A", ""}));
}

// A value that does not parse or does not fit its type is answered with the default, which also
// replaces it in the file. Limits are tested from both sides: 255 fits a byte while 256 does not,
// and -32769 is one below the 16-bit range.
TEST_F(IniTest, TypedReadsParseOrRepairWithTheDefault) {
    dir.Write("typed.ini",
              "[T]\nb1=TRUE\nb2=yes\nb3= false \nu8=255\nu8big=256\ni8=-128\nu16=65535\ni16=-32769\n"
              "u32=4294967295\ni32=+42\ni32x=4x\nu64=18446744073709551615\ni64=-9223372036854775808\n"
              "f=1.5e3\nd=-0.25\ndec=12345678901234567890.5\ndecexp=1e5\nc=é\ncc=ab\n"
              "ts=1.02:03:04.5\ntsbad=25:00\ns=text\nsempty=\n");
    InIReader ini(Path("typed.ini"));
    EXPECT_TRUE(ini.ReadBoolean("T", "b1", false));
    EXPECT_FALSE(ini.ReadBoolean("T", "b2", false));
    EXPECT_EQ(ini.FindValue("T", "b2"), std::optional<std::string>("False"));
    // The default is true here, so false can only come from the text: the spaces around it are
    // ignored.
    EXPECT_FALSE(ini.ReadBoolean("T", "b3", true));
    EXPECT_EQ(ini.ReadByte("T", "u8", 1), 255);
    EXPECT_EQ(ini.ReadByte("T", "u8big", 1), 1);
    EXPECT_EQ(ini.ReadSByte("T", "i8", 1), -128);
    EXPECT_EQ(ini.ReadUInt16("T", "u16", 1), 65535);
    EXPECT_EQ(ini.ReadInt16("T", "i16", 9), 9);
    EXPECT_EQ(ini.ReadUInt32("T", "u32", 1), 4294967295u);
    EXPECT_EQ(ini.ReadInt32("T", "i32", 1), 42);
    // The whole text must be a number; the 4 in "4x" is not taken on its own.
    EXPECT_EQ(ini.ReadInt32("T", "i32x", -1), -1);
    EXPECT_EQ(ini.ReadUInt64("T", "u64", 1), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ini.ReadInt64("T", "i64", 1), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ini.ReadSingle("T", "f", 0), 1500.0f);
    EXPECT_EQ(ini.ReadFloat("T", "f", 0), 1500.0f);
    EXPECT_EQ(ini.ReadDouble("T", "d", 0), -0.25);
    EXPECT_EQ(ini.ReadDecimal("T", "dec", 0), 12345678901234567890.5L);
    // Decimals take no exponent, unlike the float above that reads 1.5e3.
    EXPECT_EQ(ini.ReadDecimal("T", "decexp", 2), 2.0L);
    EXPECT_EQ(ini.ReadChar("T", "c", U'x'), U'é');
    EXPECT_EQ(ini.ReadChar("T", "cc", U'x'), U'x');
    // Ticks are 100 nanoseconds. One day and two hours are 26 hours, which leads to 1563 minutes,
    // 93784 seconds and 937845 tenths; times a million this gives 937845000000 ticks.
    const std::int64_t ts = ((((1LL * 24 + 2) * 60 + 3) * 60 + 4) * 10 + 5) * 1'000'000;
    EXPECT_EQ(ini.ReadTimeSpan("T", "ts", {}).ticks, ts);
    // 25 is no valid hour, so the default of 7 ticks is returned and stored as 00:00:00.0000007.
    EXPECT_EQ(ini.ReadTimeSpan("T", "tsbad", {7}).ticks, 7);
    EXPECT_EQ(ini.ReadString("T", "s", "d"), "text");
    // An empty value counts as missing for ReadString, although FindValue does find it.
    EXPECT_EQ(ini.ReadString("T", "sempty", "d"), "d");
    EXPECT_EQ(ini.ReadString("T", "missing", "m"), "m");

    // Every repaired or missing key now holds its default, on disk too.
    InIReader again(Path("typed.ini"));
    struct Repaired {
        const char* key;
        const char* value;
    };
    // The last two entries parsed well and keep their spelling: TRUE is not rewritten as True, nor
    // +42 as 42.
    const Repaired repaired[] = {{"b2", "False"}, {"u8big", "1"}, {"i16", "9"}, {"i32x", "-1"}, {"decexp", "2"},
                                 {"cc", "x"},     {"tsbad", "00:00:00.0000007"}, {"sempty", "d"}, {"missing", "m"},
                                 {"b1", "TRUE"},  {"i32", "+42"}};
    for (const auto& r : repaired) EXPECT_EQ(again.FindValue("T", r.key), std::optional<std::string>(r.value)) << r.key;
}

// Each value is read by a new reader, so it has to survive as text on disk. The numbers are chosen
// from the ends of their ranges and from fractions without an exact binary form, where too few
// printed digits would change the result.
TEST_F(IniTest, EveryWrittenValueReadsBackUnchanged) {
    InIReader ini(Path());
    const float floats[] = {0.1f, -3.4028235e38f, 1e-45f, std::numeric_limits<float>::infinity()};
    const double doubles[] = {0.1, -1.7976931348623157e308, 5e-324, 1.0 / 3.0};
    const long double decimals[] = {0.1L, -79228162514264337593543950335.0L, 1234.5678L, 0};
    // 864000000000 ticks are one day. The smallest 64-bit value matters because it has no positive
    // counterpart, so its text cannot be made by flipping the sign first.
    const std::int64_t spans[] = {0, 1, -1, 864'000'000'000LL * 3 + 17, std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
    for (float v : floats) {
        ini.Write("N", "f", v);
        EXPECT_EQ(InIReader(Path()).ReadSingle("N", "f", 0), v);
    }
    for (double v : doubles) {
        ini.Write("N", "d", v);
        EXPECT_EQ(InIReader(Path()).ReadDouble("N", "d", 0), v);
    }
    for (long double v : decimals) {
        ini.Write("N", "m", v);
        // The defaults 7 here and 42 for the time spans are not among the tested values. As 0 is
        // one of them, a default of 0 could hide a failed read.
        EXPECT_EQ(InIReader(Path()).ReadDecimal("N", "m", 7), v) << ini.FindValue("N", "m").value_or("?");
    }
    for (std::int64_t v : spans) {
        ini.Write("N", "t", InIReader::TimeSpan{v});
        EXPECT_EQ(InIReader(Path()).ReadTimeSpan("N", "t", {42}).ticks, v) << ini.FindValue("N", "t").value_or("?");
    }
    // This character lies above U+FFFF, so it must be handled as one code point and not as two
    // halves.
    ini.Write("N", "c", U'😀');
    EXPECT_EQ(InIReader(Path()).ReadChar("N", "c", U'x'), U'😀');
    ini.Write("N", "b", true);
    EXPECT_EQ(ini.FindValue("N", "b"), std::optional<std::string>("True"));
    ini.Write("N", "n", std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(InIReader(Path()).ReadUInt64("N", "n", 0), std::numeric_limits<std::uint64_t>::max());
    ini.Write("N", "s", "plain text");
    EXPECT_EQ(InIReader(Path()).ReadString("N", "s", ""), "plain text");
    // The standard text forms.
    EXPECT_EQ(InIReader::TimeSpanText({-(864'000'000'000LL + 10'000'000)}), "-1.00:00:01");
    EXPECT_EQ(InIReader::TimeSpanText({15}), "00:00:00.0000015");
    EXPECT_EQ(InIReader::DecimalText(1.5L), "1.5");
    EXPECT_EQ(ini.Write("N", "f", std::nanf("")), true);
    // NaN is not equal to itself, so the usual comparison cannot be used.
    EXPECT_TRUE(std::isnan(InIReader(Path()).ReadSingle("N", "f", 0)));
}

// Refused writes leave both the lines and the disk as they were, and log one error per call. "a=b"
// would read back as "a", a line break would start a new line and here even a section, and the key
// "[k" with the value "v]" would form the header line "[k=v]". The last three values have no valid
// text: infinity and 1e40 as decimals, and a lone surrogate as a character.
TEST_F(IniTest, ValuesThatWouldNotReadBackAreRefused) {
    InIReader ini(Path());
    ini.Write("A", "k", 1);
    const std::string before = Disk();
    EXPECT_FALSE(ini.Write("A", "k", std::string("a=b")));
    EXPECT_FALSE(ini.Write("A", "k", std::string("line\n[B]")));
    EXPECT_FALSE(ini.Write("A", "k=x", 1));
    EXPECT_FALSE(ini.Write("A", "[k", std::string("v]")));
    EXPECT_FALSE(ini.Write("A\nB", "k", 1));
    EXPECT_FALSE(ini.Write("A", "k", std::numeric_limits<long double>::infinity()));
    EXPECT_FALSE(ini.Write("A", "k", 1e40L));
    EXPECT_FALSE(ini.Write("A", "k", static_cast<char32_t>(0xD800)));
    EXPECT_EQ(ini._contents, (Lines{"[A]", "k=1"}));
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(log.Count(engine::LogType::Error), 8u);
    // A default that cannot be stored is still the answer.
    EXPECT_EQ(ini.ReadString("A", "other", "x=y"), "x=y");
    EXPECT_EQ(ini._contents.size(), 2u);
}

// Write returns true once the lines in memory have changed, even if saving them failed; Save is
// the call that reports the disk. The new value stays available, so a later save can still store
// it.
TEST_F(IniTest, AFailedSaveKeepsTheLinesAndLeavesTheDiskAlone) {
    InIReader ini(Path());
    ini.Write("A", "k", 1);
    // Something that cannot be replaced by a file takes the file's place.
    std::filesystem::remove(Path());
    // A folder with something inside cannot be replaced by renaming a file onto it, which makes
    // the save fail.
    std::filesystem::create_directories(dir.path() / "settings.ini" / "inner");
    EXPECT_TRUE(ini.Write("A", "k", 2));
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ini.FindValue("A", "k"), std::optional<std::string>("2"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "settings.ini" / "inner"));
    EXPECT_TRUE(log.Contains("cannot save", engine::LogType::Warning));
    // No temporary file is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The single entry is the folder itself.
    EXPECT_EQ(entries, 1u);
}

// Opening a folder as a file fails, which leaves the reader with no lines. Saving that empty state
// would wipe out contents that could not be read, so Save refuses. Typed reads go on working and
// return their defaults.
TEST_F(IniTest, AFileThatCannotBeReadIsNeverOverwritten) {
    std::filesystem::create_directories(dir.path() / "folder.ini");
    InIReader folder(Path("folder.ini"));
    EXPECT_TRUE(folder._contents.empty());
    EXPECT_EQ(folder.ReadInt32("A", "k", 3), 3);
    EXPECT_FALSE(folder.Save());
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder.ini"));
    EXPECT_TRUE(log.Contains("cannot read", engine::LogType::Error));
}

}  // namespace

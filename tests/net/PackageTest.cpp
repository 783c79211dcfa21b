// Wire format: field encodings round trip, golden frames written out by hand, scramble ranges, reads past
// the end and oversized writes.
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "net/NetFunction.h"
#include "net/Package.h"
#include "net/PackagePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bingo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Sends messages through the wire format: tests write fields into a Package, take the frame with
// GetBuffer, build a second Package from those bytes and read the fields back, or compare the
// bytes with literals. A frame is a 4-byte header, a 4-byte id and the fields. A package built
// from an id holds no header, so its fields start at offset 4 and ResetLocalMessage rewinds there;
// a received one holds the whole frame and Reset rewinds to 8. Scramble bytes are static state
// shared by the whole process, so the fixture resets them around each test and pins known values.
class PackageTest : public ::testing::Test {
protected:
    // The resets come first because they would drop the pinned values again. They also clear
    // whatever earlier tests in the same process have set.
    void SetUp() override {
        BuildSettings::ResetStatics();
        CryptologyHelper::ResetStatics();
        // Pin the scramble bytes, so the golden frames don't depend on the shipped values.
        BuildSettings::SetInt("frameScrambleByte", 0x5A);
        // Differs from the frame byte, so code that took one for the other would give wrong bytes
        // in the scramble tests.
        BuildSettings::SetInt("scriptScrambleByte", 0x77);
    }
    // Leaves no pinned byte behind for tests that run later in this process without the fixture.
    void TearDown() override {
        BuildSettings::ResetStatics();
        CryptologyHelper::ResetStatics();
    }
};

// Bytes of the body after the 4-byte id of a package built from an id.
Bytes Fields(const Package& p) {
    // The header is not in here: GetBuffer adds it to the frame it returns. A package with one int
    // holds 8 bytes, its frame 12.
    auto d = p.m_Buffer.Data();
    return Bytes(d.begin() + 4, d.end());
}

// Takes the way of a real message: whole frame out, frame constructor in. The returned package
// must have its own copy of the bytes, since frame ends with this function. Its first field is at
// offset 8.
Package Received(const Package& sent) {
    auto frame = sent.GetBuffer();
    Package r(frame, static_cast<int>(frame.size()));
    return r;
}

}  // namespace

// Fields carry no type mark on the wire, so the reader has to ask for the same types in the same
// order as they were written.
TEST_F(PackageTest, IntegerFieldsRoundTripWithEdgeValues) {
    Package p(PackCommand::CS_TestEdit);
    const std::int16_t shorts[] = {0, -1, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    const std::uint16_t ushorts[] = {0, 1, 0xFFFF};
    const std::int32_t ints[] = {0, -1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    const std::uint32_t uints[] = {0, 0xFFFFFFFFu, 0x80000000u};
    const std::int64_t longs[] = {0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                  0x0123456789ABCDEFll};
    const std::uint8_t bytes[] = {0, 0x7F, 0xFF};
    // The static type of the argument picks the overload and with it the width, which is why each
    // array has an exact type. A plain int literal would go out as 4 bytes.
    for (auto v : bytes) p.Write(v);
    for (auto v : shorts) p.Write(v);
    for (auto v : ushorts) p.Write(v);
    for (auto v : ints) p.Write(v);
    for (auto v : uints) p.Write(v);
    for (auto v : longs) p.WriteLong(v);

    Package r = Received(p);
    // Puts the position on the first field, behind header and id.
    r.Reset();
    for (auto v : bytes) EXPECT_EQ(r.ReadByte(), v);
    for (auto v : shorts) EXPECT_EQ(r.ReadShort(), v);
    for (auto v : ushorts) EXPECT_EQ(r.ReadUShort(), v);
    for (auto v : ints) EXPECT_EQ(r.ReadInt(), v);
    for (auto v : uints) EXPECT_EQ(r.ReadUInt(), v);
    for (auto v : longs) EXPECT_EQ(r.ReadLong(), v);
    // The fields take 3 + 8 + 6 + 16 + 12 + 40 = 85 bytes, so with header and id the position ends
    // at 93. A read of the wrong width would miss that end even if its value happened to be right.
    EXPECT_EQ(r.m_iPosition, r.m_Buffer.GetDataCount());
}

TEST_F(PackageTest, FieldBytesAreBigEndianAsTheFormatGives) {
    struct Case {
        const char* what;
        // A callable instead of a value, so each row can pick its own overload or method.
        std::function<void(Package&)> write;
        Bytes bytes;
    };
    // Strings and byte arrays start with a 2-byte count of bytes, not characters: "é中" is 2 + 3 =
    // 5. The overload that is given a count writes it in 4 bytes and takes only that many from the
    // array, so the 7 of {9, 8, 7} with count 2 stays out. An absent and an empty string both give
    // 00 00, so the receiver can't tell them apart.
    const Case cases[] = {
        {"byte", [](Package& p) { p.Write(std::uint8_t{0xAB}); }, {0xAB}},
        {"short -2", [](Package& p) { p.WriteShort(std::int16_t{-2}); }, {0xFF, 0xFE}},
        {"ushort", [](Package& p) { p.Write(std::uint16_t{0x1234}); }, {0x12, 0x34}},
        {"int", [](Package& p) { p.Write(std::int32_t{0x01020304}); }, {1, 2, 3, 4}},
        {"int -1", [](Package& p) { p.Write(std::int32_t{-1}); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint", [](Package& p) { p.Write(std::uint32_t{0xA0B0C0D0u}); }, {0xA0, 0xB0, 0xC0, 0xD0}},
        {"long high then low", [](Package& p) { p.Write(std::int64_t{0x0102030405060708ll}); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"string", [](Package& p) { p.Write("abc"); }, {0, 3, 'a', 'b', 'c'}},
        {"absent string", [](Package& p) { p.Write(static_cast<const char*>(nullptr)); }, {0, 0}},
        {"empty string", [](Package& p) { p.Write(std::string()); }, {0, 0}},
        {"WriteString", [](Package& p) { p.WriteString("hi"); }, {0, 2, 'h', 'i'}},
        {"non-ASCII string", [](Package& p) { p.Write("é中"); }, {0, 5, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD}},
        {"byte array", [](Package& p) { p.Write(Bytes{0x0A, 0x0B, 0x0C}); }, {0, 3, 0x0A, 0x0B, 0x0C}},
        {"counted byte array", [](Package& p) { p.Write(Bytes{9, 8, 7}, 2); }, {0, 0, 0, 2, 9, 8}},
    };
    for (const auto& c : cases) {
        Package p(PackCommand::CS_TestEdit);
        c.write(p);
        EXPECT_EQ(Fields(p), c.bytes) << c.what;
    }
}

// Two classes write the same value and must agree: -2 is seven bytes FF and then FE in both.
// Fields drops the package's id, which a bare AutoBuffer doesn't have.
TEST_F(PackageTest, AutoBufferLongIsTheSameBytesAsPackageLong) {
    AutoBuffer b(16);
    b.Write(std::int64_t{-2});
    Package p(PackCommand::SC_Heart);
    p.Write(std::int64_t{-2});
    EXPECT_EQ(Bytes(b.Data().begin(), b.Data().end()), Fields(p));
}

TEST_F(PackageTest, StringsRoundTripAndNulsAreTrimmedAtBothEnds) {
    struct Case {
        Bytes field;
        std::string text;
    };
    // NULs go at both ends but stay inside: 0 a 0 b 0 becomes the three characters a, NUL, b. That
    // expected text needs its explicit length, because a string made from a bare char pointer
    // would stop at the inner NUL.
    const Case cases[] = {
        {{0, 0}, ""},
        {{0, 3, 'a', 'b', 'c'}, "abc"},
        {{0, 5, 'a', 'b', 0, 0, 0}, "ab"},
        {{0, 5, 0, 'a', 0, 'b', 0}, std::string("a\0b", 3)},
        {{0, 2, 0, 0}, ""},
        {{0, 4, 0xE4, 0xB8, 0xAD, 0}, "中"},
        {{0, 2, 0xFF, 'x'}, "\xEF\xBF\xBDx"},  // malformed UTF-8 becomes U+FFFD
    };
    for (const auto& c : cases) {
        Package p(PackCommand::SC_Heart);
        // Puts the row in as raw bytes, count included, so padding and malformed text arrive
        // exactly as listed.
        p.m_Buffer.WriteBuffer(c.field);
        p.ResetLocalMessage();
        EXPECT_EQ(p.ReadString(), c.text);
        // The position moves by the field's size on the wire, not by the trimmed text: "ab" with
        // three NULs yields 2 characters but moves 2 + 5 = 7 bytes, from 4 to 11.
        EXPECT_EQ(p.m_iPosition, 4 + static_cast<int>(c.field.size()));
    }
}

// Lengths 1 to 25 cover up to three whole 8-byte words and every remainder. A check that goes by
// words can't miss a byte at a word's edge or in the tail without failing here.
TEST_F(PackageTest, AByteOutsideAsciiIsFoundAtEveryPlaceOfShortAndLongTexts) {
    for (std::size_t n = 1; n <= 25; ++n) {
        const std::string plain(n, 'a');
        Package clean(PackCommand::SC_Heart);
        clean.Write(plain);
        clean.ResetLocalMessage();
        EXPECT_EQ(clean.ReadString(), plain);
        for (std::size_t at = 0; at < n; ++at) {
            std::string broken = plain;
            // The byte 0xFF occurs nowhere in valid UTF-8, so it is malformed whatever stands next
            // to it.
            broken[at] = '\xFF';
            Package p(PackCommand::SC_Heart);
            p.Write(broken);
            p.ResetLocalMessage();
            std::string want = plain;
            // One bad byte becomes the three bytes of U+FFFD, so the text read is two bytes longer
            // than the one written.
            want.replace(at, 1, "\xEF\xBF\xBD");
            EXPECT_EQ(p.ReadString(), want) << "length " << n << ", byte " << at;
        }
    }
}

TEST_F(PackageTest, FieldsWrittenAcrossTheFirstBlockAndTheStorageEdgeReadBack) {
    // Every offset against the 256-byte first block and the 1,024-byte storage: a lead of 0 to 15 bytes,
    // then mixed fields to past the storage.
    for (int lead = 0; lead < 16; ++lead) {
        Package p(PackCommand::SC_Heart);
        for (int i = 0; i < lead; ++i) p.Write(std::uint8_t{0xEE});
        int fields = 0;
        while (p.m_Buffer.GetDataCount() < 1100) {
            p.Write(std::int64_t{0x0102030405060708LL + fields});
            p.Write(std::int32_t{-fields});
            p.Write(std::int16_t{static_cast<std::int16_t>(fields)});
            // The string has 0 to 4 bytes, so a round takes 16 to 20 bytes and five rounds take
            // 90. The offsets keep shifting, and different fields come to lie across the edges.
            p.Write(std::string(static_cast<std::size_t>(fields % 5), 's'));
            ++fields;
        }
        EXPECT_EQ(p.m_Buffer.Capacity(), p.m_Buffer.GetDataCount()) << "lead " << lead;  // exact fit past 1,024
        Package r = Received(p);
        r.Reset();
        for (int i = 0; i < lead; ++i) ASSERT_EQ(r.ReadByte(), 0xEE);
        // Repeats the formulas of the writing loop; both have to change together.
        for (int f = 0; f < fields; ++f) {
            ASSERT_EQ(r.ReadLong(), 0x0102030405060708LL + f) << "lead " << lead << ", field " << f;
            ASSERT_EQ(r.ReadInt(), -f);
            ASSERT_EQ(r.ReadShort(), f);
            ASSERT_EQ(r.ReadString(), std::string(static_cast<std::size_t>(f % 5), 's'));
        }
        EXPECT_EQ(r.m_iPosition, r.m_Buffer.GetDataCount());
    }
}

TEST_F(PackageTest, WordWritesIntoATightBufferStopAtItsCapacity) {
    // Less room than a whole word: each write still stores only its own bytes and grows by exact fit.
    AutoBuffer b(7);
    b.Write(std::int32_t{0x01020304});
    b.Write(std::int16_t{0x0506});
    // 4 + 2 = 6 bytes fit into 7, so nothing has grown yet.
    EXPECT_EQ(b.Capacity(), 7);
    b.Write(std::string_view("xy"));
    // Two bytes of count and two of text need 6 + 4 = 10, and the capacity becomes just that, with
    // no spare room.
    EXPECT_EQ(b.Capacity(), 10);
    EXPECT_EQ(Bytes(b.Data().begin(), b.Data().end()), (Bytes{1, 2, 3, 4, 5, 6, 0, 2, 'x', 'y'}));
    EXPECT_EQ(b.Storage(), (Bytes{1, 2, 3, 4, 5, 6, 0, 2, 'x', 'y'}));
}

TEST_F(PackageTest, ReadByteArrayCopiesTheCountedBytes) {
    Package p(PackCommand::SC_Heart);
    p.m_Buffer.WriteBuffer(Bytes{0x00, 0x03, 0x0A, 0x0B, 0x0C});
    p.ResetLocalMessage();
    EXPECT_EQ(p.ReadByteArray(), (Bytes{0x0A, 0x0B, 0x0C}));
    // Id 4, count 2 and three bytes: 4 + 2 + 3 = 9.
    EXPECT_EQ(p.m_iPosition, 9);
}

TEST_F(PackageTest, ReadFloatIsALittleEndianDouble) {
    Package p(PackCommand::SC_Heart);
    // 1.5 is 0x3FF8000000000000; little-endian on the wire.
    p.m_Buffer.WriteBuffer(Bytes{0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF});
    p.ResetLocalMessage();
    // Each read takes 8 bytes, lowest byte first, the reverse of the order used for integers. Both
    // values are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(p.ReadFloat(), 1.5);
    EXPECT_EQ(p.ReadFloat(), -1.0);
}

TEST_F(PackageTest, NumberListsFromTheirStringField) {
    // Returns the package already rewound to its string field, so each expectation below can read
    // at once.
    auto make = [](const std::string& text) {
        Package p(PackCommand::SC_Heart);
        p.Write(text);
        p.ResetLocalMessage();
        return p;
    };
    // The argument counts only for an empty text, which gives that many zeros.
    EXPECT_EQ(make("").ReadIntArr(3), (std::vector<std::int32_t>{0, 0, 0}));
    // A text that isn't empty sets the length itself: two numbers come back although 3 was passed.
    EXPECT_EQ(make("5#6").ReadIntArr(3), (std::vector<std::int32_t>{5, 6}));
    // Spaces around a number and a leading plus are accepted.
    EXPECT_EQ(make("-7# 8 #+9").ReadIntArr(0), (std::vector<std::int32_t>{-7, 8, 9}));
    // The list reader ignores separators at either end, where the array reader raises on them.
    EXPECT_EQ(make("#1#2#").ReadIntLst(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(make("#").ReadIntLst().empty());
    EXPECT_TRUE(make("").ReadIntLst().empty());
    EXPECT_EQ(make("").ReadFloatArr(2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(make("1.5#-2.25#3").ReadFloatArr(0), (std::vector<float>{1.5f, -2.25f, 3.0f}));

    // An empty element in the middle, at the end and at the start, text, a fraction, one more than
    // the largest 32-bit int, and a decimal comma. Each must raise rather than give a partial or
    // wrapped result.
    const char* bad[] = {"1##2", "1#", "#1", "x", "1.5", "2147483648", "1,5"};
    for (const char* text : bad) {
        EXPECT_THROW(make(text).ReadIntArr(0), PackageError) << text;
    }
    EXPECT_THROW(make("1.5#").ReadFloatArr(0), PackageError);
    EXPECT_THROW(make("1,5").ReadFloatArr(0), PackageError);  // "C" format: no decimal comma
    // The list reader is lenient only at the ends; an empty element between two numbers raises
    // here too.
    EXPECT_THROW(make("1##2").ReadIntLst(), PackageError);
}

TEST_F(PackageTest, NumberListsIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied, because later setlocale calls may overwrite the text behind the returned pointer.
    std::string saved = old ? old : "C";
    // A failed setlocale returns null and leaves the locale as it was, so skipping here has
    // nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
    Package p(PackCommand::SC_Heart);
    p.Write("1.5#2");
    p.ResetLocalMessage();
    // German writes a decimal comma. A parser that follows the process locale, such as strtod,
    // would stop at the point and take "1.5" for 1.
    auto v = p.ReadFloatArr(0);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(v, (std::vector<float>{1.5f, 2.0f}));
}

// Two limits matter: the end of the bytes in use, behind which reads give zeros, and the end of
// the storage, behind which they raise.
TEST_F(PackageTest, ReadsPastTheMessageGiveZerosAndPastTheStorageRaise) {
    Package p(PackCommand::SC_Heart);
    p.ResetLocalMessage();
    // The position is 4 and only the id is held, so every byte from here on is past the message.
    // The string's count reads as 0 and gives an empty text.
    EXPECT_EQ(p.ReadInt(), 0);
    EXPECT_EQ(p.ReadString(), "");
    EXPECT_EQ(p.ReadLong(), 0);

    // Exactly two bytes of storage are left: a short still fits and ends on the edge, and the next
    // single byte is one too many.
    p.m_iPosition = Package::kInitialCapacity - 2;
    EXPECT_EQ(p.ReadShort(), 0);
    EXPECT_THROW(p.ReadByte(), PackageError);
    EXPECT_EQ(p.m_iPosition, Package::kInitialCapacity);

    // Three bytes are left and an int needs four. The read raises as a whole instead of filling up
    // the missing byte with zero.
    p.m_iPosition = Package::kInitialCapacity - 3;
    EXPECT_THROW(p.ReadInt(), PackageError);
    EXPECT_EQ(p.m_iPosition, Package::kInitialCapacity - 3) << "a failed read doesn't move";
    EXPECT_THROW(p.ReadLong(), PackageError);
    EXPECT_THROW(p.ReadFloat(), PackageError);

    p.m_iPosition = -1;
    EXPECT_THROW(p.ReadByte(), PackageError);
}

TEST_F(PackageTest, ReadsAtANegativePositionRaiseAndStayThere) {
    Package p(PackCommand::SC_Heart);
    for (int i = 0; i < 8; ++i) p.Write(std::int32_t{i});
    // Checking only where a read ends would let these through: an int at -4 ends at 0, within the
    // storage. The smallest int covers arithmetic on the position that could overflow.
    for (const int at : {-1, -2, -4, -8, std::numeric_limits<int>::min()}) {
        p.m_iPosition = at;
        EXPECT_THROW(p.ReadShort(), PackageError) << at;
        EXPECT_THROW(p.ReadInt(), PackageError) << at;
        EXPECT_THROW(p.ReadLong(), PackageError) << at;
        EXPECT_THROW(p.ReadString(), PackageError) << at;
        EXPECT_EQ(p.m_iPosition, at);
    }
}

TEST_F(PackageTest, ACountThatLeavesTheStorageRaisesAndDoesNotMove) {
    // Fill the storage so that its last two bytes are the count 0xFFFF.
    Package p(PackCommand::SC_Heart);
    // 4 bytes of id and 1,018 zeros make 1,022, so the two count bytes after them end exactly at
    // 1,024.
    p.m_Buffer.WriteBuffer(Bytes(Package::kInitialCapacity - 6, 0));
    p.m_Buffer.WriteBuffer(Bytes{0xFF, 0xFF});
    ASSERT_EQ(p.m_Buffer.GetDataCount(), Package::kInitialCapacity);
    p.m_iPosition = Package::kInitialCapacity - 2;
    // The count itself can be read, but the 65,535 bytes it announces are not there. The position
    // must stay in front of the count, not behind it.
    EXPECT_THROW(p.ReadString(), PackageError);
    EXPECT_EQ(p.m_iPosition, Package::kInitialCapacity - 2);
    EXPECT_THROW(p.ReadByteArray(), PackageError);
    EXPECT_EQ(p.m_iPosition, Package::kInitialCapacity - 2);
}

TEST_F(PackageTest, OversizedWritesRaiseAndWriteNothing) {
    Package p(PackCommand::SC_Heart);
    // One byte more than a 2-byte count can express; the largest is 65,535.
    const std::string big(65536, 'x');
    EXPECT_THROW(p.Write(big), PackageError);
    EXPECT_THROW(p.WriteString(big), PackageError);
    EXPECT_THROW(p.Write(Bytes(65536, 1)), PackageError);
    // A count above the array's length or below zero raises as well, instead of being cut to what
    // is there.
    EXPECT_THROW(p.Write(Bytes(3, 1), 4), PackageError);
    EXPECT_THROW(p.Write(Bytes(3, 1), -1), PackageError);
    // Only the id is held after all these failures, so the checks have to come before the count is
    // written; otherwise a stray count would be left in the message.
    EXPECT_EQ(p.m_Buffer.GetDataCount(), 4);
    EXPECT_EQ(p.m_Buffer.Capacity(), Package::kInitialCapacity);

    const std::string max(65535, 'y');
    p.Write(max);
    EXPECT_EQ(p.m_Buffer.GetDataCount(), 4 + 2 + 65535);
    Package r = Received(p);
    r.Reset();
    EXPECT_EQ(r.ReadString(), max);
}

TEST_F(PackageTest, StorageGrowsByExactFitAndStaysZeroBeyondUse) {
    AutoBuffer b(4);
    b.Write(std::int32_t{1});
    // Four bytes fill the capacity of 4, so the next write has to grow the storage.
    EXPECT_EQ(b.GetReserveCount(), 0);
    b.Write(std::uint8_t{2});
    EXPECT_EQ(b.Capacity(), 5);
    // With false as the last argument the bytes go in front and the five held ones move back by
    // two, 5 + 2 = 7 in all.
    b.WriteBuffer(Bytes{7, 8}, 0, 2, false);
    EXPECT_EQ(Bytes(b.Data().begin(), b.Data().end()), (Bytes{7, 8, 0, 0, 0, 1, 2}));
    EXPECT_EQ(b.Capacity(), 7);
    // Drops the first three bytes, 7, 8 and 0, and moves the rest to the front. The capacity
    // stays.
    b.Clear(3);
    EXPECT_EQ(Bytes(b.Data().begin(), b.Data().end()), (Bytes{0, 0, 1, 2}));
    EXPECT_EQ(b.Capacity(), 7);
    // The places given up at the end must be zeroed, since reads past the bytes in use rely on
    // finding zeros there.
    EXPECT_EQ(b.At(4), 0);
    EXPECT_EQ(b.At(6), 0);
    // A negative count empties the whole buffer.
    b.Clear(-1);
    EXPECT_EQ(b.GetDataCount(), 0);
    b.Write(std::uint8_t{9});
    b.Clear(1);
    EXPECT_EQ(b.GetDataCount(), 0);
    EXPECT_EQ(b.At(0), 0);
    // Offset 1 and count 2 reach past a two-byte array, and a negative offset starts before it.
    EXPECT_THROW(b.WriteBuffer(Bytes{1, 2}, 1, 2, true), PackageError);
    EXPECT_THROW(b.WriteBuffer(Bytes{1, 2}, -1, 1, true), PackageError);
}

TEST_F(PackageTest, HeaderWordAndIdOfWholeFrames) {
    // A body of 8 bytes: header 08 00 C0 28.
    Package eight(PackCommand::CS_GetUserInfo);
    eight.Write(std::int32_t{0});
    // The header is little-endian, the id behind it big-endian. The length of 8 in the header
    // covers id and fields but not the header's own 4 bytes.
    EXPECT_EQ(eight.GetBuffer(), (Bytes{0x08, 0x00, 0xC0, 0x28, 0, 0, 0, 128, 0, 0, 0, 0}));

    Package heart(PackCommand::SC_Heart);
    EXPECT_EQ(heart.getHexStr(), "0400C02800000004");
    EXPECT_EQ(heart.getLen(), 4);

    // The word is split at bit 22: 0x28C00016 shifted right by 22 is 163, and its low 22 bits are
    // 0x16 = 22.
    EXPECT_EQ(Package::GetPackageFlag(static_cast<std::int32_t>(0x28C00016u)), 163u);
    EXPECT_EQ(Package::GetPackageHeadSize(static_cast<std::int32_t>(0x28C00016u)), 22);
    // With every bit set only the low 22 bits may come through, which gives the largest length a
    // header can hold.
    EXPECT_EQ(Package::GetPackageHeadSize(-1), 0x3FFFFF);
}

TEST_F(PackageTest, GuestLoginFrameUnscrambledAndScrambled) {
    Package login(PackCommand::CS_Login);
    login.Write(std::int32_t{0});
    login.Write("abc");
    login.Write("android");
    // The length 0x16 is 22: 4 for the id, 4 for the int, 2 + 3 for "abc" and 2 + 7 for "android".
    const Bytes plain = {0x16, 0x00, 0xC0, 0x28, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x03, 0x61, 0x62, 0x63, 0x00, 0x07, 0x61, 0x6E, 0x64, 0x72, 0x6F, 0x69, 0x64};
    // Every byte from index 4 XOR 0x5A; the header is left.
    const Bytes scrambled = {0x16, 0x00, 0xC0, 0x28, 0x5A, 0x5A, 0x5A, 0x3E, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                             0x59, 0x3B, 0x38, 0x39, 0x5A, 0x5D, 0x3B, 0x34, 0x3E, 0x28, 0x35, 0x33, 0x3E};
    Bytes frame = login.GetBuffer();
    EXPECT_EQ(frame, plain);
    // Works in place. The id is scrambled too, its last byte 0x64 becoming 0x3E, while the header
    // stays readable so that a receiver can still find the frame's length.
    CryptologyHelper::EncryptByteArr(frame);
    EXPECT_EQ(frame, scrambled);
    // Has to come before the constructor, which takes the id from these bytes. XOR with the same
    // byte a second time restores them.
    CryptologyHelper::DecryptByteArr(frame);
    EXPECT_EQ(frame, plain);

    Package r(frame, static_cast<int>(frame.size()));
    EXPECT_EQ(r.msgid, PackCommand::CS_Login);
    EXPECT_EQ(r.mid, 100);
    EXPECT_EQ(r.m_iPosition, 8);
    EXPECT_EQ(r.ReadInt(), 0);
    EXPECT_EQ(r.ReadString(), "abc");
    EXPECT_EQ(r.ReadString(), "android");
}

TEST_F(PackageTest, LongFrameScramblesOnlyBytes4To53) {
    // Id 5, then 60 bytes of 0x11: a 68-byte frame.
    Package p(PackCommand::CS_TestEdit);
    p.m_Buffer.WriteBuffer(Bytes(60, 0x11));
    Bytes frame = p.GetBuffer();
    // 4 bytes of header, 4 of id and 60 of fields. The header's 0x40 is the 64 without the header
    // itself.
    ASSERT_EQ(frame.size(), 68u);
    EXPECT_EQ((Bytes{frame[0], frame[1], frame[2], frame[3]}), (Bytes{0x40, 0x00, 0xC0, 0x28}));
    CryptologyHelper::EncryptByteArr(frame);
    // The id 5 is 00 00 00 05; XOR with 0x5A turns the zeros into 5A and the 5 into 5F.
    EXPECT_EQ((Bytes(frame.begin() + 4, frame.begin() + 8)), (Bytes{0x5A, 0x5A, 0x5A, 0x5F}));
    // Index 54 is the first one left alone, so at most 50 bytes of a frame are changed.
    for (std::size_t i = 8; i < 54; ++i) EXPECT_EQ(frame[i], 0x11 ^ 0x5A) << i;
    for (std::size_t i = 54; i < 68; ++i) EXPECT_EQ(frame[i], 0x11) << i;
}

TEST_F(PackageTest, ScrambleRangesForShortAndLongArrays) {
    struct Case {
        std::size_t size;
        // A half-open range: endChanged is the first index after the changed bytes, and equal
        // values mean that nothing changes.
        std::size_t firstChanged, endChanged;
    };
    // The sizes sit on the edges: 4 is a header alone and stays as it is, 5 changes one byte, 54
    // is the last size scrambled to its end, and 60 keeps its last six bytes.
    const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 4, 5}, {10, 4, 10}, {54, 4, 54}, {60, 4, 54}, {500, 4, 54}};
    for (const auto& c : cases) {
        // On zeros, XOR leaves the scramble byte itself, so a changed byte is easy to tell.
        Bytes a(c.size, 0);
        CryptologyHelper::EncryptByteArr(a);
        for (std::size_t i = 0; i < c.size; ++i) {
            const bool changed = i >= c.firstChanged && i < c.endChanged;
            EXPECT_EQ(a[i], changed ? 0x5A : 0) << "size " << c.size << " index " << i;
        }
        CryptologyHelper::DecryptByteArr(a);
        EXPECT_EQ(a, Bytes(c.size, 0));
    }
}

TEST_F(PackageTest, ScriptScrambleEveryTenthByte) {
    Bytes file(25, 0);
    CryptologyHelper::LuaFileDecrypt(file);
    // Of 25 bytes only those at 0, 10 and 20 change. Encrypting applies the same XOR again, so
    // starting with the decrypt still ends in zeros.
    for (std::size_t i = 0; i < file.size(); ++i) EXPECT_EQ(file[i], (i % 10 == 0) ? 0x77 : 0) << i;
    CryptologyHelper::LuaFileEncrypt(file);
    EXPECT_EQ(file, Bytes(25, 0));
}

TEST_F(PackageTest, ScrambleBytesComeFromTheShippedSettings) {
    // Drops the bytes pinned in SetUp, so that the values compared below come from the file.
    BuildSettings::ResetStatics();
    CryptologyHelper::ResetStatics();
    ASSERT_TRUE(BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json"));
    auto frame = BuildSettings::GetInt("frameScrambleByte");
    auto script = BuildSettings::GetInt("scriptScrambleByte");
    // Both lookups may come back empty, so this has to stop the test before they are dereferenced.
    ASSERT_TRUE(frame && script);
    EXPECT_EQ(CryptologyHelper::FrameScrambleByte(), *frame);
    EXPECT_EQ(CryptologyHelper::ScriptScrambleByte(), *script);
    EXPECT_FALSE(BuildSettings::Has("_about")) << "notes are not settings";
}

TEST_F(PackageTest, OnePackageSentTwiceGivesTwoIdenticalFrames) {
    Package p(PackCommand::SC_Heart);
    p.Write(std::int32_t{7});
    // Making a frame must not change the package. If the header were put into its own buffer, the
    // second frame would carry two headers and the count below would be more than 8.
    EXPECT_EQ(p.GetBuffer(), p.GetBuffer());
    EXPECT_EQ(p.m_Buffer.GetDataCount(), 8);
}

TEST_F(PackageTest, RewindsAndRetaggingKeepMid) {
    Package wire(PackCommand::SC_GetRankAward);
    wire.Write(std::int32_t{42});
    Package r = Received(wire);
    r.ReadInt();
    r.Reset();
    EXPECT_EQ(r.ReadInt(), 42);
    // Changing msgid gives the package a new id for handlers, and Id follows it, while mid keeps
    // the 170 that came over the wire.
    r.msgid = PackCommand::CC_PushRankAward;
    EXPECT_EQ(r.mid, 170);
    EXPECT_EQ(r.Id(), 1015);

    Package local(PackCommand::CC_RefreshUserTicketAndItemWithoutRall);
    local.Write(std::int32_t{3});
    // A package built from an id starts at 0, on the id itself. Without the rewind below, ReadInt
    // would return 1011 instead of the field.
    EXPECT_EQ(local.m_iPosition, 0);
    local.ResetLocalMessage();
    EXPECT_EQ(local.ReadInt(), 3);
}

TEST_F(PackageTest, FrameConstructorChecksItsLength) {
    Bytes frame = {1, 2, 3};
    // The length may not exceed the bytes given, nor be negative.
    EXPECT_THROW(Package(frame, 4), PackageError);
    EXPECT_THROW(Package(frame, -1), PackageError);
    // Too short for a header and an id, yet accepted: the id and the fields then read as zero.
    Package tiny(frame, 3);
    EXPECT_EQ(tiny.mid, 0);
    EXPECT_EQ(tiny.ReadInt(), 0);

    // A frame over the initial storage grows it to fit.
    Package big(PackCommand::CS_TestEdit);
    big.m_Buffer.WriteBuffer(Bytes(5000, 3));
    auto bytes = big.GetBuffer();
    Package r(bytes, static_cast<int>(bytes.size()));
    // 4 bytes of header, 4 of id and 5,000 of fields. The storage is just as long, so the read
    // after the one at 5007 raises.
    EXPECT_EQ(r.m_Buffer.GetDataCount(), 5008);
    r.m_iPosition = 5007;
    EXPECT_EQ(r.ReadByte(), 3);
    EXPECT_THROW(r.ReadByte(), PackageError);
}

// The expected values are those of a little-endian host, where going to network order reverses the
// bytes: the short 0x0001 becomes 0x0100 = 256.
TEST(NetFunctionTest, ReversesBytesOnThisHost) {
    EXPECT_EQ(NetFunction::hton(std::int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(NetFunction::ntoh(std::uint16_t{0x1234}), 0x3412);
    EXPECT_EQ(NetFunction::hton(std::int16_t{1}), 256);
    EXPECT_EQ(NetFunction::ntoh(NetFunction::hton(std::int64_t{-5})), -5);
    EXPECT_EQ(NetFunction::hton(std::uint64_t{1}), 0x0100000000000000ull);
    EXPECT_EQ(NetFunction::ntoh(std::uint32_t{0xFF000000u}), 0xFFu);
}

TEST_F(PackageTest, StorageCopyIsTheBytesInUseThenZerosToTheCapacity) {
    AutoBuffer b(6);
    b.Write(std::uint16_t{0x0102});
    // Storage covers the capacity, Data only the two bytes in use.
    EXPECT_EQ(b.Storage(), (Bytes{1, 2, 0, 0, 0, 0}));
}

// A received frame of each size: the bytes in use read back, zeros up to the storage's size (1,024 bytes
// or the frame's length when larger), a raise and no move past it; copies and moves keep all of it.
TEST_F(PackageTest, ReceivedFramesReadZerosUpToTheirStorageAndRaisePastIt) {
    struct Case {
        const char* name;
        int frameLength;
        int storage;
    };
    // The lengths lie below, on and above 1,024, so both a storage with zeros behind the frame and
    // one filled to its last byte are covered.
    const Case cases[] = {
        {"short message", 12, 1024},
        {"just past the inline bytes", 250, 1024},
        {"exactly 1,024 bytes", 1024, 1024},
        {"longer than 1,024", 1500, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes frame(static_cast<std::size_t>(c.frameLength));
        // The pattern 1, 8, 15 and so on repeats only after 256 bytes, so a byte out of place
        // shows up. The header it makes has no meaning; the expected count is the length passed
        // in.
        for (int i = 0; i < c.frameLength; ++i) frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 1);
        const Package received(frame, c.frameLength);
        Package copy = received;
        Package moved = std::move(copy);
        // As a connection makes it: the frame's bytes in the package's own pooled block while they fit.
        PackagePtr pooled = MakeReceivedPackage(frame, c.frameLength);
        // The pooled package is a temporary that ends with this statement and gives its block
        // back. The moved one must therefore not refer to bytes in that block.
        Package movedFromPool = std::move(*MakeReceivedPackage(frame, c.frameLength));
        for (Package* p : {const_cast<Package*>(&received), &moved, pooled.get(), &movedFromPool}) {
            ASSERT_EQ(p->m_Buffer.Capacity(), c.storage);
            ASSERT_EQ(p->m_Buffer.GetDataCount(), c.frameLength);
            p->m_iPosition = c.frameLength - 4;
            // Puts the last four bytes together with the highest first, as ReadUInt has to.
            const std::uint32_t last = (std::uint32_t(frame[c.frameLength - 4]) << 24) |
                                       (std::uint32_t(frame[c.frameLength - 3]) << 16) |
                                       (std::uint32_t(frame[c.frameLength - 2]) << 8) | frame[c.frameLength - 1];
            EXPECT_EQ(p->ReadUInt(), last);
            EXPECT_EQ(p->Remaining(), 0);
            // Straddling the end of the bytes in use: the held part, then zeros.
            if (c.storage > c.frameLength) {
                p->m_iPosition = c.frameLength - 1;
                EXPECT_EQ(p->ReadShort(), static_cast<std::int16_t>(frame[c.frameLength - 1] << 8));
                p->m_iPosition = c.storage - 8;
                EXPECT_EQ(p->ReadLong(), 0);
            }
            // The storage's last byte is still readable: zero where the frame is shorter, the
            // frame's own last byte where it fills the storage.
            p->m_iPosition = c.storage - 1;
            EXPECT_EQ(p->ReadByte(), c.storage > c.frameLength ? 0 : frame[c.frameLength - 1]);
            EXPECT_THROW(p->ReadByte(), PackageError);
            EXPECT_EQ(p->m_iPosition, c.storage);
            p->m_iPosition = c.storage - 3;
            EXPECT_THROW(p->ReadInt(), PackageError);
            // Three bytes are left, so a string's count fits in both cases. In the frame of 1,024
            // bytes it comes from the pattern, 0xEC 0xF3 or 60,659, with a single byte behind it.
            if (c.storage > c.frameLength) {
                EXPECT_EQ(p->ReadString(), "");  // the count reads as 0
                EXPECT_EQ(p->m_iPosition, c.storage - 1);
            } else {
                EXPECT_THROW(p->ReadString(), PackageError);  // the count fits, its bytes do not
                EXPECT_EQ(p->m_iPosition, c.storage - 3);
            }
        }
        EXPECT_EQ(moved.GetBuffer(), received.GetBuffer());
        EXPECT_EQ(pooled->GetBuffer(), received.GetBuffer());
        EXPECT_EQ(movedFromPool.GetBuffer(), received.GetBuffer());
    }
}

TEST_F(PackageTest, AFrameWrittenIntoAReusedBufferIsTheFrameOfGetBuffer) {
    Bytes reused;
    Package big(PackCommand::SC_Heart);
    big.Write(std::string(600, 'b'));
    big.FrameInto(reused);
    // The frame has 4 + 4 + 2 + 600 = 610 bytes, and the next one, written into the same buffer,
    // only 12.
    EXPECT_EQ(reused, big.GetBuffer());
    Package small(PackCommand::SC_Heart);
    small.Write(std::int32_t{5});
    small.FrameInto(reused);  // shorter than what the buffer held
    // FrameInto has to cut the buffer to the new length; otherwise old bytes of the long text
    // would follow the short frame.
    EXPECT_EQ(reused, small.GetBuffer());
    EXPECT_EQ(reused.size(), 4u + 8u);
}

// Dotted package versions: what parses, and the order of two versions.
#include "content/PackageVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using bingo::PackageVersion;

// Checks version texts against a table of ordered pairs and a list of texts that must be refused.
// Each pair goes through both Compare, on parsed values, and IsGreater, on the raw texts, so the
// two must agree.
TEST(PackageVersionTest, ComparesPartByPartWithMissingPartsLowest) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // sign of Compare(a, b)
    };
    const Case cases[] = {
        {"1.2.0", "1.2", 1},       // a missing part is lower than 0
        {"1.2", "1.2.0", -1},
        {"1.3.0", "1.2.9", 1},
        {"1.2.9", "1.3.0", -1},
        {"1.10", "1.9", 1},        // numbers, not text
        {"2.0.0.1", "2.0.0", 1},
        {"2.0.0.0", "2.0.0.0", 0},
        {" 1.2 ", "1.2", 0},       // blanks around the text
        {"0.0.0", "0.0", 1},
        {"1.02", "1.2", 0},
    };
    for (const auto& c : cases) {
        const int r = PackageVersion::Compare(PackageVersion::ParseOrThrow(c.a), PackageVersion::ParseOrThrow(c.b));
        // Compare is held to the sign of its result alone, so any value is reduced to -1, 0 or 1:
        // 7 gives 1 - 0 = 1.
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(PackageVersion::IsGreater(c.a, c.b), c.expected > 0) << c.a << " vs " << c.b;
    }
}

TEST(PackageVersionTest, RefusesAnythingButTwoToFourNumbers) {
    // Blanks are allowed around the text but not inside it, and a number too large for an int is
    // refused rather than wrapped.
    for (const char* bad : {"", "1", "1.2.3.4.5", "a.b", "1..2", "1.2.", ".1.2", "1.-2", "-1.2", "+1.2", "1.2a",
                            "1,2", "99999999999.1", "1. 2", "0x1.2"}) {
        EXPECT_FALSE(PackageVersion::Parse(bad).has_value()) << '"' << bad << '"';
        EXPECT_THROW(PackageVersion::ParseOrThrow(bad), std::invalid_argument) << '"' << bad << '"';
    }
    const auto v = PackageVersion::Parse("3.4.5.6");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->parts(), 4);
    // Parts are counted from 0, so part(3) is the fourth number.
    EXPECT_EQ(v->part(3), 6);
    EXPECT_EQ(PackageVersion::Parse("2147483647.0")->part(0), 2147483647);
}

}  // namespace

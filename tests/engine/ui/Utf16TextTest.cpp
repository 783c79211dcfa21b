// UTF-16 unit counts and cuts of UTF-8 text: pairs count two and are never split.
#include "engine/ui/Utf16Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16TextTest, LengthsAndCuts) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
    const std::string e_acute = "\xC3\xA9";        // U+00E9, one unit
    struct Case {
        std::string text;
        std::size_t units;
        std::size_t length;
        std::string cut;
    };
    const Case cases[] = {
        {std::string(300, 'a'), 256, 300, std::string(256, 'a')},
        {"short", 256, 5, "short"},
        {std::string(255, 'a') + emoji + "b", 256, 258, std::string(255, 'a')},  // pair across the limit
        {std::string(254, 'a') + emoji + "b", 256, 257, std::string(254, 'a') + emoji},
        {e_acute + e_acute + e_acute, 2, 3, e_acute + e_acute},
        {"ab\xFF" "c", 3, 4, "ab\xFF"},  // an invalid byte counts one and is kept
        {"", 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Utf16Length(c.text), c.length) << c.text.size();
        EXPECT_EQ(engine::Utf16Cut(c.text, c.units), c.cut) << c.text.size();
    }
}

}  // namespace

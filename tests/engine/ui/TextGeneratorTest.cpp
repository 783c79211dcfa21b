// Text metrics: stable advances for ASCII, Chinese and emoji, wrapping, line counts, rich text, best fit,
// and bad UTF-8.
#include "engine/core/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::HorizontalWrapMode;
using engine::TextGenerationSettings;
using engine::TextGenerator;

// Measures strings with TextGenerator and compares widths, heights and line counts with sums
// worked out by hand. Settings builds the input for each case: a font size plus a box, where width
// 0 puts no limit on a line ("a b" stays on one line) and the default height of 1000 leaves room
// for every line in the tables. Populate fills a generator that is then queried, while the static
// GetPreferred calls must agree with it for the same settings. The last test repeats the sums
// through a Text component, whose box comes from its RectTransform.
TextGenerationSettings Settings(int size, float width = 0, float height = 1000) {
    TextGenerationSettings s;
    s.fontSize = size;
    s.generationExtents = {width, height};
    return s;
}

TEST(TextGeneratorTest, WidthsAreStableForAsciiChineseAndEmoji) {
    struct Case {
        const char* text;
        float width;  // at size 20
    };
    const Case cases[] = {
        {"Hello", 20 * (0.55f + 0.55f + 0.3f + 0.3f + 0.55f)},
        {"MW", 20 * 1.6f},
        {"a b", 20 * (0.55f + 0.25f + 0.55f)},
        {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", 80},                     // four ideographs
        {"\xEF\xBC\x81", 20},                                                          // full-width "!"
        {"\xF0\x9F\x98\x80\xF0\x9F\x91\x8D", 48},                                      // two emoji
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 24},  // one joined family
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 24},                                      // thumbs up, skin tone
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 24},                                      // a flag: two indicators
        {"e\xCC\x81", 11},                                                             // e + combining accent
        {"\xC3\xA9t\xC3\xA9", 20 * (0.6f + 0.55f + 0.6f)},                              // Latin-1 letters
        {"\xFF\xFE", 24},                                                              // bad bytes: replacements
        {"\xE4\xBD", 24},                                                              // cut sequence
        {"", 0},
    };
    // Each string is measured by a filled generator and by the static call, so the two paths
    // cannot drift apart. The line count follows from the first byte: it is the terminator only
    // when the text is empty, and empty text has no line at all.
    for (const Case& c : cases) {
        TextGenerator g;
        g.Populate(c.text, Settings(20));
        EXPECT_NEAR(g.width(), c.width, 1e-3) << c.text;
        EXPECT_NEAR(TextGenerator::GetPreferredWidth(c.text, Settings(20)), c.width, 1e-3) << c.text;
        EXPECT_EQ(g.lineCount(), c.text[0] ? 1 : 0) << c.text;
    }
}

TEST(TextGeneratorTest, WrapsAtSpacesAndBetweenIdeographs) {
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    // At size 20: "aaa" is 33 wide, a space 5, an ideograph 20.
    const Case cases[] = {
        {"aaa bbb ccc", 75, 2},
        {"aaa bbb ccc", 200, 1},
        {"aaa bbb ccc", 33, 3},
        {"aaa\nbbb", 200, 2},
        {"aaa\n", 200, 2},
        {"\n\n", 200, 3},
        {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD", 50, 3},  // 6 ideographs, 2 a line
        {"aaaaaaaaaa", 50, 3},  // a word wider than the box is cut between letters: 11 + 11 + 11... 4 letters a line
        {"ab \xE4\xBD\xA0\xE5\xA5\xBD", 40, 2},
    };
    // Height is expected as the line count times 23, which is size 20 times the default line
    // height of 1.15. The ten letters in a box of 50 show the hard cut: four letters take 44, a
    // fifth would make 55, so the lines hold 4, 4 and 2.
    for (const Case& c : cases) {
        TextGenerator g;
        auto s = Settings(20, c.width);
        g.Populate(c.text, s);
        EXPECT_EQ(g.lineCount(), c.lines) << c.text << " in " << c.width;
        for (const auto& line : g.lines()) EXPECT_LE(line.width, c.width + 1e-3f) << c.text;
        EXPECT_NEAR(TextGenerator::GetPreferredHeight(c.text, s), c.lines * 23.0f, 1e-3) << c.text;
    }
    // Trailing spaces hang at a break: the first line is "aaa bbb" without the space.
    TextGenerator g;
    g.Populate("aaa bbb ccc", Settings(20, 75));
    // Two words and the space between them take 33 + 5 + 33 = 71. Counting the trailing space
    // would give 76, more than the box of 75, so a break that kept it in the width would fail
    // here.
    EXPECT_NEAR(g.lines()[0].width, 71, 1e-3);
    EXPECT_EQ(std::string("aaa bbb ccc").substr(g.lines()[1].startByte, g.lines()[1].byteLength), "ccc");
}

TEST(TextGeneratorTest, RichTextTagsTakeNoRoomAndSizeTagsScale) {
    TextGenerator g;
    g.Populate("<b>Hi</b> <color=#ff0000>there</color>", Settings(20));
    TextGenerator plain;
    plain.Populate("Hi there", Settings(20));
    EXPECT_FLOAT_EQ(g.width(), plain.width());
    // The tag replaces the base size for both directions: H and i advance 0.55 + 0.3 = 0.85 of 40,
    // and the line grows to 46 instead of 23.
    g.Populate("<size=40>Hi</size>", Settings(20));
    EXPECT_NEAR(g.width(), 40 * 0.85f, 1e-3);
    EXPECT_NEAR(g.height(), 40 * 1.15f, 1e-3);
    auto literal = Settings(20);
    literal.richText = false;
    g.Populate("<b>", literal);
    EXPECT_NEAR(g.width(), 20 * (0.55f + 0.55f + 0.55f), 1e-3);
    g.Populate("<size=abc>x", Settings(20));  // not a tag: measured as text
    // An x alone is 11 wide, so passing 22 is possible only if the characters of the malformed tag
    // were measured too.
    EXPECT_GT(g.width(), 20 * 0.55f * 2);
}

TEST(TextGeneratorTest, TruncationCountsVisibleLinesAndBestFitShrinks) {
    TextGenerator g;
    auto s = Settings(20, 40, 50);  // two lines of 23 fit
    g.Populate("a\nb\nc\nd", s);
    EXPECT_EQ(g.lineCount(), 4);
    EXPECT_EQ(g.lineCountVisible(), 2);
    // Best fit looks for the largest size between the two limits whose lines all fit the height of
    // 50. Size 10 needs 46, while size 11 would need 4 x 12.65 = 50.6. Width plays no part, as a
    // single letter is only 16.5 wide even at 30.
    s.resizeTextForBestFit = true;
    s.resizeTextMinSize = 5;
    s.resizeTextMaxSize = 30;
    g.Populate("a\nb\nc\nd", s);
    EXPECT_EQ(g.fontSizeUsedForBestFit(), 10);  // 4 lines x 11.5 = 46 <= 50
    EXPECT_EQ(g.lineCountVisible(), 4);
}

TEST(TextGeneratorTest, FontTablesOverrideTheCharacterClasses) {
    engine::Font font("Numbers");
    // Only the digit gets its own advance, so "11a" mixes both sources: 0.4 x 10 for each 1 from
    // the table, then 0.55 x 10 for the letter, which the table lacks and which falls back to its
    // class.
    font.advances['1'] = 0.4f;
    font.lineHeight = 1.5f;
    auto s = Settings(10);
    s.font = &font;
    TextGenerator g;
    g.Populate("11a", s);
    EXPECT_NEAR(g.width(), 4 + 4 + 5.5f, 1e-3);
    EXPECT_NEAR(g.height(), 15, 1e-3);
}

class TextElementTest : public testsupport::EngineFixture {};

// The preferred width ignores wrapping (33 + 5 + 33 + 5 + 33 = 109), but the preferred height uses
// the rectangle's width of 75 and so covers two lines. Both lines are counted although the height
// of 30 holds only one. Changing the overflow mode is a plain field write, so a later lineCount
// has to notice it without being told, and the native size then becomes one line of 109 by 23.
TEST_F(TextElementTest, PreferredSizeAndLineCountUseTheRectangle) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Label");
    auto* rt = static_cast<engine::RectTransform*>(go->transform());
    rt->SetSizeDelta({75, 30});
    auto* text = go->AddComponent<engine::Text>();
    text->SetFontSize(20);
    text->SetText("aaa bbb ccc");
    EXPECT_NEAR(text->preferredWidth(), 109, 1e-3);
    EXPECT_NEAR(text->preferredHeight(), 46, 1e-3);
    EXPECT_EQ(text->lineCount(), 2);
    text->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(text->lineCount(), 1);
    text->SetNativeSize();
    EXPECT_NEAR(rt->rect().width, 109, 1e-3);
    EXPECT_NEAR(rt->rect().height, 23, 1e-3);
}

}  // namespace

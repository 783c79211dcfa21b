// The emoji and link tag parsers: both index rules on one table of texts, parse failures and unknown type
// letters, and hostile lines (random bytes, unclosed and nested tags, huge numbers, 100,000 characters).
#include "ui/ITagParser.h"

#include "engine/core/Random.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bingo::NewVersionTagParser;
using bingo::OldVersionTagParser;

// Feeds tagged lines to the old and the new parser and compares the display text and the emoji and
// link records they produce. The two agree on the display text but count positions differently:
// the old rule counts each code point of the display text, the new one counts an emoji as one
// glyph and rich-text markup and line breaks as none. A tag that fails to parse empties both
// lists, so the tests check the records together with the text.
class TagParserTest : public testsupport::EngineFixture {};

// One input with its expected display text and, for each rule, the indexes of its emoji and links
// in the order of the tags.
struct IndexCase {
    const char* text;
    const char* display;  // the same for both rules when every tag is plain
    std::vector<int> oldEmoji, newEmoji, oldHref, newHref;
};

TEST_F(TagParserTest, IndexesUnderBothRules) {
    // "<#E&32&smile>" is 13 characters, its placeholder 16.
    const std::string input = "abcdef<#E&32&smile>xy<#H&link>";
    const int linkStart = static_cast<int>(input.find("<#H"));
    // In the first line the old rule puts the link at 6 + 16 + 2 = 24 and the new one at 6 + 1 + 2
    // = 9. In the colour line the old rule counts 15 + 1 + 8 + 1 = 25 before the emoji, the new
    // one just the letter a. The Japanese line shows that characters are counted, not bytes: 2 +
    // 16 + 1 = 19 against 2 + 1 + 1 = 4.
    const IndexCase cases[] = {
        {"abcdef<#E&32&smile>xy<#H&link>", "abcdef<quad size=32 />xylink", {6}, {6}, {linkStart + 3}, {linkStart - 12}},
        {"<b>ab</b><#H&go>", "<b>ab</b>go", {}, {}, {9}, {2}},
        {"<color=#ff0000>a</color>\n<#E&8&x>", "<color=#ff0000>a</color>\n<quad size=8 />", {25}, {1}, {}, {}},
        {"日本<#E&20&s>語<#H&ß&7>", "日本<quad size=20 />語ß", {2}, {2}, {19}, {4}},
        {"\xff<#E&9&s>", "\xff<quad size=9 />", {1}, {1}, {}, {}},  // an invalid byte counts as one
    };
    for (const IndexCase& c : cases) {
        OldVersionTagParser oldP;
        NewVersionTagParser newP;
        oldP.SetInputText(c.text);
        newP.SetInputText(c.text);
        EXPECT_EQ(oldP.ActuallyText(), c.display) << c.text;
        EXPECT_EQ(newP.ActuallyText(), c.display) << c.text;
        std::vector<int> oe, ne, oh, nh;
        for (auto& e : oldP.EmojiInfos()) oe.push_back(e.Index);
        for (auto& e : newP.EmojiInfos()) ne.push_back(e.Index);
        for (auto& h : oldP.HrefInfos()) oh.push_back(h.Index);
        for (auto& h : newP.HrefInfos()) nh.push_back(h.Index);
        EXPECT_EQ(oe, c.oldEmoji) << c.text;
        EXPECT_EQ(ne, c.newEmoji) << c.text;
        EXPECT_EQ(oh, c.oldHref) << c.text;
        EXPECT_EQ(nh, c.newHref) << c.text;
    }
}

TEST_F(TagParserTest, RecordsCarryTheTagsArguments) {
    NewVersionTagParser p;
    // An argument after the sprite name is accepted and ignored, and the single size number serves
    // as both width and height.
    p.SetInputText("<#E&32&smile&extra><#H&buy now><#H&shop&-5>");
    ASSERT_EQ(p.EmojiInfos().size(), 1u);
    EXPECT_EQ(p.EmojiInfos()[0].EmojiName, "smile");
    EXPECT_EQ(p.EmojiInfos()[0].Size, (engine::Vector2{32, 32}));
    EXPECT_EQ(p.EmojiInfos()[0].SkipCount, 0);
    ASSERT_EQ(p.HrefInfos().size(), 2u);
    EXPECT_EQ(p.HrefInfos()[0].hrefString, "buy now");
    EXPECT_EQ(p.HrefInfos()[0].EventId, 999);  // no event id
    EXPECT_EQ(p.HrefInfos()[0].StrCount, 7);
    // The emoji tag is 19 characters of input but counts as one glyph, a difference of 18.
    EXPECT_EQ(p.HrefInfos()[0].SkipCount, 18);
    EXPECT_EQ(p.HrefInfos()[1].EventId, -5);
    EXPECT_EQ(p._parseTextBuilder, "<#E&32&smile&extra><#H&buy now><#H&shop&-5>");
    EXPECT_TRUE(p.HrefInfos()[0].ClickRects.empty());
}

TEST_F(TagParserTest, ABadTagEmptiesTheListsAndKeepsTheTextParsedSoFar) {
    struct Case {
        const char* text;
        const char* display;
        const char* logged;
    };
    // Sizes from 1 to 256 are accepted. In the first case the link is already replaced by its text
    // when the second tag fails; its record is dropped all the same, and the valid emoji tag at
    // the end stays as raw text.
    const Case cases[] = {
        {"<#H&a>x<#E&big&s>y<#E&3&t>", "ax<#E&big&s>y<#E&3&t>", "<#E&big&s>解析标签失败，请检查格式"},
        {"<#E&0&s>", "<#E&0&s>", "<#E&0&s>解析标签失败"},            // size below 1
        {"<#E&257&s>", "<#E&257&s>", "<#E&257&s>解析标签失败"},      // size above 256
        {"<#E&12>", "<#E&12>", "<#E&12>解析标签失败"},               // no sprite name
        {"<#E&12&>", "<#E&12&>", "<#E&12&>解析标签失败"},            // empty sprite name
        {"<#H&a&2147483648>", "<#H&a&2147483648>", "<#H&a&2147483648>解析标签失败"},  // past 32 bits
        {"<#H&a&1x>", "<#H&a&1x>", "<#H&a&1x>解析标签失败"},
    };
    for (const Case& c : cases) {
        for (int rule = 0; rule < 2; ++rule) {
            testsupport::LogCapture log(true);
            OldVersionTagParser oldP;
            NewVersionTagParser newP;
            // The cast gives both branches the base type, so the reference binds to the chosen
            // parser itself.
            bingo::ITagParser& p = rule ? static_cast<bingo::ITagParser&>(newP) : oldP;
            p.SetInputText(c.text);
            EXPECT_TRUE(p.EmojiInfos().empty()) << c.text;
            EXPECT_TRUE(p.HrefInfos().empty()) << c.text;
            EXPECT_EQ(p.ActuallyText(), c.display) << c.text << " rule " << rule;
            EXPECT_TRUE(log.Contains(c.logged, engine::LogType::Error)) << c.text;
        }
    }
}

TEST_F(TagParserTest, UnknownLettersStayAndMarkupInsideATagIsPlainText) {
    testsupport::LogCapture log(true);
    NewVersionTagParser p;
    // Without the line break and the bold markup, the two split tags would read as well-formed
    // emoji tags of sizes 16 and 8.
    p.SetInputText("<#Q&x>a<#E&1\n6&s><#E&<b>8</b>&s><#H&k>");
    EXPECT_TRUE(log.Contains("无法解析的type:Q", engine::LogType::Error));
    EXPECT_TRUE(p.EmojiInfos().empty());  // the two split emoji tags are not tags of the input
    ASSERT_EQ(p.HrefInfos().size(), 1u);
    // Everything before the link stays as glyphs: 6 + 1 + 9 + 8 (the split tags without their markup).
    EXPECT_EQ(p.HrefInfos()[0].Index, 24);
    EXPECT_EQ(p.ActuallyText(), "<#Q&x>a<#E&1\n6&s><#E&<b>8</b>&s>k");

    OldVersionTagParser o;
    o.SetInputText("<#a&x><#Q&y>");
    EXPECT_EQ(o.ActuallyText(), "<#a&x><#Q&y>");  // lower case is no tag at all
    EXPECT_TRUE(log.Contains("无法解析的type:Q"));
}

TEST_F(TagParserTest, HostileLinesParseWithEveryIndexInsideTheDisplayText) {
    // A fixed seed repeats the same lines on every run, so a failing text can be reproduced.
    engine::Random::Seed(20);
    // Among the pieces are a byte that is invalid in UTF-8, the first two bytes of a three-byte
    // character, and a number too large for 32 bits.
    const std::vector<std::string> pieces = {"<#E&", "<#H&", "&", ">", "<", "#", "E", "H", "32", "smile", "<b>",
                                             "</b>", "<color=red>", "</color>", "\n", "\r", "\t", "\xff", "\xe6\x97",
                                             "日", "99999999999", "-", " ", "<i>", "<#E&16&a>", "<#H&x&1>"};
    testsupport::LogCapture log(true);
    for (int line = 0; line < 10000; ++line) {
        std::string text;
        const int n = engine::Random::Range(0, 40);
        // The upper bound of Range has to be exclusive here, or the index could run one past the
        // last piece.
        for (int i = 0; i < n; ++i) text += pieces[engine::Random::Range(0, static_cast<int>(pieces.size()))];
        OldVersionTagParser o;
        NewVersionTagParser p;
        o.SetInputText(text);
        p.SetInputText(text);
        for (bingo::ITagParser* parser : {static_cast<bingo::ITagParser*>(&o), static_cast<bingo::ITagParser*>(&p)}) {
            const int glyphs = bingo::tagparse::CodePointCount(parser->ActuallyText());
            for (const auto& e : parser->EmojiInfos()) {
                ASSERT_GE(e.Index, 0) << text;
                ASSERT_LT(e.Index, glyphs) << text;
            }
            for (const auto& h : parser->HrefInfos()) {
                ASSERT_GE(h.Index, 0) << text;
                // A link may end exactly at the end of the text, hence less or equal, while an
                // emoji needs a glyph at its own index.
                ASSERT_LE(h.Index + h.StrCount, glyphs) << text;
            }
        }
    }
    // One long line of tags and noise: parsed in one pass.
    std::string big;
    while (big.size() < 100000) big += "ab<#E&16&s>c<#H&l&3><#E<b>x</b>\n";
    NewVersionTagParser p;
    p.SetInputText(big);
    EXPECT_GT(p.EmojiInfos().size(), 3000u);
}

}  // namespace

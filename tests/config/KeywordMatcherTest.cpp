// The keyword automaton and the exact and tolerant matchers.
#include "config/KeywordMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bingo::ExactKeywordSearch;
using bingo::TolerantKeywordSearch;

// Runs two keyword matchers side by side: SetKeywords loads the words, then Replace masks what it
// finds, one mask character for each character of text. Both cover the union of overlapping finds
// instead of choosing one of them, and the tolerant one also sees through letter case, full-width
// forms and separators. A table gives the expected text for both, and a plain substring search on
// random text serves as an independent check on which the two must agree.
struct ReplaceCase {
    std::vector<std::string> words;
    std::string text;
    std::string exact;
    std::string tolerant;
};

TEST(KeywordMatcher, ReplacesEveryFoundKeywordOneStarACharacter) {
    // In "abcxbcd" the keyword abcd never completes, yet bc is found at 1 and 4, giving "a**x**d";
    // a matcher that dropped the shorter word while following the longer one would miss the first.
    // Separators inside a found word are masked too, so "b.a-d" takes five stars, but those around
    // it stay, and a space is not skipped.
    const ReplaceCase cases[] = {
        {{"bad", "worse"}, "this is bad!", "this is ***!", "this is ***!"},
        {{"bad", "worse"}, "worse and worse", "***** and *****", "***** and *****"},
        {{"bad"}, "badbad", "******", "******"},
        {{"bad"}, "", "", ""},
        {{}, "bad", "bad", "bad"},
        {{""}, "bad", "bad", "bad"},
        // Nested and overlapping keywords: the union of their spans.
        {{"abc", "b"}, "xabcx", "x***x", "x***x"},
        {{"abcd", "bc"}, "abcabcd", "a******", "a******"},
        {{"abcd", "bc"}, "abcxbcd", "a**x**d", "a**x**d"},
        {{"ab", "bc"}, "abc", "***", "***"},
        {{"he", "she", "his", "hers"}, "ushers", "u*****", "u*****"},
        // One star a character, not a byte.
        {{"坏蛋"}, "你是坏蛋吗", "你是**吗", "你是**吗"},
        {{"ü"}, "über", "*ber", "*ber"},
        // Letter case, full-width forms and separators inside a word: the tolerant matcher only.
        {{"bad"}, "BaD", "BaD", "***"},
        {{"bad"}, "ｂａｄ", "ｂａｄ", "***"},
        {{"bad"}, "b.a-d", "b.a-d", "*****"},
        {{"BAD"}, "so bad.", "so bad.", "so ***."},
        {{"bad"}, "b a d", "b a d", "b a d"},
        {{"bad"}, ".bad.", ".***.", ".***."},
        {{"éclair"}, "ÉCLAIR", "ÉCLAIR", "******"},
    };
    for (const auto& c : cases) {
        ExactKeywordSearch exact;
        exact.SetKeywords(c.words);
        TolerantKeywordSearch tolerant;
        tolerant.SetKeywords(c.words);
        EXPECT_EQ(exact.Replace(c.text, '*'), c.exact) << c.text;
        EXPECT_EQ(tolerant.Replace(c.text, '*'), c.tolerant) << c.text;
    }
}

TEST(KeywordMatcher, InvalidTextIsRefusedByTheTolerantMatcherAndFilteredByTheExactOne) {
    // The literal is split because a hex escape takes as many hex digits as follow, and b, a and d
    // are hex digits.
    const std::string text = "bad\xff" "bad\xc3";
    TolerantKeywordSearch tolerant;
    tolerant.SetKeywords({"bad"});
    EXPECT_THROW(tolerant.Replace(text, '*'), std::invalid_argument);
    ExactKeywordSearch exact;
    exact.SetKeywords({"bad"});
    EXPECT_EQ(exact.Replace(text, '*'), "***\xff***\xc3");
    // Overlong and surrogate encodings are bad bytes too, each kept as it is.
    EXPECT_EQ(exact.Replace("\xc0\xaf" "bad" "\xed\xa0\x80", '*'), "\xc0\xaf***\xed\xa0\x80");
}

TEST(KeywordMatcher, AgreesWithANaiveSearchOnRandomText) {
    std::mt19937 rng(7);
    const std::string alphabet = "abc";
    auto randomText = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s.push_back(alphabet[rng() % alphabet.size()]);
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> words;
        // Words of 1 to 4 letters from an alphabet of three make nested, overlapping and repeated
        // keywords frequent.
        for (int i = 0; i < 4; ++i) words.push_back(randomText(1 + rng() % 4));
        const std::string text = randomText(rng() % 40);
        std::string expected = text;
        for (const auto& w : words) {
            // The search runs on the untouched text and moves on by one, so overlaps count: "aa"
            // in "aaa" is found at 0 and 1 and masks all three letters.
            for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
                for (std::size_t k = 0; k < w.size(); ++k) expected[at + k] = '*';
            }
        }
        ExactKeywordSearch exact;
        exact.SetKeywords(words);
        EXPECT_EQ(exact.Replace(text, '*'), expected) << text;
        TolerantKeywordSearch tolerant;
        tolerant.SetKeywords(words);
        EXPECT_EQ(tolerant.Replace(text, '*'), expected) << text;
    }
}

TEST(KeywordMatcher, SettingKeywordsReplacesTheOldSet) {
    ExactKeywordSearch exact;
    exact.SetKeywords({"bad"});
    exact.SetKeywords({"good"});
    EXPECT_EQ(exact.keywordCount(), 1u);
    EXPECT_EQ(exact.Replace("bad good", '#'), "bad ####");
}

}  // namespace

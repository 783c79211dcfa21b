// The english word filter and the language's filter hook.
#include "support/config/ConfigFixture.h"

#include "config/GameSetting.h"
#include "config/csvsensitive_word_english.h"

namespace configtest {
namespace {

using bingo::csvsensitive_word_english;

// Fixture for the filter reader, which keeps its word list and its "already read" flag in statics.
// Tests write a one-column table, then filter text either directly, through the language hook or
// through the registry.
class SensitiveWords : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // The hook and the registry lookups find the filter by name, so the reader has to be
        // registered before a test uses them.
        csvsensitive_word_english::RegisterReader();
    }
    void TearDown() override {
        ConfigTest::TearDown();
    }
    // Makes a language row current; the hook chooses the filter by its Name.
    void UseLanguage(const std::string& name) {
        auto row = std::make_shared<bingo::LanguageModel>();
        row->Id = 1;
        row->Name = name;
        bingo::GameSetting::languageModel = row;
    }
    // Writes the header and one word per row. An empty list gives a table with a header and no
    // rows, which one test relies on.
    void WriteWords(std::initializer_list<std::string> words) {
        std::string text = "bolckword_english\r\n";
        for (const auto& w : words) text += w + "\r\n";
        WriteTable(csvsensitive_word_english::kPath, text);
    }
    testsupport::LogCapture log{true};
};

TEST_F(SensitiveWords, ListedWordsAreHiddenAndTheRestIsKept) {
    WriteWords({"bad", "worse"});
    // Matching ignores case, and the mask is as long as the word: "WORSE" becomes five stars.
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("not bad, or WORSE"), "not ***, or *****");
    // No read was requested explicitly; the first filter call loaded the table.
    EXPECT_TRUE(csvsensitive_word_english::isInit);
    EXPECT_EQ(csvsensitive_word_english::stringArr, (std::vector<std::string>{"bad", "worse"}));
}

TEST_F(SensitiveWords, TheHookPicksTheFilterOfTheCurrentLanguage) {
    WriteWords({"bad"});
    // No language yet, and a language without a filter reader: unchanged.
    EXPECT_EQ(bingo::HandleSensitiveWords("bad"), "bad");
    UseLanguage("japanese");
    EXPECT_EQ(bingo::HandleSensitiveWords("bad"), "bad");
    // Filtering for another language must not load the english table.
    EXPECT_FALSE(csvsensitive_word_english::isInit);
    UseLanguage("english");
    EXPECT_EQ(bingo::HandleSensitiveWords("so bad"), "so ***");
}

TEST_F(SensitiveWords, TheTableIsReadOncePerRunEvenWhenMissingOrEmpty) {
    // The table does not exist yet, so the text passes unchanged, but the attempt still counts as
    // this run's read.
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("bad"), "bad");
    EXPECT_TRUE(log.Contains("找不到配置文件"));
    // The table appearing later changes nothing for this run.
    WriteWords({"bad"});
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("bad"), "bad");
    // Even a direct read leaves the list empty once the run's read has been used up.
    csvsensitive_word_english::ReadFromCSV(csvsensitive_word_english::kPath);
    EXPECT_TRUE(csvsensitive_word_english::stringArr.empty());

    // Starting over takes both steps: the reader forgets that it has read, and the table manager
    // drops what it cached for this path.
    csvsensitive_word_english::ResetStatics();
    bingo::CsvMgr::RemoveCached(csvsensitive_word_english::kPath);
    WriteWords({});
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("anything"), "anything");
    WriteWords({"anything"});
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("anything"), "anything");
}

TEST_F(SensitiveWords, TheControlTableCanLoadItThroughTheRegistry) {
    WriteWords({"bad"});
    const auto* load = bingo::CsvReaderRegistry::FindOperation("csvsensitive_word_english", "ReadFromCSV");
    ASSERT_NE(load, nullptr);
    (*load)(csvsensitive_word_english::kPath);
    EXPECT_EQ(csvsensitive_word_english::stringArr.size(), 1u);
    const auto* filter =
        bingo::CsvReaderRegistry::FindFilter("csvsensitive_word_english", "Handle_sensitive_wordString");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ((*filter)("bad"), "***");
    // Resetting through the registry reaches the reader's own statics, so the flag is cleared as
    // well.
    bingo::CsvReaderRegistry::ResetReaderStatics();
    EXPECT_FALSE(csvsensitive_word_english::isInit);
}

TEST_F(SensitiveWords, TextThePrimaryMatcherRefusesGoesThroughTheFallback) {
    WriteWords({"bad"});
    // The byte 0xFF never occurs in valid UTF-8. The fallback must still hide both words and pass
    // that byte through unchanged.
    const std::string text = "bad \xff bad";
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString(text), "*** \xff ***");
    EXPECT_TRUE(log.Contains("invalid UTF-8", engine::LogType::Info));
}

TEST_F(SensitiveWords, ATableWithoutTheWordColumnKeepsNothingAndIsNotReadAgain) {
    WriteTable(csvsensitive_word_english::kPath, Lines({"word", "bad"}));
    EXPECT_EQ(csvsensitive_word_english::Handle_sensitive_wordString("bad"), "bad");
    EXPECT_TRUE(log.Contains("bolckword_english", engine::LogType::Error));
    // A table without the expected column also counts as read, so the error is not repeated for
    // each text filtered.
    EXPECT_TRUE(csvsensitive_word_english::isInit);
}

}  // namespace
}  // namespace configtest

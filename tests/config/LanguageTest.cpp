// Language choice from the stored setting, the device language and the list; texts by id with their
// escapes; fonts from the language's bundle.
#include "support/config/ConfigFixture.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"

#include "config/CsvMgr.h"
#include "config/GameSetting.h"
#include "config/csvMod_Language.h"
#include "config/csvquorvale_language_base.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Font.h"

namespace {

using bingo::csvMod_Language;
using bingo::csvquorvale_language_base;
using bingo::GameSetting;

// Covers the path from settings to displayed text. InitLuanguage takes the stored LanguageSet
// number, or else the device language's number, looks for its row in the list and falls back to
// 10, English. The chosen row's Name then picks the text table, which a lookup reads on first use
// and keeps until Clear. A lookup needs no InitLuanguage call before it, but the list has to be
// written first. The state sits in statics that outlive a call, so a test that plays several
// starts has to reset them in between.
class LanguageTest : public configtest::ConfigTest {
protected:
    // A restart within a test: the language state and stores back to their start.
    static void Reset() {
        // The choice is kept once made, so without these resets the second case of a table would
        // still see the language of the first.
        engine::Prefs::ResetStatics();
        engine::Device::ResetStatics();
        GameSetting::ResetStatics();
        csvMod_Language::ResetStatics();
        csvquorvale_language_base::ResetStatics();
    }
    void WriteList(const std::vector<std::pair<int, std::string>>& rows) {
        // The name fills both Name and DisplayName and is written unquoted, so a name with a comma
        // would shift the columns.
        std::string text = "Id,Name,DisplayName\r\n";
        for (const auto& [id, name] : rows) text += std::to_string(id) + "," + name + "," + name + "\r\n";
        WriteTable("/config/Mod_Language.csv", text);
    }
    void WriteTexts(const std::string& name, const std::string& body) {
        // The file name carries the language's Name as it stands in the list: a row "english"
        // leads to quorvale_language_english.csv.
        WriteTable("/config/quorvale_language_" + name + ".csv", "text_id,text\r\n" + body);
    }
};

TEST_F(LanguageTest, ChoiceFromDeviceStoredSettingAndRows) {
    struct Case {
        const char* name;
        const char* device;
        int stored;  // 0: never stored
        std::vector<std::pair<int, std::string>> rows;
        int chosen;  // -1: none
        // The number left under LanguageSet afterwards; it can be set even where no language was
        // chosen.
        int storedAfter;
    };
    // A stored 99 without a row goes straight to 10, although the Japanese device would have had
    // row 22. In the last case 10 has no row either: nothing is chosen, yet 10 is what stays
    // stored.
    const std::vector<Case> cases = {
        {"first start on a Japanese device", "Japanese", 0, {{10, "english"}, {22, "japanese"}}, 22, 22},
        {"device language without a row", "Thai", 0, {{10, "english"}, {22, "japanese"}}, 10, 10},
        {"unknown device language", "Klingon", 0, {{10, "english"}}, 10, 10},
        {"stored setting wins over the device", "Japanese", 14, {{10, "english"}, {14, "french"}, {22, "japanese"}}, 14, 14},
        {"stored setting without a row", "Japanese", 99, {{10, "english"}, {22, "japanese"}}, 10, 10},
        {"no row for English either", "Thai", 0, {{22, "japanese"}}, -1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bingo::AppState::ResetStatics();
        bingo::CsvMgr::ResetStatics();
        engine::Prefs::DeleteAll();
        engine::Device::SetSystemLanguage(c.device);
        // For 0 the key is left out altogether, which is what sends the choice to the device
        // language.
        if (c.stored != 0) engine::Prefs::SetInt("LanguageSet", c.stored);
        WriteList(c.rows);
        GameSetting::InitLuanguage();
        if (c.chosen < 0) {
            EXPECT_FALSE(GameSetting::languageModel);
            // The flag stays false when nothing was chosen, so a later call may try again.
            EXPECT_FALSE(GameSetting::HasInitLuanguage);
        } else {
            ASSERT_TRUE(GameSetting::languageModel);
            EXPECT_EQ(GameSetting::languageModel->Id, c.chosen);
            EXPECT_TRUE(GameSetting::HasInitLuanguage);
        }
        EXPECT_EQ(engine::Prefs::GetInt("LanguageSet"), c.storedAfter);
    }
}

TEST_F(LanguageTest, WithoutTheListNothingIsChosenAndALaterCallTriesAgain) {
    GameSetting::InitLuanguage();
    EXPECT_FALSE(GameSetting::HasInitLuanguage);
    // Without a list no number is stored either, unlike a list that merely lacks the English row,
    // where 10 is written.
    EXPECT_FALSE(engine::Prefs::HasKey("LanguageSet"));
    WriteList({{10, "english"}});
    GameSetting::InitLuanguage();
    EXPECT_TRUE(GameSetting::HasInitLuanguage);
}

TEST_F(LanguageTest, TheChoiceIsMadeOncePerProcess) {
    WriteList({{10, "english"}, {14, "french"}});
    GameSetting::InitLuanguage();
    // The stored number changes after the choice, and the second call does not look at it: a new
    // setting takes effect only after the statics start afresh.
    engine::Prefs::SetInt("LanguageSet", 14);
    GameSetting::InitLuanguage();
    EXPECT_EQ(GameSetting::languageModel->Name, "english");
}

TEST_F(LanguageTest, TextsBeforeAnyLanguageAreEmptyWithOneLogLine) {
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1, false), "");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(2, true), "");
    // Two lookups but one error line, so the missing language is not reported again at the second.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST_F(LanguageTest, TextEscapes) {
    WriteList({{10, "english"}});
    // The file holds a backslash followed by n, not a line break. The ### stands for a comma,
    // which would otherwise end the cell, and is replaced with either flag; the backslash-n
    // becomes a line break only when the flag is true.
    WriteTexts("english", "1,Hello###world\\nBye\r\n2,plain\r\n3,a###b###c\r\n");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1, true), "Hello,world\nBye");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1, false), "Hello,world\\nBye");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(2, true), "plain");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(3, false), "a,b,c");
}

TEST_F(LanguageTest, OneLatin1ByteInOneTextKeepsEveryOtherText) {
    WriteList({{10, "english"}});
    // The disconnect panel's texts, and one written by a Latin-1 editor ("caf\xE9").
    WriteTexts("english", "70022,Connection lost\r\n70023,Please reconnect\r\n5,Caf\xE9 bonus\r\n70024,Reconnect\r\n");
    // This loader gives no font and logs nothing, so the warnings counted below cannot come from
    // it.
    GameSetting::LoadFont = [](const std::string&) { return std::shared_ptr<engine::Font>(); };
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(70022, true), "Connection lost");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(70023, true), "Please reconnect");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(70024, true), "Reconnect");
    // The byte E9 has no valid continuation after it, so it alone turns into U+FFFD, the bytes EF
    // BF BD, and the rest of the text survives.
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(5, true), "Caf\xEF\xBF\xBD bonus");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains("quorvale_language_english.csv line 4 is not valid UTF-8", engine::LogType::Warning));
    EXPECT_FALSE(log.Contains("53行 CsvMgr脚本", engine::LogType::Error)) << "no read failure";
}

TEST_F(LanguageTest, AnAbsentIdIsEmptyAndLoggedOnlyInEditMode) {
    WriteList({{10, "english"}});
    WriteTexts("english", "1,x\r\n");
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        bingo::AppState::IsEidtModel = edit;
        testsupport::LogCapture log(true);
        EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(404), "");
        // The answer is empty in both rounds; edit mode decides only whether the id is logged.
        EXPECT_EQ(log.Contains("textId :404 "), edit);
    }
}

TEST_F(LanguageTest, AMissingTextTableLogsItsPathAtEveryLookup) {
    WriteList({{10, "english"}});
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "");
    int missing = 0;
    // Finding the prefix at position 0 means the message starts with it; the comparison adds 1 or
    // 0.
    for (const auto& line : log.Lines()) missing += line.message.rfind("76行 配置表不存在:", 0) == 0;
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(log.Contains("quorvale_language_english.csv"));
    WriteTexts("english", "1,now here\r\n");
    // A failed read is not remembered, so the table is found without a call to Clear.
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "now here");
}

TEST_F(LanguageTest, ClearReadsTheChangedFileAgain) {
    WriteList({{10, "english"}});
    WriteTexts("english", "1,old\r\n");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "old");
    WriteTexts("english", "1,new\r\n");
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "old") << "read once and kept";
    csvquorvale_language_base::Clear();
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "new");
}

TEST_F(LanguageTest, ABadTextIdKeepsTheTextsReadBeforeIt) {
    WriteList({{10, "english"}});
    WriteTexts("english", "1,one\r\nx,bad\r\n3,three\r\n");
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "one");
    // Row x stops the read, so id 3 is never reached and looks like an absent id.
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(3), "");
    EXPECT_TRUE(log.Contains("text_id"));
    // The lookup turned the failure into a log line; calling the reader directly lets the
    // exception reach the caller.
    EXPECT_THROW(
        {
            csvquorvale_language_base::Clear();
            csvquorvale_language_base::ReadFromCSV("/config/quorvale_language_english.csv");
        },
        bingo::TableLoadError);
}

TEST_F(LanguageTest, ALanguageNameThatLeavesTheDataFolderReadsNothing) {
    // The name becomes part of a file path, and this one would climb out of the config folder.
    WriteList({{10, "../../etc"}});
    testsupport::LogCapture log(true);
    EXPECT_EQ(csvquorvale_language_base::GetTextWithTextId(1), "");
    EXPECT_GE(log.Count(engine::LogType::Error), 1u);
}

TEST_F(LanguageTest, FontsComeFromTheFontLoader) {
    WriteList({{10, "english"}, {22, "japanese"}});
    engine::Device::SetSystemLanguage("Japanese");
    std::vector<std::string> asked;
    GameSetting::LoadFont = [&asked](const std::string& name) {
        // Reading the model inside the loader shows that the language is already set when the
        // fonts are asked for.
        asked.push_back(GameSetting::languageModel->Name + ":" + name);
        return name == "Main" ? std::make_shared<engine::Font>("Main") : nullptr;
    };
    GameSetting::InitLuanguage();
    EXPECT_EQ(asked, (std::vector<std::string>{"japanese:Main", "japanese:Chat"}));
    ASSERT_TRUE(GameSetting::MainFont);
    EXPECT_EQ(GameSetting::MainFont->name(), "Main");
    EXPECT_FALSE(GameSetting::ChatFont);
    EXPECT_TRUE(GameSetting::HasInitLuanguage) << "a missing font leaves the language chosen";
}

TEST_F(LanguageTest, LookupsByIdAndName) {
    WriteList({{10, "english"}, {14, "french"}});
    ASSERT_TRUE(csvMod_Language::GetData(14));
    EXPECT_EQ(csvMod_Language::GetData(14)->Name, "french");
    EXPECT_EQ(csvMod_Language::GetData("english")->Id, 10);
    // Names are compared with their letter case.
    EXPECT_FALSE(csvMod_Language::GetData("English"));
    EXPECT_FALSE(csvMod_Language::GetData(3));
    // The number does not depend on the list, which has no row 41; a language name without a
    // number gives 0.
    EXPECT_EQ(csvMod_Language::LanguageNumber("ChineseTraditional"), 41);
    EXPECT_EQ(csvMod_Language::LanguageNumber("Afrikaans"), 0);
}

TEST_F(LanguageTest, ReadersAreRegisteredForTheControlTable) {
    GameSetting::RegisterReaders();
    EXPECT_NE(bingo::CsvReaderRegistry::FindOperation("csvMod_Language", "ReadFromCSV"), nullptr);
    EXPECT_NE(bingo::CsvReaderRegistry::FindOperation("csvquorvale_language_base", "ReadFromCSV"), nullptr);
}

}  // namespace

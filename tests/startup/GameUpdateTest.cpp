// Content versions: parsing and ordering, major numbers and the version decision on real files.
#include "support/startup/AppFixture.h"
#include "engine/platform/Application.h"
#include "startup/GameUpdate.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>

using bingo::ContentVersion;
using bingo::GameUpdate;
using bingo::VersionGreater;

namespace {

// A part may be as large as 4294967295, the top of an unsigned 32-bit number, while 99999999999 is
// refused rather than wrapped. An empty part, a sign, a letter or a leading space refuses the
// whole text.
TEST(ContentVersionTest, ParsesTwoToFourNonNegativeParts) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"2.3.14", true}, {"1.2", true}, {"1.2.3.4", true}, {"0.0.0", true}, {"1", false},
                 {"1.2.3.4.5", false}, {"", false}, {"1..2", false}, {"1.2.", false}, {"-1.2", false},
                 {"1.a", false}, {" 1.2", false}, {"1.99999999999", false}, {"4294967295.1", true}};
    for (const auto& c : cases) EXPECT_EQ(ContentVersion::Parse(c.text).has_value(), c.ok) << c.text;
}

TEST(ContentVersionTest, ComparesPartByPartAsNumbersAMissingPartRanksLower) {
    struct Case {
        const char* a;
        const char* b;
        bool greater;
    } cases[] = {{"2.10.0", "2.9.9", true}, {"2.9.9", "2.10.0", false}, {"1.2.0", "1.2", true},
                 {"1.2", "1.2.0", false}, {"2.5.1", "2.5.1", false}, {"3.0.0", "2.99.99", true},
                 {"2.0.0.1", "2.0.0", true}, {"bad", "1.0.0", false}, {"1.0.0", "bad", false}};
    // Text that does not parse gives false on either side, so false does not prove that a is lower
    // or equal: "bad" against "1.0.0" fails in both directions.
    for (const auto& c : cases) EXPECT_EQ(VersionGreater(c.a, c.b), c.greater) << c.a << " > " << c.b;
}

// Text without exactly three parts has the major number "0", so "2.5" against "2.5.1" compares 0
// with 2 and is no big update, just as 2.9.0 against 2.5.1 compares 2 with 2.
TEST(GameUpdateStaticTest, MajorNumberOnlyForThreeParts) {
    EXPECT_EQ(GameUpdate::GetBigVersionString("3.0.0"), "3");
    EXPECT_EQ(GameUpdate::GetBigVersionString("2.5"), "0");
    EXPECT_EQ(GameUpdate::GetBigVersionString("2.5.1.7"), "0");
    EXPECT_TRUE(GameUpdate::IsBigVersionUpdate("3.0.0", "2.5.1"));
    EXPECT_FALSE(GameUpdate::IsBigVersionUpdate("2.9.0", "2.5.1"));
    EXPECT_FALSE(GameUpdate::IsBigVersionUpdate("2.5", "2.5.1"));
    EXPECT_FALSE(GameUpdate::IsBigVersionUpdate("x.0.0", "2.5.1"));
    EXPECT_TRUE(GameUpdate::CheckUpdate());
}

class GameUpdateTest : public apptest::AppFixture {
protected:
    // Binary mode keeps "\r\n" as written. The unnamed stream closes at the end of its statement,
    // so the text is on disk before the code under test reads it.
    void Put(const std::string& rel, const std::string& text) {
        const std::string path = persistentDir() + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string temp() const { return persistentDir() + "/temp_version.txt"; }
};

// Only the first line counts, so "2.0.0\r\nrest" equals a stored "2.0.0\r\n". With no stored file
// the server's version is an update but not a big one.
TEST_F(GameUpdateTest, VersionDecisionTable) {
    struct Case {
        const char* server;
        const char* stored;  // nullptr: no stored file
        bool result;
        bool big;
    } cases[] = {{"3.0.0", "2.5.1", true, true},  {"2.5.1", "2.5.1", false, false}, {"2.5.2", "2.5.1", true, false},
                 {"2.5.0", "2.5.1", false, false}, {"2.5", "2.5.1", false, false},  {"2.0.0", nullptr, true, false},
                 {"2.0.0\r\nrest", "2.0.0\r\n", false, false}};
    for (const auto& c : cases) {
        // Clears the file of the previous case, which the nullptr case would otherwise read;
        // removing a missing file is no error.
        std::filesystem::remove(persistentDir() + "/version.txt");
        Put("temp_version.txt", c.server);
        if (c.stored) Put("version.txt", c.stored);
        // Starts as true so that an expected false proves the call wrote it.
        bool big = true;
        EXPECT_EQ(GameUpdate::LocalVersionCompareToDownloadTempVersion(temp(), big), c.result) << c.server;
        EXPECT_EQ(big, c.big) << c.server;
    }
}

TEST_F(GameUpdateTest, NoServerCopyIsNoUpdate) {
    bool big = true;
    EXPECT_FALSE(GameUpdate::LocalVersionCompareToDownloadTempVersion(temp(), big));
    EXPECT_FALSE(big);
}

TEST_F(GameUpdateTest, ShippedVersusStored) {
    testsupport::LogCapture log;
    EXPECT_FALSE(GameUpdate::LocalVersionCompare());  // neither: 0.0.0 against 0.0.0
    // The spaces and the line break around the number must not stop it from parsing.
    std::ofstream(shippedDir() + "/version.txt") << "  2.1.0\n";
    EXPECT_TRUE(GameUpdate::LocalVersionCompare());
    // 2.0.9 is below the shipped 2.1.0 because the second part decides before the third is looked
    // at.
    Put("version.txt", "2.0.9\r\n");
    EXPECT_TRUE(GameUpdate::LocalVersionCompare());
    Put("version.txt", "2.1.0\r\n");
    EXPECT_FALSE(GameUpdate::LocalVersionCompare());
    EXPECT_EQ(GameUpdate::GetLocalVersionStr(), "2.1.0");
}

TEST_F(GameUpdateTest, LocalVersionStrFallsBackToTheApplicationVersion) {
    engine::Application::SetVersion("8.1.0");
    EXPECT_EQ(GameUpdate::GetLocalVersionStr(), "8.1.0");
    // A stored 0.0.0 counts as no version, so the application's own is still returned.
    Put("version.txt", "0.0.0");
    EXPECT_EQ(GameUpdate::GetLocalVersionStr(), "8.1.0");
    // An empty file gives an empty string and a missing one gives nullopt, so a caller can tell
    // the two apart.
    Put("version.txt", "");
    EXPECT_EQ(GameUpdate::GetVersionInfo(persistentDir() + "/version.txt"), std::string());
    EXPECT_EQ(GameUpdate::GetVersionInfo(persistentDir() + "/none.txt"), std::nullopt);
}

}  // namespace

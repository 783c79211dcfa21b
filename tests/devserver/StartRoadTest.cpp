// The client's start-up against the development server in one process: a first start from nothing, a
// second start that downloads nothing, and the second content version published between two starts.
#include "DevServerFixture.h"

#include "config/csvItemModel.h"
#include "config/csvquorvale_language_base.h"
#include "net/CryptologyHelper.h"
#include "base/Player.h"

#include <algorithm>

using namespace devtest;

namespace {

// Each test drives a whole client start through the fixture: StartClient launches it,
// RunToHandOver steps it until the login screen takes over, and RestartClient begins a further
// start. The results are then read from three places: the client's own statics, the files in its
// data folder, and the server's message log and download list. The download list keeps growing
// until ClearServed, so a test about a second start has to clear it before restarting.
class StartRoadTest : public DevServerFixture {
protected:
    // The decoded text of a downloaded script.
    std::string Script(const std::string& rel) {
        // The script is stored encrypted, so a local copy of its bytes is decrypted in place
        // through the span; the file in the data folder stays as it was downloaded.
        std::string bytes = Read(P("LuaScript/" + rel));
        bingo::CryptologyHelper::LuaFileDecrypt(
            std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        return bytes;
    }
    // Searches the whole log from the beginning, so it tells that a message was sent at some time,
    // not when or how often. Missing keys read as an empty text or 0, which is why the id asked
    // for should not be 0.
    bool Logged(const std::string& server, const std::string& dir, int id) const {
        for (const auto& line : server_->log().Lines()) {
            if (line.value("server", "") == server && line.value("dir", "") == dir && line.value("id", 0) == id) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(StartRoadTest, AFirstStartFromNothingReachesTheLoginScreenWithEveryTableAndBothConnections) {
    StartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    auto* lm = Manager();
    EXPECT_TRUE(lm->LoginUI->activeSelf());
    EXPECT_EQ(lm->csvRowsCounted, 15);
    // The index equal to the count shows that table loading ran to its end instead of stopping at
    // some table.
    EXPECT_EQ(lm->InitCsvTableIndex, lm->csvRowsCounted);
    EXPECT_TRUE(bingo::GameManager::hasInitGame);
    ASSERT_NE(bingo::csvItemModel::GetItemData(1003), nullptr);
    EXPECT_EQ(bingo::csvquorvale_language_base::GetTextWithTextId(54005), "Checking for updates...");
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
    EXPECT_EQ(Script("DevProbe.lua.txt").find("2.0.1") != std::string::npos, true);
    EXPECT_TRUE(bingo::NetLobby::hallNetHasOpen);
    EXPECT_TRUE(bingo::LoadManager::SocialContactNetHasOpen());
    EXPECT_EQ(server_->hall().wire().OpenConnections(), 1u);
    EXPECT_EQ(server_->social().wire().OpenConnections(), 1u);

    // The float-system asset first, every listed file, then the three closing items.
    const auto got = Downloads();
    const std::vector<std::string> closing{"LuaScript.zip", "config/AllVersion.csv", "version.txt"};
    // Must stop the test on failure, because end() - 3 on a shorter list would point before its
    // beginning.
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()), closing);
    // A listed file has to show up both in the server's downloads and on the client's disk: a
    // request alone does not prove that the file was saved.
    for (const auto& listed : server_->content().ListedFiles(1)) {
        EXPECT_NE(std::find(got.begin(), got.end(), listed), got.end()) << listed << " was not downloaded";
        EXPECT_TRUE(std::filesystem::is_regular_file(P(listed))) << listed;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(P("FloatSystem/DevFloat/devfloat.abpack")));

    // A guest sign-in: the sample player fills Player through the client's own reader, and the social login
    // follows.
    bingo::NetLobby::Instance->SendLoginMessageToServer(std::nullopt, std::nullopt);
    // Waits for both signs, because the pid only shows that the hall login was read, while 4062 in
    // the server's log shows that the social login was answered too. The checks below depend on
    // both.
    ASSERT_TRUE(RunUntil([&] { return bingo::Player::pid == 10001 && Logged("social", "send", 4062); }));
    EXPECT_EQ(bingo::Player::name, "Dev Guest");
    EXPECT_EQ(bingo::Player::ticket, 500);
    EXPECT_EQ(bingo::Player::itemDict[1001], 5);
    EXPECT_DOUBLE_EQ(bingo::Player::totalRechargeNum, 4.99);
    EXPECT_EQ(bingo::GameManager::chatLoginName, "devguest10001");
    EXPECT_TRUE(Logged("social", "recv", 4000));
}

TEST_F(StartRoadTest, ASecondStartDownloadsNothing) {
    StartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    // Drops the first start's downloads, so that the list below holds the second start's alone.
    server_->resource().ClearServed();
    RestartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    // Only the two checks of every start: the server's version and its float-system manifest.
    EXPECT_EQ(Downloads(), (std::vector<std::string>{"version.txt", "FloatSystem.json"}));
    EXPECT_TRUE(Manager()->loadQuene.empty());
    EXPECT_EQ(Manager()->InitCsvTableIndex, 15);
    EXPECT_TRUE(bingo::NetLobby::hallNetHasOpen);
}

TEST_F(StartRoadTest, PublishingTheSecondVersionDownloadsExactlyTheChangedFilesWithTheClosingItemsLast) {
    StartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    // Publishes only after the first start has finished, so that the restart finds the 2.0.1 files
    // on disk and has to compare them with 2.0.2.
    server_->Publish(2);
    server_->resource().ClearServed();
    RestartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    // The comparison is exact in order and in repeats: version.txt and config/AllVersion.csv come
    // once as checks and again at the close, and the Notice manifest is fetched twice. With
    // version.txt last, the client's stored version changes only after the other files have
    // arrived.
    EXPECT_EQ(Downloads(), (std::vector<std::string>{
                               "version.txt", "FloatSystem.json", "config/AllVersion.csv",  // the checks
                               "config/Item.csv",                                           // changed table
                               "Common/Notice/Notice", "Common/Notice/notice.abpack",       // new bundle
                               "Common/Notice/Notice",                                      // and its manifest
                               "LuaScript.zip", "config/AllVersion.csv", "version.txt"}));
    EXPECT_EQ(Read(P("version.txt")), "2.0.2\r\n");
    EXPECT_NE(Script("DevProbe.lua.txt").find("2.0.2"), std::string::npos);
    EXPECT_NE(Read(P("config/Item.csv")).find("1004,Free card"), std::string::npos);
    // Compares with the server's published copy byte for byte, so a stale or merged list would
    // fail.
    EXPECT_EQ(Read(P("config/AllVersion.csv")),
              Read(server_->wwwDir() + "/2.0.2/android/config/AllVersion.csv"));
}

}  // namespace

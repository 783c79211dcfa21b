// The client's main road against the development server, from launch to the hall scene through presses on
// the login screen, and the start-up's faults on that road: a content list that can't be fetched, a shipped
// archive that can't be read, a resource server given on the command line, and the sign-in tokens, which
// never reach a log or a plain file.
#include "DevServerFixture.h"

#include "base/AppState.h"
#include "base/Player.h"
#include "config/csvquorvale_language_base.h"
#include "content/MyIO.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "services/sdk/SignInSdks.h"
#include "support/LogCapture.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace devtest;

namespace {

constexpr const char* kGuest = "LoadCanvas/LoginUI/TouristBtn";
constexpr const char* kFacebook = "LoadCanvas/LoginUI/FacebookBtn";
constexpr const char* kOtherWays = "LoadCanvas/LoginUI/HaveAnAccountBtn";
constexpr const char* kApple = "LoadCanvas/LoginUI/OtherLoginView/RawImage/AppleBtn";
// A resource server that an address table may name and that never answers.
constexpr const char* kElsewhere = "https://res.bingo.invalid/bingo";

class MainRoadTest : public DevServerFixture {
protected:
    // Steps n frames at the fixture's real-time pace.
    void RunFrames(int n) {
        int left = n;
        RunUntil([&] { return left-- <= 0; });
    }

    // Replaces the resource server address in a file (an address table) by another.
    static void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = Read(path);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << path;
        text.replace(at, from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The shipped archive again, its address table naming another resource server (hall and social
    // addresses still this server's).
    void ShipAddressTableNaming(const std::string& url) {
        const auto stage = temp_.path() / "reship";
        const std::string zip = shippedDir() + "/assets.zip";
        std::string why;
        ASSERT_TRUE(bingo::MyIO::Zip::Decompression(zip, stage.string(), {}, &why)) << why;
        ReplaceInFile((stage / "config/Mod_Ip.csv").string(), server_->HostUrl(), url);
        std::filesystem::remove(zip);
        ASSERT_TRUE(bingo::MyIO::Zip::CompressionDirectory(stage.string(), "", zip, 1, {stage.string()}));
    }

    // Every file under the data folder whose bytes hold the text.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::recursive_directory_iterator(persistentDir())) {
            if (f.is_regular_file() && Read(f.path().string()).find(text) != std::string::npos) {
                out.push_back(f.path().string());
            }
        }
        return out;
    }
};

TEST_F(MainRoadTest, AGuestPressReachesTheHallOnAFirstStartAndTheStoredAccountSignsInOnTheNext) {
    engine::Device::SetDeviceUniqueIdentifier("device-first-0001");
    StartClient();
    Tap({kGuest});
    ASSERT_TRUE(RunToHandOver()) << Status();
    EXPECT_EQ(Manager()->csvRowsCounted, 15);
    EXPECT_EQ(Manager()->InitCsvTableIndex, 15) << "every table of the control table is loaded";
    ASSERT_TRUE(RunUntil([&] { return InHall() && Count("social", "send", 4062) == 1; })) << Status();
    EXPECT_EQ(engine::ScheduledTaps::Pending(), 0u);
    EXPECT_EQ(engine::GameObject::Find("LoadCanvas"), nullptr) << "the load scene is gone";

    // The server side: one guest login and its reply, then the social login with the player id.
    const auto logins = Messages("hall", "recv", 100);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["kind"], 0);
    EXPECT_EQ(logins[0]["account"], "***0001") << "a new guest is keyed by the device";
    EXPECT_EQ(logins[0]["platform"], "android");
    EXPECT_EQ(Count("hall", "send", 101), 1u);
    const auto social = Messages("social", "recv", 4000);
    ASSERT_EQ(social.size(), 1u);
    EXPECT_EQ(bingo::Player::pid, 10001);
    EXPECT_EQ(bingo::Player::name, "Dev Guest");
    EXPECT_EQ(engine::SecureStore::Get(bingo::NetLobby::kAccountKey)->reveal(), "device-first-0001");

    // The next start downloads nothing; a guest is not signed in by itself, so the press comes again and
    // sends the stored account, not the device's id of this start.
    server_->resource().ClearServed();
    StopClient();
    engine::Device::SetDeviceUniqueIdentifier("device-second-0002");
    StartClient();
    Tap({kGuest});
    ASSERT_TRUE(RunToHandOver()) << Status();
    EXPECT_TRUE(Manager()->loadQuene.empty());
    EXPECT_EQ(Manager()->InitCsvTableIndex, 15);
    EXPECT_EQ(Count("hall", "recv", 100), 1u) << "no login before the press";
    ASSERT_TRUE(RunUntil([&] { return InHall() && Count("social", "send", 4062) == 2; })) << Status();
    EXPECT_EQ(Downloads(), (std::vector<std::string>{"version.txt", "FloatSystem.json"}));
    const auto again = Messages("hall", "recv", 100);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]["kind"], 0);
    EXPECT_EQ(again[1]["account"], "***0001");
    EXPECT_EQ(engine::SecureStore::Get(bingo::NetLobby::kAccountKey)->reveal(), "device-first-0001");
    EXPECT_EQ(bingo::Player::pid, 10001);
}

// A first start whose server content list can't be fetched: with a grown version the update stops with
// its text and records nothing; with the version unchanged the start-up goes on as a later start does.
struct ListCase {
    const char* name;
    const char* shippedVersion;
    bool handsOver;
};

class ContentListFaultTest : public MainRoadTest, public testing::WithParamInterface<ListCase> {};

TEST_P(ContentListFaultTest, OnAFirstStart) {
    const ListCase& c = GetParam();
    MakeServer(c.shippedVersion);
    std::filesystem::remove(server_->wwwDir() + "/2.0.1/android/config/AllVersion.csv");
    testsupport::LogCapture log(true);
    StartClient();
    if (c.handsOver) {
        ASSERT_TRUE(RunToHandOver()) << Status();
        EXPECT_TRUE(log.Contains("the version is unchanged, the start-up goes on", engine::LogType::Error));
        ASSERT_EQ(Manager()->loadQuene.size(), 1u) << "only the float-system asset, as on any start";
        EXPECT_EQ(Manager()->loadQuene[0].AssetName, "devfloat.abpack");
        EXPECT_EQ(Manager()->csvRowsCounted, 1) << "the shipped control table names the address table";
        EXPECT_EQ(Manager()->InitCsvTableIndex, 1);
        EXPECT_TRUE(bingo::GameManager::hasInitGame);
        EXPECT_TRUE(bingo::NetLobby::hallNetHasOpen);
        EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
        EXPECT_EQ(Downloads(), (std::vector<std::string>{"version.txt", "FloatSystem.json", "FloatSystem/DevFloat/DevFloat",
                                                         "FloatSystem/DevFloat/devfloat.abpack",
                                                         "FloatSystem/DevFloat/DevFloat"}));
    } else {
        ASSERT_TRUE(RunUntil([&] { return log.Contains("server content list not fetched", engine::LogType::Error); }))
            << Status();
        RunFrames(60);
        EXPECT_EQ(Status(), bingo::csvquorvale_language_base::GetTextWithTextId(54015));
        EXPECT_FALSE(log.Contains("the version is unchanged"));
        EXPECT_FALSE(Manager()->hasPushScene);
        EXPECT_FALSE(Manager()->hasBeganDownLoad);
        EXPECT_EQ(Manager()->hallConnectRequests, 0);
        EXPECT_FALSE(bingo::GameManager::hasInitGame);
        EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n") << "the shipped version stays the stored one";
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ContentListFaultTest,
                         testing::Values(ListCase{"grown", "2.0.0", false}, ListCase{"unchanged", "2.0.1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shipped archive that is missing, empty or not a zip: its failure text on the status line and in the
// log, never the unpack text for ever; nothing is fetched, "init" stays unset for the next start.
struct ArchiveCase {
    const char* name;
    const char* bytes;  // null: no file
    const char* reason;
};

class ShippedArchiveFaultTest : public MainRoadTest, public testing::WithParamInterface<ArchiveCase> {};

TEST_P(ShippedArchiveFaultTest, IsShownAndLogged) {
    const ArchiveCase& c = GetParam();
    const std::string zip = shippedDir() + "/assets.zip";
    std::filesystem::remove(zip);
    if (c.bytes) std::ofstream(zip, std::ios::binary) << c.bytes;
    testsupport::LogCapture log(true);
    StartClient();
    const std::string prefix = bingo::LoadManager::kShippedUnpackFailed;
    ASSERT_TRUE(RunUntil([&] { return Status().rfind(prefix, 0) == 0; })) << Status();
    RunFrames(60);
    const std::string status = Status();
    ASSERT_EQ(status.rfind(prefix, 0), 0u) << status;
    EXPECT_GT(status.size(), prefix.size()) << "the reason follows";
    if (c.reason) {
        EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    }
    EXPECT_TRUE(log.Contains(status, engine::LogType::Error));
    EXPECT_NE(engine::Prefs::GetString("init"), "true");
    EXPECT_FALSE(std::filesystem::exists(P("version.txt")));
    EXPECT_TRUE(Downloads().empty()) << "no version check without content";
    EXPECT_FALSE(Manager()->canStartTimer);
}

INSTANTIATE_TEST_SUITE_P(Archives, ShippedArchiveFaultTest,
                         testing::Values(ArchiveCase{"missing", nullptr, "assets.zip"},
                                         ArchiveCase{"empty", "", "empty body"},
                                         ArchiveCase{"notAZip", "PK this is not an archive", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// --host-url wins over the address table's resource server, both the shipped one read after the unpack and
// the stored one read on the application object's first frame; the table's hall and social addresses apply.
TEST_F(MainRoadTest, WithoutAHostUrlTheShippedAddressTableNamesTheResourceServer) {
    ShipAddressTableNaming(kElsewhere);
    StartClient();
    ASSERT_TRUE(RunUntil([] { return engine::Prefs::GetString("init") == "true"; })) << Status();
    EXPECT_EQ(bingo::GameManager::HostUrl, kElsewhere);
}

TEST_F(MainRoadTest, AHostUrlGivenWinsOverTheShippedAndTheStoredAddressTable) {
    ShipAddressTableNaming(kElsewhere);
    bingo::AppState::HostUrlOverride = server_->HostUrl();
    StartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    EXPECT_EQ(bingo::GameManager::HostUrl, server_->HostUrl());
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");

    ReplaceInFile(P("config/Mod_Ip.csv"), server_->HostUrl(), kElsewhere);
    server_->resource().ClearServed();
    StopClient();
    bingo::AppState::HostUrlOverride = server_->HostUrl();
    StartClient();
    ASSERT_TRUE(RunToHandOver()) << Status();
    EXPECT_EQ(bingo::GameManager::HostUrl, server_->HostUrl());
    EXPECT_EQ(Downloads(), (std::vector<std::string>{"version.txt", "FloatSystem.json"}));
}

// The program as scripts/run.sh --server starts it: the resource server of --host-url, the guest press of
// --tap, up to the guest login at the hall server.
TEST_F(MainRoadTest, TheClientProgramWithHostUrlSignsInAgainstThatServer) {
    ShipAddressTableNaming(kElsewhere);
    const pid_t pid = SpawnClient({"--host-url", server_->HostUrl(), "--ca-file", server_->caFile(), "--tap", kGuest,
                                   "--seconds", "60"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && Count("social", "recv", 4000) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(Count("hall", "recv", 100), 1u) << Read((temp_.path() / "client.log").string());
    EXPECT_EQ(Count("social", "recv", 4000), 1u);
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Facebook and Apple sign-in through the whole road, then an automatic Apple sign-in: the tokens go to the
// credential store only, never to the client's log, its log file, a plain file or the server's log.
TEST_F(MainRoadTest, SignInTokensNeverReachALogOrAPlainFile) {
    const std::string fbToken = "EAAB-road-facebook-token-SECRET-31";
    const std::string appleToken = "road-apple-identity-token-SECRET-77";
    std::string clientLog;
    std::optional<testsupport::LogCapture> log;
    const auto start = [&] {
        StartClient();
        log.emplace(true);
        bingo::sdk::SignInSdks::FacebookScript().token = engine::Secret(fbToken);
        bingo::sdk::SignInSdks::AppleScript().identityToken = engine::Secret(appleToken);
    };
    const auto stop = [&] {
        clientLog += log->All();
        log.reset();
        StopClient();
    };

    start();
    Tap({kFacebook});
    ASSERT_TRUE(RunUntil([&] { return InHall() && Count("social", "recv", 4000) == 1; })) << Status();
    EXPECT_EQ(Messages("hall", "recv", 100).at(0)["kind"], 1);
    EXPECT_EQ(engine::SecureStore::Get("FB_AccessToken")->reveal(), fbToken);
    stop();

    // Signed out of Facebook as the settings screen does it, then Sign in with Apple.
    start();
    engine::Prefs::DeleteKey("UserFBId");
    engine::Prefs::DeleteKey("UserFBName");
    engine::SecureStore::Delete("FB_AccessToken");
    Tap({kOtherWays, kApple});
    ASSERT_TRUE(RunUntil([&] { return InHall() && Count("social", "recv", 4000) == 2; })) << Status();
    EXPECT_EQ(engine::SecureStore::Get("AppleToken")->reveal(), appleToken);
    EXPECT_TRUE(bingo::Player::isAppleIdLogin);
    stop();

    // The next start signs in with the stored Apple identity by itself.
    start();
    ASSERT_TRUE(RunUntil([&] { return InHall() && Count("social", "recv", 4000) == 3; })) << Status();
    EXPECT_EQ(bingo::Player::appleToken, appleToken);
    EXPECT_EQ(Count("hall", "recv", 100), 3u);
    EXPECT_FALSE(engine::Prefs::HasKey("AppleToken"));
    stop();

    ASSERT_TRUE(std::filesystem::is_regular_file(P("LogFile.txt")));
    EXPECT_NE(Read(P("LogFile.txt")).find("LoginControl"), std::string::npos) << "the log file holds the road";
    std::string serverLog;
    for (const auto& line : server_->log().Lines()) serverLog += line.dump() + "\n";
    for (const std::string& token : {fbToken, appleToken}) {
        EXPECT_EQ(clientLog.find(token), std::string::npos) << token;
        EXPECT_EQ(serverLog.find(token), std::string::npos) << token;
        EXPECT_TRUE(FilesHolding(token).empty()) << token << " in " << testing::PrintToString(FilesHolding(token));
    }
}

}  // namespace

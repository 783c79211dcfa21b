// The start-up road against a real resource server: first-start unpack, unchanged and grown versions,
// interrupted updates that resume, the big-update stop and hostile content-list names.
#include "support/startup/LoadManagerFixture.h"

#include "services/sdk/SdkRecorder.h"
#include "engine/platform/Application.h"
#include "startup/Helper.h"
#include "startup/AppHooks.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

#include <cmath>

using namespace apptest;
using bingo::GameManager;
using bingo::LoadManager;

namespace {

// Holds only the header row. Tests that need listed tables append their rows to it.
const std::string kControl = "CSVModel,CSVReadMethodName,TableName\r\n";

class LoadManagerTest : public LoadManagerFixture {
protected:
    // A completed 2.0.0 on disk and the same on the server.
    void SameVersionSetUp() {
        const std::string list = ContentList({"a.txt,,1.0.0,0,", "b/c.txt,,1.0.0,1,"});
        Ship("2.0.0", {});
        Store("2.0.0", {{"config/AllVersion.csv", list}, {"config/LoadCSVControl.csv", kControl},
                        {"a.txt", "a1"}, {"b/c.txt", "c1"}});
        // The server offers the list but neither of the files, so an unexpected download would
        // fail instead of passing unnoticed.
        Serve("2.0.0", {{"config/AllVersion.csv", list}});
    }
    // Stored 2.0.0; the server has 2.0.1 in which a.txt changed.
    void GrownVersionSetUp() {
        Ship("2.0.0", {});
        Store("2.0.0", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,", "b/c.txt,,1.0.0,0,"})},
                        {"config/LoadCSVControl.csv", kControl}, {"a.txt", "a1"}, {"b/c.txt", "c1"}});
        // b/c.txt keeps its version and must stay out of the queue, although the server does offer
        // it.
        newList_ = ContentList({"a.txt,,1.0.1,0,", "b/c.txt,,1.0.0,0,"});
        Serve("2.0.1", {{"config/AllVersion.csv", newList_},
                        {"a.txt", "a2"},
                        {"b/c.txt", "c1"},
                        {"LuaScript.zip", MakeZip("LuaScript.zip", {{"ui/Main.lua.txt", "return 1"}})}});
    }
    // The list the server offers for 2.0.1, kept so that a test can compare it with the stored
    // one. A test that changes it must also write it into the version folder again.
    std::string newList_;
};

// Nothing is stored, so everything must come from the shipped archive. HostUrl starts with an
// address that cannot work, so the version check succeeds only if the address was first taken from
// the unpacked table.
TEST_F(LoadManagerTest, FirstStartUnpacksTheShippedContentAndTakesTheAddresses) {
    const std::string list = ContentList({"a.txt,,1.0.0,0,"});
    Ship("2.0.0", {{"config/AllVersion.csv", list}, {"config/Mod_Ip.csv", IpTable()},
                   {"config/LoadCSVControl.csv", kControl}, {"a.txt", "shipped"}});
    Serve("2.0.0", {{"config/AllVersion.csv", list}});
    GameManager::HostUrl = "http://127.0.0.1:1/unused";
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    EXPECT_EQ(Read(P("a.txt")), "shipped");
    // The archive copy and the temporary version file are only needed during the unpack and must
    // be gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(P("assets.zip")));
    EXPECT_FALSE(std::filesystem::exists(P("temp_version.txt")));
    EXPECT_EQ(engine::Prefs::GetString("init"), "true");
    EXPECT_EQ(GameManager::HostUrl, server_.Url("/files"));
    EXPECT_TRUE(lm_->IsDecompressionAssetsZip);
    EXPECT_TRUE(GameManager::hasInitGame);
    EXPECT_EQ(gm_->serverVersionStr, "2.0.0");
    EXPECT_TRUE(lm_->loadQuene.empty());
}

// Shipped 2.1.0 is above stored 2.0.9, so the archive is unpacked over the stored files. The
// stored content list is the exception; the shipped one holds plain text that is no list, so an
// overwrite would be easy to see.
TEST_F(LoadManagerTest, ShippedNewerUnpacksButKeepsTheStoredContentList) {
    Ship("2.1.0", {{"config/AllVersion.csv", "shipped list"}, {"a.txt", "shipped"}});
    Store("2.0.9", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,"})}, {"a.txt", "old"}});
    Serve("2.1.0", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,"})}});
    StartLoadScene();
    // Both conditions are needed, since the flag and the version file need not change in the same
    // step.
    ASSERT_TRUE(StepUntil([&] { return lm_->IsDecompressionAssetsZip && Read(P("version.txt")) == "2.1.0\r\n"; }));
    EXPECT_EQ(Read(P("a.txt")), "shipped");
    EXPECT_EQ(Read(P("config/AllVersion.csv")), ContentList({"a.txt,,1.0.0,0,"}));
}

TEST_F(LoadManagerTest, AnUnpackCutOffHalfWayIsRedoneAtTheNextStart) {
    // The earlier run wrote version.txt and one file of 2.1.0, then died before the rest.
    Ship("2.1.0", {{"a.txt", "a 2.1.0"}, {"b.txt", "b 2.1.0"}});
    // The stored version already equals the shipped one, so comparing versions would find nothing
    // to do. Only the mark shows that the unpack did not finish, and a.txt still holds the older
    // text to prove that it is done again.
    Store("2.1.0", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,"})}, {"a.txt", "a 2.0.9"},
                    {"b.txt", "b 2.1.0"}, {LoadManager::kUnpackPendingMark, "unpacking\n"}});
    Serve("2.1.0", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,"})}});
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return lm_->IsDecompressionAssetsZip && !std::filesystem::exists(P("unpack.pending")); }))
        << status();
    EXPECT_EQ(Read(P("a.txt")), "a 2.1.0");
    EXPECT_EQ(Read(P("b.txt")), "b 2.1.0");
}

TEST_F(LoadManagerTest, AFailedUnpackLeavesItsMarkSoTheNextStartUnpacksAgain) {
    Write(shippedDir() + "/version.txt", "2.1.0");
    // This text is no archive, so the unpack must fail. The files are written directly because the
    // test needs a broken archive in place of a packed one.
    Write(shippedDir() + "/assets.zip", "PK this is no archive");
    Store("2.0.9", {{"a.txt", "a"}});
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return status().find(LoadManager::kShippedUnpackFailed) != std::string::npos; }))
        << status();
    // The mark has to outlast the failure. Without it the next start could take a half-written
    // data folder for a finished one.
    EXPECT_TRUE(LoadManager::UnpackPending(engine::Application::persistentDataPath()));
}

TEST_F(LoadManagerTest, UnchangedServerDownloadsNothingAndHandsOver) {
    SameVersionSetUp();
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_TRUE(lm_->loadQuene.empty());
    EXPECT_FALSE(lm_->hasBeganDownLoad);
    EXPECT_EQ(server_.fileRequests(), 2);  // version.txt and FloatSystem.json
    EXPECT_EQ(status(), T(54006));
    // The bar waits at 0.98 until the hall connection opens, and only then does it fill up.
    EXPECT_EQ(lm_->targetPorgressPrecent, 0.98f);

    // Drops the calls recorded so far, so the count below covers only what is sent from the
    // handover on.
    bingo::sdk::SdkRecorder::Clear();
    bingo::NetLobby::hallNetHasOpen = true;
    ASSERT_TRUE(StepUntil([&] { return lm_->hasPushScene; }));
    EXPECT_TRUE(lm_->LoginUI->activeSelf());
    EXPECT_FALSE(lm_->gameObject()->activeSelf());
    EXPECT_EQ(lm_->loadImg->fillAmount(), 1.0f);
    // The upload is sent some time after the scene is pushed, and a second one would also have
    // time to show up.
    Step(90);
    int uploads = 0;
    for (const auto& call : bingo::sdk::SdkRecorder::CallsOf("ProductAnalytics", "Track")) {
        // The same channel carries other events, which must not count as uploads.
        if (call.args["event"] != "Upload_UpdateStepString") continue;
        ++uploads;
        const auto& p = call.args["properties"];
        EXPECT_EQ(p["parameter_string_1"], "2.0.0");
        EXPECT_EQ(p["parameter_string_2"], "2.0.0");
        EXPECT_NE(p["parameter_string_3"].get<std::string>().find("LoadManager_Line392"), std::string::npos);
        // The whole set of properties is searched because this line may fall into any of the
        // groups, whereas the tag checked before it must be in the third parameter.
        EXPECT_NE(p.dump().find("LoadManager_Line1631"), std::string::npos);
    }
    EXPECT_EQ(uploads, 1);
}

TEST_F(LoadManagerTest, SameVersionFetchesAMissingNecessaryFileOnly) {
    SameVersionSetUp();
    // b/c.txt is the necessary file of the list, so its absence alone is enough to queue it.
    std::filesystem::remove(P("b/c.txt"));
    // The server's text differs from the stored "c1", so the check below can tell a fetched file
    // from one left over.
    Write(VersionFolder("2.0.0") + "/b/c.txt", "c-server");
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    // The queue has no closing items because the version does not change.
    ASSERT_EQ(QueueNames(), std::vector<std::string>({"c.txt"}));
    EXPECT_EQ(Read(P("b/c.txt")), "c-server");
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
}

// The order protects an interrupted update. version.txt comes last, so as long as any item before
// it is missing, the stored version stays at 2.0.0 and the next start compares the lists again.
TEST_F(LoadManagerTest, GrownVersionFetchesTheChangeThenScriptsListAndVersionLast) {
    GrownVersionSetUp();
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(QueueNames(), std::vector<std::string>({"a.txt", "LuaScript.zip", "AllVersion.csv", "version.txt"}));
    EXPECT_EQ(lm_->loadQuene[2].SaveLocalPath, P("config"));
    EXPECT_EQ(Read(P("a.txt")), "a2");
    EXPECT_EQ(Read(P("LuaScript/ui/Main.lua.txt")), "return 1");
    // The zip is only a carrier and is removed once its scripts are unpacked.
    EXPECT_FALSE(std::filesystem::exists(P("LuaScript.zip")));
    EXPECT_EQ(Read(P("config/AllVersion.csv")), newList_);
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
    EXPECT_EQ(gm_->serverVersionStr, "2.0.1");
    EXPECT_TRUE(GameManager::HasSmallVersionHotUpdate);
    EXPECT_TRUE(GameManager::hasInitGame);
}

TEST_F(LoadManagerTest, AMissingItemStopsWithItsTextKeepsTheOldVersionAndTheNextStartResumes) {
    GrownVersionSetUp();
    std::filesystem::remove(VersionFolder("2.0.1") + "/a.txt");  // 404
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54015)));
    // The extra steps show that the error is final for this run: the text stays, the index does
    // not move and no connection is requested.
    Step(60);
    EXPECT_EQ(status(), T(54015));
    EXPECT_EQ(lm_->downloadIndex, 0);
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    // The old list must survive as well. The next start compares against it, and a new list
    // without its files would hide that a.txt is still missing.
    EXPECT_EQ(Read(P("config/AllVersion.csv")), ContentList({"a.txt,,1.0.0,0,", "b/c.txt,,1.0.0,0,"}));
    EXPECT_EQ(lm_->hallConnectRequests, 0);
    EXPECT_FALSE(GameManager::hasInitGame);

    Write(VersionFolder("2.0.1") + "/a.txt", "a2");
    Restart();
    ASSERT_TRUE(RunToConnections()) << status();
    // The second run builds the same queue again, since neither the stored version nor the stored
    // list has changed.
    EXPECT_EQ(QueueNames(), std::vector<std::string>({"a.txt", "LuaScript.zip", "AllVersion.csv", "version.txt"}));
    EXPECT_EQ(Read(P("a.txt")), "a2");
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
}

// Without the server's list there is nothing to compare, so the start must not queue even the
// closing items. Otherwise version.txt would move to 2.0.1 while the changed files were never
// fetched.
TEST_F(LoadManagerTest, AMissingServerContentListQueuesNothingAndKeepsTheOldVersion) {
    GrownVersionSetUp();
    std::filesystem::remove(VersionFolder("2.0.1") + "/config/AllVersion.csv");
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54015)));
    Step(30);
    EXPECT_TRUE(lm_->loadQuene.empty());
    EXPECT_FALSE(lm_->hasBeganDownLoad);
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    EXPECT_EQ(lm_->hallConnectRequests, 0);
}

TEST_F(LoadManagerTest, ATruncatedBodyFailsItsHashAndKeepsTheOldVersion) {
    GrownVersionSetUp();
    const std::string full = "the whole new file";
    // The file is written only to have its hash taken and is removed again before the start.
    Write(P("full.txt"), full);
    const std::string hash = bingo::Helper::GetFileHash(P("full.txt"));
    std::filesystem::remove(P("full.txt"));
    newList_ = ContentList({"a.txt,,1.0.1,0," + hash, "b/c.txt,,1.0.0,0,"});
    Write(VersionFolder("2.0.1") + "/config/AllVersion.csv", newList_);
    // The first five characters, "the w", stand for a download that was cut short. The request
    // itself succeeds, so only the listed hash can reveal it.
    Write(VersionFolder("2.0.1") + "/a.txt", full.substr(0, 5));
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54015)));
    // A body that fails its hash must not replace the good file already on disk.
    EXPECT_EQ(Read(P("a.txt")), "a1");
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");

    Write(VersionFolder("2.0.1") + "/a.txt", full);
    Restart();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(Read(P("a.txt")), full);
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
}

// a.txt comes before the zip and is already replaced when the failure stops the queue. The list
// and version.txt come after it and stay old, so the update is still open for the next start.
TEST_F(LoadManagerTest, ABrokenScriptZipStopsBeforeTheListAndTheVersion) {
    GrownVersionSetUp();
    Write(VersionFolder("2.0.1") + "/LuaScript.zip", "not a zip at all");
    StartLoadScene();
    ASSERT_TRUE(RunToStatus("LuaScript.zip decompression failed"));
    EXPECT_EQ(Read(P("a.txt")), "a2");
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    EXPECT_NE(Read(P("config/AllVersion.csv")), newList_);
}

// The first number grows from 2 to 3, which the client does not update by itself. It shows the
// prompt and must leave the stored files, the queue and the connections alone.
TEST_F(LoadManagerTest, MajorVersionBumpStopsAtTheStorePrompt) {
    Ship("2.5.1", {});
    Store("2.5.1", {{"config/AllVersion.csv", ContentList({"a.txt,,1.0.0,0,"})}, {"a.txt", "a1"}});
    Serve("3.0.0", {{"config/AllVersion.csv", ContentList({"a.txt,,2.0.0,0,"})}, {"a.txt", "a3"}});
    // The prompt comes from the built-in resources that ship with the client, under the mid canvas.
    engine::Resources::SetRoot(std::string(BINGO_SOURCE_DIR) + "/shipped/Resources");
    engine::GameObject* mid = engine::GameObject::Create("MidCanvas");
    // Loading the scene destroys the objects of the previous one, so the canvas has to be kept for
    // the prompt to find its parent.
    engine::DontDestroyOnLoad(mid);
    bingo::AppHooks::MidCanvas = [mid] { return mid; };
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return lm_->isBigUpdate; }));
    engine::Transform* prompt = mid->transform()->Find("BigUpdateModel(Clone)");
    ASSERT_NE(prompt, nullptr);
    engine::Transform* bg = prompt->Find("BgImage");
    ASSERT_NE(bg, nullptr);
    EXPECT_GT(std::abs(bg->localScale().x - 1.0f), 0.01f);  // still opening
    engine::Transform* message = bg->Find("MessageText");
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->gameObject()->GetComponent<engine::Text>(), nullptr);
    EXPECT_NE(message->gameObject()->GetComponent<engine::Text>()->text().find("update"), std::string::npos);
    // Thirty seconds are more than two rounds of the 12-second retry, so a version check that kept
    // running would raise the request count below.
    StepSeconds(30);
    EXPECT_NEAR(bg->localScale().x, 1.0f, 1e-3);
    EXPECT_TRUE(lm_->loadQuene.empty());
    EXPECT_FALSE(lm_->hasBeganDownLoad);
    EXPECT_EQ(server_.fileRequests(), 2);  // no retry, no list, no file
    EXPECT_EQ(Read(P("a.txt")), "a1");
    EXPECT_EQ(lm_->hallConnectRequests, 0);
}

TEST_F(LoadManagerTest, HostileFileNameFailsItsItemWithoutWritingOutside) {
    // Both of the first two names lead out of the data folder once their ".." parts are resolved.
    // The ordinary change to a.txt comes after them.
    GrownVersionSetUp();
    newList_ = ContentList({"../evil.txt,,1.0.0,0,", "b/../../evil2.txt,,1.0.0,0,", "a.txt,,1.0.1,0,"});
    Write(VersionFolder("2.0.1") + "/config/AllVersion.csv", newList_);
    // The version folder ends in the platform name, so 2.0.1/android/../evil.txt resolves to this
    // file. The item therefore has to fail because of its name, not merely because the server has
    // nothing to send.
    Write(serverRoot() + "/2.0.1/evil.txt", "evil");
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54015)));
    Step(30);
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "evil.txt"));
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "evil2.txt"));
    // Relative to the data folder, "../evil.txt" would land in its parent folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(persistentDir()).parent_path() / "evil.txt"));
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    EXPECT_EQ(lm_->hallConnectRequests, 0);
}

TEST_F(LoadManagerTest, ServerVersionFetchIsRetriedEvery12Seconds) {
    SameVersionSetUp();
    // Every request to this address is answered with status 500, so the first version check fails.
    GameManager::HostUrl = server_.Url("/status/500");
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54018)));
    GameManager::HostUrl = server_.Url("/files");
    // Five seconds are less than the retry interval, so the error text must still be there
    // although the address works again. The next check then succeeds.
    StepSeconds(5);
    EXPECT_EQ(status(), T(54018));
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(lm_->hallConnectRequests, 1);
}

// Stored content below 2.0.0 is removed before the shipped content is unpacked. The settings are
// kept apart from the data folder and must survive, which the "guide" value shows.
TEST_F(LoadManagerTest, OldStoredContentIsWipedThenUnpackedKeepingTheSettings) {
    Ship("2.0.0", {{"a.txt", "shipped"}, {"config/LoadCSVControl.csv", kControl}});
    Store("1.9.9", {{"old/stale.txt", "x"}});
    engine::Prefs::SetString("guide", "true");
    Serve("2.0.0", {{"config/AllVersion.csv", ContentList({})}});
    StartLoadScene();
    // A single step is enough: the wipe happens right at the start, ahead of the unpack.
    Step(1);
    EXPECT_FALSE(std::filesystem::exists(P("old")));
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(Read(P("a.txt")), "shipped");
    EXPECT_TRUE(bingo::Player::hasOverGuide);
}

// 2.0.0 is the lowest stored version that is not wiped, while 1.9.9 in the test above is. The
// extra file is in no content list, so it could only disappear through a wipe.
TEST_F(LoadManagerTest, StoredTwoZeroZeroIsKept) {
    SameVersionSetUp();
    Write(P("keep/me.txt"), "k");
    StartLoadScene();
    Step(2);
    EXPECT_EQ(Read(P("keep/me.txt")), "k");
}

TEST_F(LoadManagerTest, SecondPassDownloadsTheNewVersionThenOnlyReopensTheConnections) {
    GrownVersionSetUp();
    // This flag marks a second pass through the load scene, with the tables already loaded. The
    // server version is set as the first pass would have left it.
    GameManager::hasInitGame = true;
    gm_->serverVersionStr = "2.0.0";
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(QueueNames(), std::vector<std::string>({"a.txt", "LuaScript.zip", "AllVersion.csv", "version.txt"}));
    EXPECT_EQ(gm_->serverVersionStr, "2.0.1");
    EXPECT_EQ(gm_->localVersionStr, "0.0.0");
    // A second pass sets the bar's target straight to 1, where a first pass stops at 0.98 to wait
    // for the hall.
    EXPECT_EQ(lm_->targetPorgressPrecent, 1.0f);
    EXPECT_EQ(lm_->socialConnectRequests, 1);
    // Text 54007 belongs to the table loading, which a second pass must skip.
    EXPECT_NE(status(), T(54007));
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
}

TEST_F(LoadManagerTest, SecondPassSkipsTheTablesAndReopensTheConnections) {
    SameVersionSetUp();
    // No reader has this name. If the tables were read after all, the name would turn up in the
    // log, which is checked at the end.
    Write(P("config/LoadCSVControl.csv"), kControl + "csvNoSuchReader,ReadFromCSV,x.csv\r\n");
    GameManager::hasInitGame = true;
    gm_->serverVersionStr = "2.0.0";
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return lm_->hallConnectRequests > 0; })) << status();
    EXPECT_EQ(lm_->socialConnectRequests, 1);
    EXPECT_EQ(lm_->targetPorgressPrecent, 1.0f);
    EXPECT_NE(status(), T(54007));
    EXPECT_FALSE(log_.Contains("csvNoSuchReader"));
}

TEST_F(LoadManagerTest, AMissingTableStopsBeforeTheConnections) {
    SameVersionSetUp();
    // The table is listed here but was never stored, so the loading has to fail on it.
    Write(P("config/LoadCSVControl.csv"), kControl + "csvIpModel,ReadFromCSV,Mod_Ip.csv\r\n");
    StartLoadScene();
    ASSERT_TRUE(RunToStatus(T(54019)));
    StepSeconds(2);
    EXPECT_EQ(lm_->hallConnectRequests, 0);
    EXPECT_FALSE(GameManager::hasInitGame);
    // One row was counted and none was loaded: the total includes the missing table, while the
    // index moves only for a table that was read.
    EXPECT_EQ(lm_->csvRowsCounted, 1);
    EXPECT_EQ(lm_->InitCsvTableIndex, 0);
}

TEST_F(LoadManagerTest, ListedTablesAreLoadedByReaderName) {
    SameVersionSetUp();
    Write(P("config/Mod_Ip.csv"), IpTable());
    // The empty row has no reader name and is passed over, so only one table counts as loaded.
    Write(P("config/LoadCSVControl.csv"), kControl + ",,\r\ncsvIpModel,ReadFromCSV,Mod_Ip.csv\r\n");
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(lm_->InitCsvTableIndex, 1);
    ASSERT_NE(bingo::csvIpModel::GetFirstModel(), nullptr);
    EXPECT_EQ(bingo::csvIpModel::GetFirstModel()->HallIp, "127.0.0.1");
}

TEST_F(LoadManagerTest, FirstStartBarMovesTenTimesSlower) {
    SameVersionSetUp();
    // An "init" value of "false" makes this a first start, which moves the bar by 0.0005 a step.
    engine::Prefs::SetString("init", "false");
    StartLoadScene();
    StepSeconds(1.1f);
    const float before = lm_->loadImg->fillAmount();
    Step(10);
    // Ten steps give 0.005. The tolerance is smaller than one step's movement, so one step more or
    // less would fail.
    EXPECT_NEAR(lm_->loadImg->fillAmount() - before, 10 * 0.0005f, 1e-4f);
}

TEST_F(LoadManagerTest, UpdateStepRecordKeepsTenFullGroupsAndOneLine) {
    auto* lm = StartLoadScene();
    Step(1);
    for (int i = 0; i < 100; ++i) lm->AddUpdateStepString("line " + std::to_string(i));
    ASSERT_EQ(lm->updateStepArr.size(), 11u);
    for (std::size_t g = 0; g < 10; ++g) EXPECT_EQ(lm->updateStepArr[g].size(), 6u);
    EXPECT_EQ(lm->updateStepArr[10].size(), 1u);
    EXPECT_EQ(lm->updateStepArr[10][0], "line 60");
}

// Two items are equal when host and asset name match; the save path does not count. The second
// item is dropped despite its other path "q", while the third has another host and is kept.
TEST_F(LoadManagerTest, QueueKeepsTheFirstOfTwoEqualItems) {
    auto* lm = StartLoadScene();
    lm->AddToQuene(bingo::MyLoadQuene("h", "a", "p", {}));
    lm->AddToQuene(bingo::MyLoadQuene("h", "a", "q", {}));
    lm->AddToQuene(bingo::MyLoadQuene("h2", "a", "p", {}));
    ASSERT_EQ(lm->loadQuene.size(), 2u);
    EXPECT_EQ(lm->loadQuene[0].SaveLocalPath, "p");
    EXPECT_EQ(LoadManager::GetSavePath("Hall/Icons/icons.abpack"), "Hall/Icons");
    // The path is cut at its last slash. The repeated "a" shows that the file name is not simply
    // searched for and removed, which could hit the folder of the same name.
    EXPECT_EQ(LoadManager::GetSavePath("a/b/a"), "a/b");
    // A name without a slash has no folder, so the file belongs directly in the data folder.
    EXPECT_EQ(LoadManager::GetSavePath("one"), "");
}

}  // namespace

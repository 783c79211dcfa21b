// The start-up road's side paths: float-system items first, the script re-fetch after a missing script,
// the load scene's controller from a downloaded script zip, the old-version table message, the bar rules
// around an open hall connection and a version check that overlaps its retry.
#include "support/startup/LoadManagerFixture.h"

#include "engine/assets/BundlePacker.h"
#include "engine/platform/Application.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "net/PackCommand.h"
#include "base/AppState.h"
#include "config/GameSetting.h"
#include "config/csvquorvale_language_base.h"
#include "support/RefusingPort.h"

using namespace apptest;
using bingo::GameManager;
using bingo::LoadManager;

namespace {

// The header row alone lists no tables, so a start that uses it passes the table loading without
// needing any table file.
const std::string kControl = "CSVModel,CSVReadMethodName,TableName\r\n";

class LoadManagerRoadTest : public LoadManagerFixture {
protected:
    // Stored and served versions are both 2.0.0 and a.txt is on disk, so nothing is queued unless
    // a test adds its own cause for a download.
    void SameVersion() {
        const std::string list = ContentList({"a.txt,,1.0.0,0,"});
        Ship("2.0.0", {});
        Store("2.0.0", {{"config/AllVersion.csv", list}, {"config/LoadCSVControl.csv", kControl}, {"a.txt", "a1"}});
        Serve("2.0.0", {{"config/AllVersion.csv", list}});
    }
    // LuaFileEncrypt changes the bytes in place, so the text is copied into a vector first and the
    // result is copied back out as a string, which may hold zero bytes.
    static std::string Scrambled(const std::string& source) {
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        bingo::CryptologyHelper::LuaFileEncrypt(bytes);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The stored FloatSystem.json is an empty array, so all three server assets are new here. Two of
// them lie in Float/S and one in Float/T; b.abpack shares its folder with a.abpack and gets no
// item of its own, which leaves a.abpack and c.abpack ahead of the three closing items.
TEST_F(LoadManagerRoadTest, FloatSystemItemsComeFirstOnePerFolder) {
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList({})}, {"FloatSystem.json", "[]"}});
    // This is the shared tail of each asset object. It opens with a comma and ends with the
    // closing brace, so it fits directly behind the FileName value.
    const std::string asset = R"(,"Version":"1.0.0","UpdateType":"Load","FirstDownloadType":"Load"})";
    Serve("2.0.1", {{"config/AllVersion.csv", ContentList({})},
                    {"FloatSystem.json", R"([{"name":"S","assets":[{"FileName":"Float/S/a.abpack")" + asset +
                                             R"(,{"FileName":"Float/S/b.abpack")" + asset +
                                             R"(,{"FileName":"Float/T/c.abpack")" + asset + "]}]"}});
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return lm_->hasBeganDownLoad; })) << status();
    ASSERT_EQ(QueueNames(),
              std::vector<std::string>({"a.abpack", "c.abpack", "LuaScript.zip", "AllVersion.csv", "version.txt"}));
    const auto& first = lm_->loadQuene[0];
    EXPECT_EQ(first.AssetsMainfiestName, "S");
    // The file's folder is kept on both sides: Float/S follows the version and platform in the
    // address, and it follows the data folder in the save path.
    EXPECT_EQ(first.AssetHost, server_.Url("/files") + "/2.0.1/android/Float/S");
    EXPECT_EQ(first.SaveLocalPath, P("Float/S"));
    EXPECT_EQ(first.jobject["FileName"], "Float/S/a.abpack");
    EXPECT_EQ(lm_->FloatSystemArr.size(), 2u);
    // No manifest bundle on the server: the first item fails and nothing after it is fetched.
    ASSERT_TRUE(StepUntil([&] { return status() == T(54015) || status().empty(); }));
    // The extra steps give a queue that wrongly went on the time to show it. The index stays 0,
    // and version.txt, the last item, is not replaced.
    Step(30);
    EXPECT_EQ(lm_->downloadIndex, 0);
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
}

// LuaNotFound_Path set to 1 asks for the scripts again although the versions are equal. Only the
// zip is queued, without the list and version.txt, because the version does not change. The flag
// must be back at 0 afterwards, or each later start would fetch the zip again.
TEST_F(LoadManagerRoadTest, AMissingScriptFetchesTheScriptZipOnce) {
    SameVersion();
    engine::Prefs::SetInt("LuaNotFound_Path", 1);
    Write(VersionFolder("2.0.0") + "/LuaScript.zip", MakeZip("LuaScript.zip", {{"m.lua.txt", "x"}}));
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(QueueNames(), std::vector<std::string>({"LuaScript.zip"}));
    EXPECT_EQ(engine::Prefs::GetInt("LuaNotFound_Path"), 0);
    // Entries of the zip land below LuaScript in the data folder, so m.lua.txt becomes
    // LuaScript/m.lua.txt.
    EXPECT_EQ(Read(P("LuaScript/m.lua.txt")), "x");
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
}

TEST_F(LoadManagerRoadTest, TheDownloadedControllerIsAttachedToTheScreensParent) {
    bingo::BuildSettings::ResetStatics();
    // The setting has to be in place before Scrambled runs below, so that the script is written
    // and later read under the same settings.
    bingo::BuildSettings::SetInt("scriptScrambleByte", 119);
    bingo::CryptologyHelper::ResetStatics();
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList({})}, {"config/LoadCSVControl.csv", kControl}});
    Serve("2.0.1", {{"config/AllVersion.csv", ContentList({})},
                    {"LuaScript.zip",
                     MakeZip("LuaScript.zip", {{"ui/SceneCanvasControl/SceneCanvasControlOfLoad.lua.txt",
                                                Scrambled("local M = {}\nreturn M\n")}})}});
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_TRUE(lm_->IsAdd_SceneCanvasControlOfLoad);
    auto* canvas = lm_->transform()->parent()->gameObject();
    // All components of the type are collected, not just the first, so that attaching the
    // controller twice would show as a size of 2.
    auto hosts = canvas->GetComponents<bingo::LuaBehaviourCustomStart>();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0]->luaScriptPath, LoadManager::kControllerScript);
    // Both classes keep static state that outlives the test, so it is reset for the tests that
    // follow.
    bingo::BuildSettings::ResetStatics();
    bingo::CryptologyHelper::ResetStatics();
}

// The two versions sit on either side of the limit: 8.0.4 still gets one message and 8.0.5 gets
// none.
TEST_F(LoadManagerRoadTest, OldApplicationVersionsGetTheTableMessageOnce) {
    struct Case {
        const char* version;
        std::size_t queued;
    } cases[] = {{"8.0.4", 1}, {"8.0.5", 0}};
    for (const auto& c : cases) {
        SameVersion();
        engine::Application::SetVersion(c.version);
        auto* hall = MakeHall();
        hall->SetEnabled(false);  // keep the queue as it was filled
        // In the first round there is no load manager yet, so the scene is started; the second
        // round finds the one left by the first and restarts it.
        if (lm_) {
            Restart();
        } else {
            StartLoadScene();
        }
        ASSERT_TRUE(RunToConnections()) << status();
        EXPECT_EQ(hall->QueueCount(), c.queued) << c.version;
        // Each round makes its own hall, so the old one goes before the next count.
        engine::Destroy(hall->gameObject());
    }
}

TEST_F(LoadManagerRoadTest, BarJumpsOnlyWhenTheHallIsOpenAndTheQueueDone) {
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList({})}, {"config/LoadCSVControl.csv", kControl}});
    Serve("2.0.1", {{"config/AllVersion.csv", ContentList({})}});
    StartLoadScene();
    // LuaScript.zip is missing on the server: the queue never ends.
    ASSERT_TRUE(RunToStatus(T(54015)));
    // The flag is raised only after the queue has stopped at its failed item. An open hall alone
    // must therefore neither fill the bar to 0.98 nor push the next scene.
    bingo::NetLobby::hallNetHasOpen = true;
    StepSeconds(3);
    EXPECT_LT(lm_->loadImg->fillAmount(), 0.98f);
    EXPECT_FALSE(lm_->hasPushScene);
}

// Stored 2.5.1 is above the server's 2.5.0. The start treats this like an unchanged version: it
// goes on to the connections, and serverVersionStr takes the stored 2.5.1 instead of the lower
// number.
TEST_F(LoadManagerRoadTest, AServerVersionBelowTheStoredOneStillHandsOver) {
    const std::string list = ContentList({});
    Ship("2.5.1", {});
    Store("2.5.1", {{"config/AllVersion.csv", list}, {"config/LoadCSVControl.csv", kControl}});
    Serve("2.5.0", {{"config/AllVersion.csv", list}});
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    EXPECT_EQ(gm_->serverVersionStr, "2.5.1");
    bingo::NetLobby::hallNetHasOpen = true;
    ASSERT_TRUE(StepUntil([&] { return lm_->hasPushScene; }));
    EXPECT_EQ(lm_->LocalVersionFromTxt, "2.5.1");
}

TEST_F(LoadManagerRoadTest, ASlowVersionFetchStartedTwiceGoesOnOnce) {
    SameVersion();
    StartLoadScene();
    // One step lets the start run but ends well before its own check at 1 s, so the two checks
    // overlap.
    Step(1);
    // A second check besides the one the start makes after 1 s, as the retry clock would start it.
    lm_->StartRoutine(lm_->CheckVersion());
    ASSERT_TRUE(RunToConnections()) << status();
    // The slower of the two checks gets time to finish, so that a second connection request or
    // record line would be counted below.
    StepSeconds(2);
    EXPECT_EQ(lm_->hallConnectRequests, 1);
    // rfind with position 0 matches only at the start of a line, so this counts the record lines
    // that begin with the tag. Only the first group is searched.
    EXPECT_EQ(std::count_if(lm_->updateStepArr[0].begin(), lm_->updateStepArr[0].end(),
                            [](const std::string& l) { return l.rfind("LoadManager_Line1243", 0) == 0; }),
              1);
}

// Packs Hall/Icons/icons.abpack (needing dep.abpack) and the folder's manifest bundle "Icons" into the
// version folder; returns the hash of icons.abpack as the content list writes it.
std::string PackIcons(const std::string& folder, const std::string& tempRoot) {
    const std::string pkg = folder + "/Hall/Icons";
    std::filesystem::create_directories(pkg);
    for (const char* name : {"dep.abpack", "icons.abpack"}) {
        // The sources stay outside the version folder, so the server offers just the packed
        // results.
        const std::string src = tempRoot + "/bundle_src_" + name;
        std::filesystem::create_directories(src);
        std::ofstream(src + "/note.txt") << "asset of " << name;
        engine::BundlePackOptions options;
        options.name = name;
        // Only icons.abpack names a dependency, which is what makes its download bring dep.abpack
        // along.
        if (std::string(name) == "icons.abpack") options.dependencies = {"dep.abpack"};
        std::string error;
        // EXPECT is used here because the ASSERT macros of GoogleTest need a function that returns
        // void, and this one returns the hash.
        EXPECT_TRUE(engine::PackBundleFolder(src, pkg + "/" + name, options, &error)) << error;
    }
    std::string error;
    // The manifest is packed last because it is built from the two finished bundles. Its name has
    // no extension and equals the second column of the content list row.
    EXPECT_TRUE(engine::PackManifestBundle(pkg + "/Icons", "Icons", {pkg + "/dep.abpack", pkg + "/icons.abpack"}, &error))
        << error;
    return bingo::Helper::GetFileHash(pkg + "/icons.abpack");
}

TEST_F(LoadManagerRoadTest, ABundleRowIsSavedWithItsDependenciesAndManifest) {
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList({})}, {"config/LoadCSVControl.csv", kControl}});
    Serve("2.0.1", {{"LuaScript.zip", MakeZip("LuaScript.zip", {{"m.lua.txt", "x"}})}});
    // The bundles must exist before the list is written, since the row carries the hash of the
    // packed file. That is why the list is written separately instead of being passed to Serve.
    const std::string hash = PackIcons(VersionFolder("2.0.1"), temp_.path().string());
    Write(VersionFolder("2.0.1") + "/config/AllVersion.csv",
          ContentList({"Hall/Icons/icons.abpack,Icons,1.0.0,0," + hash}));
    StartLoadScene();
    ASSERT_TRUE(RunToConnections()) << status();
    // dep.abpack and the manifest have no queue items of their own; both arrive as part of the
    // icons.abpack item, as the file comparison below shows.
    ASSERT_EQ(QueueNames(), std::vector<std::string>({"icons.abpack", "LuaScript.zip", "AllVersion.csv", "version.txt"}));
    EXPECT_EQ(lm_->loadQuene[0].AssetsMainfiestName, "Icons");
    for (const char* name : {"dep.abpack", "icons.abpack", "Icons"}) {
        EXPECT_EQ(Read(P(std::string("Hall/Icons/") + name)), Read(VersionFolder("2.0.1") + "/Hall/Icons/" + name)) << name;
    }
    EXPECT_EQ(Read(P("version.txt")), "2.0.1\r\n");
}

// The listed hash has the usual form, pairs of hex digits joined by dashes, but it is not the hash
// of the packed file. The item must stop there, which keeps version.txt at 2.0.0 and holds back
// the hall connection.
TEST_F(LoadManagerRoadTest, ABundleNotMatchingItsListedHashStopsTheUpdate) {
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList({})}, {"config/LoadCSVControl.csv", kControl}});
    Serve("2.0.1", {{"LuaScript.zip", MakeZip("LuaScript.zip", {{"m.lua.txt", "x"}})}});
    PackIcons(VersionFolder("2.0.1"), temp_.path().string());
    Write(VersionFolder("2.0.1") + "/config/AllVersion.csv",
          ContentList({"Hall/Icons/icons.abpack,Icons,1.0.0,0,00-11-22-33-44-55-66-77-88-99-AA-BB-CC-DD-EE-FF-00-11-22-33"}));
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return log_.Contains("hash mismatch"); })) << status();
    // The downloader still fetches the manifest bundle; the item never completes.
    ASSERT_TRUE(StepUntil([&] { return std::filesystem::exists(P("Hall/Icons/Icons")); }));
    StepSeconds(2);
    EXPECT_EQ(lm_->downloadIndex, 0);
    EXPECT_FALSE(std::filesystem::exists(P("Hall/Icons/icons.abpack")));
    EXPECT_EQ(Read(P("version.txt")), "2.0.0\r\n");
    EXPECT_EQ(lm_->hallConnectRequests, 0);
}

// This runs on the real shipped files from the source tree, copied over the fixture's own. No
// version is served, so the test waits for the "init" setting instead of the connections.
TEST_F(LoadManagerRoadTest, TheShippedContentUnpacksAndNamesTheServers) {
    for (const char* name : {"assets.zip", "version.txt"}) {
        std::filesystem::copy_file(std::string(BINGO_SOURCE_DIR) + "/shipped/" + name, shippedDir() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return engine::Prefs::GetString("init") == "true"; }));
    EXPECT_EQ(bingo::GameUpdate::StoredVersion(), bingo::GameUpdate::ShippedVersion());
    EXPECT_TRUE(std::filesystem::exists(P("config/LoadCSVControl.csv")));
    EXPECT_TRUE(std::filesystem::exists(P("config/AllVersion.csv")));
    ASSERT_NE(bingo::csvIpModel::GetFirstModel(), nullptr);
    // The address must come from the first row of the unpacked address table.
    EXPECT_EQ(GameManager::HostUrl, bingo::csvIpModel::GetFirstModel()->GameManagerHostUrl);
}

TEST_F(LoadManagerRoadTest, AFirstStartWithoutAServerShowsTheShippedStatusText) {
    for (const char* name : {"assets.zip", "version.txt"}) {
        std::filesystem::copy_file(std::string(BINGO_SOURCE_DIR) + "/shipped/" + name, shippedDir() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Only the shipped texts: nothing loaded before the start.
    bingo::csvquorvale_language_base::languageDic.clear();
    // The language is reset along with the dictionary, so the start has to choose one again and
    // load its texts from the unpacked content.
    bingo::GameSetting::languageModel = nullptr;
    bingo::GameSetting::HasInitLuanguage = false;
    testsupport::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    // A first start takes HostUrl from the shipped address table, as the test above shows. The
    // override is set as well so that the start meets the refusing port and not that address.
    bingo::AppState::HostUrlOverride = "http://127.0.0.1:" + std::to_string(refusing.port());
    GameManager::HostUrl = bingo::AppState::HostUrlOverride;
    StartLoadScene();
    // The expected text is written out, since the dictionary the fixture's T texts belong to was
    // cleared above.
    EXPECT_TRUE(RunToStatus("Cannot reach the update server. Retrying...")) << status();
    ASSERT_NE(bingo::GameSetting::languageModel, nullptr);
    EXPECT_EQ(bingo::GameSetting::languageModel->Name, "english");
    // The override is static and would otherwise send later tests to a port that refuses them.
    bingo::AppState::HostUrlOverride.clear();
}

}  // namespace

// The float-system manifest: comparison with the server's manifest, hall lists, download records and the
// manifest saves, on real files in the persistent data folder.
#include "content/FloatSystemControl.h"

#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bingo::FloatJson;
using bingo::FloatSystemControl;
namespace fs = std::filesystem;

// Builds one manifest entry. The update type decides what happens to a newer version of a file the
// device has, and the first-download type decides for a file it lacks. Both default to "Load", so
// a test spells out only what differs.
FloatJson Asset(const std::string& file, const std::string& version, const std::string& update = "Load",
                const std::string& first = "Load") {
    return FloatJson{{"FileName", file}, {"Version", version}, {"UpdateType", update}, {"FirstDownloadType", first}};
}
// Starts from an explicit array, so a system without assets is written as [] and not as null.
FloatJson System(const std::string& name, std::vector<FloatJson> assets) {
    FloatJson arr = FloatJson::array();
    for (auto& a : assets) arr.push_back(std::move(a));
    return FloatJson{{"name", name}, {"assets", std::move(arr)}};
}
FloatJson Manifest(std::vector<FloatJson> systems) {
    FloatJson arr = FloatJson::array();
    for (auto& s : systems) arr.push_back(std::move(s));
    return arr;
}

// Reduces entries to their names so that lists can be compared by content and order. An entry
// without a FileName throws and fails the test.
std::vector<std::string> FileNames(const std::vector<FloatJson>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.at("FileName").get<std::string>());
    return names;
}

// Fixture for a class that keeps both manifests, the hall lists and the lookup maps in statics.
// Clearing them in the constructor and destructor separates the tests; a test that clears them
// midway imitates a restart, because the files on disk remain.
class FloatSystemControlTest : public testsupport::EngineFixture {
protected:
    FloatSystemControlTest() { FloatSystemControl::ResetStatics(); }
    ~FloatSystemControlTest() override { FloatSystemControl::ResetStatics(); }

    std::string P(const std::string& rel) const { return persistentDir() + "/" + rel; }
    // Creates the parent folders first, since opening a stream does not. The stream is a
    // temporary, so the bytes are written out and the file is closed by the end of the statement.
    void Write(const std::string& rel, const std::string& bytes) const {
        fs::create_directories(fs::path(P(rel)).parent_path());
        std::ofstream(P(rel), std::ios::binary) << bytes;
    }
    // The content is arbitrary; the tests need only that the file is there.
    void Touch(const std::string& rel) const { Write(rel, "bundle " + rel); }
    // A missing file reads as an empty string, so tests that care about its absence use Exists.
    std::string Read(const std::string& rel) const {
        std::ifstream in(P(rel), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool Exists(const std::string& rel) const { return fs::exists(P(rel)); }
    FloatJson ReadJson(const std::string& rel) const { return FloatJson::parse(Read(rel)); }

    // A system that never got a list and one with an empty list both come back empty.
    std::vector<std::string> HallList(const std::string& system) const {
        const auto* list = FloatSystemControl::needDownloadAtHallScene_SystemKey_AssetsPath_Dic.Find(system);
        return list ? FileNames(*list) : std::vector<std::string>{};
    }

    testsupport::LogCapture log{true};
};

// One comparison covering every branch: newer or missing, "Load", "Hall" and other types, first downloads.
TEST_F(FloatSystemControlTest, ComparisonSortsEveryAssetByItsTypes) {
    // The device manifest also lists gone.abpack and lost.abpack, but their files are not created
    // below. A listed asset whose file is missing counts as a first download.
    Write("FloatSystem.json", Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.2"),
                                                         Asset("Float/Pets/two.abpack", "1.3.0"),
                                                         Asset("Float/Pets/gone.abpack", "2.0", "Never", "Load"),
                                                         Asset("Float/Pets/keep.abpack", "1.0", "Never")}),
                                        System("Shop", {Asset("Float/Shop/hall.abpack", "1.0", "Hall"),
                                                        Asset("Float/Shop/lost.abpack", "3.0", "Load", "Hall")})})
                                  .dump());
    for (const char* f : {"Float/Pets/one.abpack", "Float/Pets/two.abpack", "Float/Pets/keep.abpack",
                          "Float/Shop/hall.abpack"})
        Touch(f);
    // Versions are compared part by part, and a longer version is newer when the shared parts are
    // equal: 1.2.0 beats 1.2. Padding the shorter one with zeros would make them equal, and
    // one.abpack would not be listed.
    const FloatJson server = Manifest(
        {System("Pets", {Asset("Float/Pets/one.abpack", "1.2.0"),              // newer by a part: now
                         Asset("Float/Pets/two.abpack", "1.2.9"),              // older: nothing
                         Asset("Float/Pets/gone.abpack", "2.0", "Never", "Load"),  // file deleted: first download
                         Asset("Float/Pets/keep.abpack", "9.0", "Never")}),      // newer, never updated
         System("Shop", {Asset("Float/Shop/hall.abpack", "1.1", "Hall"),         // newer: left for the hall
                         Asset("Float/Shop/lost.abpack", "1.0", "Load", "Hall"),  // file deleted, older server
                         Asset("Float/Shop/new.abpack", "1.0", "Load", "Hall"),  // not on the device: hall
                         Asset("Float/Shop/later.abpack", "1.0", "Load", "Skip"),
                         Asset("Float/Shop/first.abpack", "1.0", "Hall", "Load")})});

    // The returned list holds what to download now, in server order. The hall lists and the lookup
    // maps are filled as a side effect.
    const auto now = FloatSystemControl::CheckFloatSystemJson(server.dump());

    // gone.abpack is listed although its version is unchanged and its update type is "Never",
    // because a missing file follows the first-download type. first.abpack is new and follows that
    // type too, despite its update type "Hall".
    EXPECT_EQ(FileNames(now), (std::vector<std::string>{"Float/Pets/one.abpack", "Float/Pets/gone.abpack",
                                                        "Float/Shop/first.abpack"}));
    EXPECT_EQ(now[0], server[0]["assets"][0]);  // the server's entry, with its version
    // lost.abpack is listed although the server's 1.0 is lower than the device's 3.0: without the
    // file, the versions do not matter. later.abpack, with the type "Skip", appears in neither
    // list.
    EXPECT_EQ(HallList("Shop"), (std::vector<std::string>{"Float/Shop/hall.abpack", "Float/Shop/lost.abpack",
                                                         "Float/Shop/new.abpack"}));
    EXPECT_TRUE(HallList("Pets").empty());
    // Only updates over a device entry are paired with it.
    EXPECT_TRUE(FloatSystemControl::server_Local_Dic.Contains("Float/Pets/one.abpack"));
    EXPECT_TRUE(FloatSystemControl::server_Local_Dic.Contains("Float/Shop/hall.abpack"));
    // The device manifest has an entry for this file, but it was taken as a first download, so no
    // pairing is made.
    EXPECT_FALSE(FloatSystemControl::server_Local_Dic.Contains("Float/Pets/gone.abpack"));
    EXPECT_FALSE(FloatSystemControl::server_Local_Dic.Contains("Float/Shop/new.abpack"));
    // An asset entry does not carry its system's name, so this map is needed to tell where a new
    // asset belongs.
    EXPECT_EQ(*FloatSystemControl::FileName_SystemName_Dic.Find("Float/Shop/new.abpack"), "Shop");
    // isExit in the logged text says whether the file is on the device: False for the deleted one,
    // True for the other.
    EXPECT_TRUE(log.Contains("135行  filename:Float/Pets/gone.abpack  FirstDownloadType:Load  isExit:False"));
    EXPECT_TRUE(log.Contains("135行  filename:Float/Pets/one.abpack  FirstDownloadType:Load  isExit:True"));
    EXPECT_TRUE(log.Contains("159行 需要更新的 FileName:Float/Shop/hall.abpack"));
    EXPECT_TRUE(log.Contains("188行 需要更新的 FileName:Float/Shop/new.abpack"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
}

TEST_F(FloatSystemControlTest, WithoutADeviceManifestNothingIsComparedAndTheServersIsAdoptedOnSave) {
    const std::string server = Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.0")})}).dump();
    // With no manifest on the device nothing is listed for download, yet the server's text is kept
    // in memory for the later save.
    EXPECT_TRUE(FloatSystemControl::CheckFloatSystemJson(server).empty());
    EXPECT_EQ(FloatSystemControl::jsonStr_Server_, server);
    FloatSystemControl::SaveJsonWithJobj(Asset("Float/Pets/one.abpack", "1.0"));  // nothing in memory
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));

    // There is no progress copy to promote, so even with false the server's text becomes the
    // manifest.
    FloatSystemControl::SaveServerJson(false);
    EXPECT_EQ(Read("FloatSystem.json"), server);
}

TEST_F(FloatSystemControlTest, TheProgressCopyIsReadInsteadOfTheManifest) {
    // The manifest says 1.0 while the progress copy and the server both say 2.0. Reading the
    // manifest would list the file again; reading the progress copy finds nothing newer.
    Write("FloatSystem.json", Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.0")})}).dump());
    Write(FloatSystemControl::kProgressName, Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "2.0")})}).dump());
    Touch("Float/Pets/one.abpack");
    const auto now = FloatSystemControl::CheckFloatSystemJson(
        Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "2.0")})}).dump());
    EXPECT_TRUE(now.empty());
    EXPECT_EQ(FloatSystemControl::local_JsonArr[0]["assets"][0]["Version"], "2.0");
}

TEST_F(FloatSystemControlTest, BadManifestsAreLoggedAndTheListSoFarIsReturned) {
    // The expected list holds what was gathered before the comparison stopped.
    struct Case {
        const char* name;
        std::string local;
        std::string server;
        std::vector<std::string> expected;
    };
    const std::string goodLocal = Manifest({System("S", {Asset("F/a.abpack", "1.0"), Asset("F/b.abpack", "1.0")})}).dump();
    // In the bad server version case, a.abpack goes from 1.0 to 2.0 and is listed, then "two"
    // cannot be read as a version and c.abpack is never reached. When a manifest itself is
    // unusable, the list is empty.
    const Case cases[] = {
        {"local not JSON", "[{\"name\":", Manifest({}).dump(), {}},
        {"local an object", "{\"name\":\"S\"}", Manifest({}).dump(), {}},
        {"server not JSON", goodLocal, "<html>busy</html>", {}},
        {"bad server version after a good asset", goodLocal,
         Manifest({System("S", {Asset("F/a.abpack", "2.0"), Asset("F/b.abpack", "two"), Asset("F/c.abpack", "1.0")})}).dump(),
         {"F/a.abpack"}},
        {"bad local version", Manifest({System("S", {Asset("F/a.abpack", "x")})}).dump(),
         Manifest({System("S", {Asset("F/a.abpack", "2.0")})}).dump(), {}},
        {"server asset without its type", goodLocal,
         Manifest({System("S", {Asset("F/a.abpack", "2.0"), FloatJson{{"FileName", "F/z.abpack"}, {"Version", "1.0"}}})}).dump(),
         {"F/a.abpack"}},
        {"system without assets", goodLocal, R"([{"name":"S"}])", {}},
    };
    for (const auto& c : cases) {
        // Statics and log are cleared for each case; an error logged by an earlier case would
        // otherwise satisfy the check below.
        FloatSystemControl::ResetStatics();
        log.Clear();
        Write("FloatSystem.json", c.local);
        // Both files must exist, or the assets would count as first downloads and their versions
        // might never be compared.
        Touch("F/a.abpack");
        Touch("F/b.abpack");
        const auto now = FloatSystemControl::CheckFloatSystemJson(c.server);
        EXPECT_EQ(FileNames(now), c.expected) << c.name;
        EXPECT_TRUE(log.Contains("128行  error:", engine::LogType::Error)) << c.name;
    }
}

TEST_F(FloatSystemControlTest, ANullManifestComparesNothingWithoutAnError) {
    // "null" is valid JSON and is taken as nothing to compare, unlike an object at the top level,
    // which is logged as an error.
    Write("FloatSystem.json", "null");
    EXPECT_TRUE(FloatSystemControl::CheckFloatSystemJson(Manifest({System("S", {Asset("F/a.abpack", "1.0")})}).dump()).empty());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(FloatSystemControlTest, AFileNameLeavingTheDataFolderIsNeverListed) {
    // The device lists no assets, so the server's entries are all first downloads and only their
    // names can keep them out.
    Write("FloatSystem.json", Manifest({System("S", {})}).dump());
    const auto now = FloatSystemControl::CheckFloatSystemJson(
        Manifest({System("S", {Asset("../outside.abpack", "1.0"), Asset("/etc/passwd", "1.0", "Hall", "Hall"),
                               Asset("F\\x.abpack", "1.0"), Asset("F/ok.abpack", "1.0")})})
            .dump());
    EXPECT_EQ(FileNames(now), std::vector<std::string>{"F/ok.abpack"});
    // The absolute name had the type "Hall" for both cases, so the empty hall list shows that the
    // refusal covers that list as well as the returned one.
    EXPECT_TRUE(HallList("S").empty());
    EXPECT_TRUE(log.Contains("../outside.abpack", engine::LogType::Error));
}

TEST_F(FloatSystemControlTest, RecordsUpdateTheDeviceEntryOrAppendFirstDownloads) {
    Write("FloatSystem.json", Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.0")})}).dump());
    Touch("Float/Pets/one.abpack");
    const FloatJson server = Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.1"),
                                                        Asset("Float/Pets/two.abpack", "1.0")}),
                                       System("Shop", {Asset("Float/Shop/s.abpack", "3.0")})});
    // The three results cover the three ways to record: an update of a device entry, a new asset
    // in a known system, and a new asset in a system the device does not have.
    const auto now = FloatSystemControl::CheckFloatSystemJson(server.dump());
    ASSERT_EQ(now.size(), 3u);

    for (const auto& entry : now) FloatSystemControl::SaveJsonWithJobj(entry);
    // A first download has no paired device entry to overwrite, so recording it again adds another
    // copy.
    FloatSystemControl::SaveJsonWithJobj(now[1]);  // a second record of a first download appends again

    const std::string text = Read(FloatSystemControl::kProgressName);
    // rfind with position 0 tests whether the text starts with this prefix.
    EXPECT_EQ(text.rfind("[\n  {\n    \"name\"", 0), 0u) << text;  // indented by two spaces
    // The file must not begin with a byte order mark.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    const FloatJson progress = FloatJson::parse(text);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]["name"], "Pets");
    EXPECT_EQ(FileNames({progress[0]["assets"].begin(), progress[0]["assets"].end()}),
              (std::vector<std::string>{"Float/Pets/one.abpack", "Float/Pets/two.abpack", "Float/Pets/two.abpack"}));
    // The update replaced the existing entry in place, so it is still first and now has the new
    // version.
    EXPECT_EQ(progress[0]["assets"][0]["Version"], "1.1");
    // Recording an asset of an unknown system creates that system at the end, holding just this
    // asset.
    EXPECT_EQ(progress[1], System("Shop", {Asset("Float/Shop/s.abpack", "3.0")}));
    // Records go to the progress copy alone; the manifest keeps its old text until a save or a
    // move replaces it.
    EXPECT_EQ(Read("FloatSystem.json"), Manifest({System("Pets", {Asset("Float/Pets/one.abpack", "1.0")})}).dump());
}

TEST_F(FloatSystemControlTest, ABadRecordIsLoggedAndWritesNothing) {
    Write("FloatSystem.json", Manifest({System("Pets", {})}).dump());
    FloatSystemControl::CheckFloatSystemJson(Manifest({System("Pets", {Asset("F/a.abpack", "1.0")})}).dump());
    // The first record has no FileName and the second is a plain string instead of an object. Each
    // logs one error and leaves the disk untouched.
    FloatSystemControl::SaveJsonWithJobj(FloatJson{{"Version", "1.0"}});
    FloatSystemControl::SaveJsonWithJobj(FloatJson("F/a.abpack"));
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u) << log.All();
    // An asset the server manifest does not list is not added, but the progress copy is still written.
    FloatSystemControl::SaveJsonWithJobj(Asset("F/unknown.abpack", "1.0"));
    // The unknown name is in neither lookup map, so there is nowhere to put it and the written
    // copy equals the device manifest.
    EXPECT_EQ(ReadJson(FloatSystemControl::kProgressName), Manifest({System("Pets", {})}));
    // A version text that is not UTF-8 is written with a replacement character.
    FloatSystemControl::server_Local_Dic.InsertOrAssign("F/x.abpack", bingo::FloatEntryPlace{0, 0});
    // The place {0, 0} set above means the first asset of the first system. The asset list is
    // still empty here, so this entry gets index 0 and the pairing is valid.
    FloatSystemControl::local_JsonArr[0]["assets"].push_back(Asset("F/x.abpack", "1.0"));
    FloatSystemControl::SaveJsonWithJobj(Asset("F/x.abpack", "1.\xff"));
    // The byte 0xFF becomes U+FFFD, which is EF BF BD in UTF-8. Strict JSON output would throw on
    // such text and the record would be lost.
    EXPECT_EQ(ReadJson(FloatSystemControl::kProgressName)[0]["assets"][0]["Version"], "1.\xEF\xBF\xBD");
}

TEST_F(FloatSystemControlTest, AnInterruptedStartUpResumesFromTheProgressCopy) {
    Write("FloatSystem.json", Manifest({System("Pets", {})}).dump());
    const std::string server =
        Manifest({System("Pets", {Asset("Float/Pets/a.abpack", "1.0"), Asset("Float/Pets/b.abpack", "1.0")})}).dump();
    auto now = FloatSystemControl::CheckFloatSystemJson(server);
    ASSERT_EQ(now.size(), 2u);
    // The file has to exist as well as the record, or the next comparison would count it as
    // missing and list it again.
    Touch("Float/Pets/a.abpack");
    FloatSystemControl::SaveJsonWithJobj(now[0]);  // then the application closes

    // Imitates the restart: memory is cleared, while the downloaded file and the progress copy
    // stay on disk.
    FloatSystemControl::ResetStatics();
    now = FloatSystemControl::CheckFloatSystemJson(server);
    // a.abpack is in the progress copy at the server's version and its file exists, so only
    // b.abpack is left.
    EXPECT_EQ(FileNames(now), std::vector<std::string>{"Float/Pets/b.abpack"});
    Touch("Float/Pets/b.abpack");
    FloatSystemControl::SaveJsonWithJobj(now[0]);
    // With false and a progress copy present, that copy becomes the manifest. It now lists both
    // assets, so the next comparison finds nothing to do.
    FloatSystemControl::SaveServerJson(false);
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
    EXPECT_TRUE(FloatSystemControl::CheckFloatSystemJson(server).empty());
}

TEST_F(FloatSystemControlTest, ServerSaveAdoptsTheServerManifestButKeepsUnfetchedHallAssets) {
    Write("FloatSystem.json", Manifest({System("Shop", {Asset("Float/Shop/a.abpack", "1.0", "Hall"),
                                                         Asset("Float/Shop/b.abpack", "1.0", "Hall")})})
                                  .dump());
    Touch("Float/Shop/a.abpack");
    Touch("Float/Shop/b.abpack");
    const std::string server = Manifest({System("Shop", {Asset("Float/Shop/a.abpack", "2.0", "Hall"),
                                                         Asset("Float/Shop/b.abpack", "2.0", "Hall"),
                                                         Asset("Float/Shop/c.abpack", "2.0", "Hall", "Hall")})})
                                   .dump();
    // Nothing is due at start-up: a and b are newer with the update type "Hall", and c is new with
    // the first-download type "Hall".
    EXPECT_TRUE(FloatSystemControl::CheckFloatSystemJson(server).empty());
    // Stops the test here if the list is short, since its first element is used below.
    ASSERT_EQ(HallList("Shop").size(), 3u);
    // The hall fetched only a.
    FloatSystemControl::SaveJsonWithJobj((*FloatSystemControl::needDownloadAtHallScene_SystemKey_AssetsPath_Dic.Find("Shop"))[0]);
    // With true the server's manifest is adopted, but assets still waiting for the hall are saved
    // as the device last had them.
    FloatSystemControl::SaveServerJson(true);

    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
    const FloatJson saved = ReadJson("FloatSystem.json");
    // a was recorded and moves to 2.0, b goes back to its device version 1.0, and c is left out
    // because the device never had it. Saving b as 2.0 would make the versions equal, and the hall
    // would never fetch it.
    EXPECT_EQ(saved, Manifest({System("Shop", {Asset("Float/Shop/a.abpack", "2.0", "Hall"),
                                               Asset("Float/Shop/b.abpack", "1.0", "Hall")})}));
    // So the next start lists b and c for the hall again.
    FloatSystemControl::CheckFloatSystemJson(server);
    EXPECT_EQ(HallList("Shop"), (std::vector<std::string>{"Float/Shop/b.abpack", "Float/Shop/c.abpack"}));
}

TEST_F(FloatSystemControlTest, ServerSaveWithNothingPendingWritesTheServerTextAsIs) {
    Write("FloatSystem.json", Manifest({System("S", {})}).dump());
    // The unusual spacing and the extra key would not survive being parsed and written again in a
    // standard form, so an exact match proves that the text was copied unchanged.
    const std::string server = "[ {\"name\": \"S\", \"assets\": [], \"extra\": 1} ]";
    FloatSystemControl::CheckFloatSystemJson(server);
    Write(FloatSystemControl::kProgressName, "[]");
    FloatSystemControl::SaveServerJson(true);
    EXPECT_EQ(Read("FloatSystem.json"), server);
    // The progress copy has to go, because it would be read in place of the newly saved manifest
    // at the next start.
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
}

TEST_F(FloatSystemControlTest, SaveWithFailuresMakesTheProgressCopyTheManifest) {
    Write("FloatSystem.json", "[]");
    FloatSystemControl::CheckFloatSystemJson(Manifest({}).dump());
    const std::string progress = Manifest({System("S", {Asset("F/a.abpack", "1.0")})}).dump(2);
    Write(FloatSystemControl::kProgressName, progress);
    // The server's text is in memory too, but with false the progress copy wins, so the manifest
    // lists what was really downloaded.
    FloatSystemControl::SaveServerJson(false);
    EXPECT_EQ(Read("FloatSystem.json"), progress);
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
}

TEST_F(FloatSystemControlTest, ServerSaveDoesNothingWithoutOrWithABrokenServerText) {
    Write("FloatSystem.json", "[]");
    Write(FloatSystemControl::kProgressName, "[1]");
    // No comparison has run, so there is no server text to adopt and both files stay as they are.
    FloatSystemControl::SaveServerJson(true);  // never fetched
    EXPECT_EQ(Read("FloatSystem.json"), "[]");

    FloatSystemControl::CheckFloatSystemJson("<html>maintenance</html>");
    // The text is checked before any file is replaced or removed. A page that is not JSON
    // therefore costs neither the old manifest nor the recorded progress.
    FloatSystemControl::SaveServerJson(true);
    EXPECT_EQ(Read("FloatSystem.json"), "[]");
    EXPECT_EQ(Read(FloatSystemControl::kProgressName), "[1]");  // recorded progress is kept
    EXPECT_TRUE(log.Contains("not saved", engine::LogType::Error));
}

TEST_F(FloatSystemControlTest, MoveMakesTheProgressCopyTheManifestOnlyWhenThereIsOne) {
    Write("FloatSystem.json", "[\"old\"]");
    // There is no progress copy yet, so the existing manifest must not be touched or removed.
    FloatSystemControl::MoveFloatSystemJson();
    EXPECT_EQ(Read("FloatSystem.json"), "[\"old\"]");
    Write(FloatSystemControl::kProgressName, "[\"new\"]");
    FloatSystemControl::MoveFloatSystemJson();
    EXPECT_EQ(Read("FloatSystem.json"), "[\"new\"]");
    EXPECT_FALSE(Exists(FloatSystemControl::kProgressName));
    // Removing the manifest covers the move when there is no file to replace.
    fs::remove(P("FloatSystem.json"));
    Write(FloatSystemControl::kProgressName, "[\"only\"]");
    FloatSystemControl::MoveFloatSystemJson();
    EXPECT_EQ(Read("FloatSystem.json"), "[\"only\"]");
}

TEST_F(FloatSystemControlTest, ASecondComparisonStartsTheHallListsAfresh) {
    Write("FloatSystem.json", Manifest({System("Shop", {Asset("F/a.abpack", "1.0", "Hall")})}).dump());
    Touch("F/a.abpack");
    const std::string server = Manifest({System("Shop", {Asset("F/a.abpack", "2.0", "Hall")})}).dump();
    FloatSystemControl::CheckFloatSystemJson(server);
    // The second call must rebuild the lists and pairings from the files; leftovers from the first
    // would describe a manifest that is no longer in memory.
    FloatSystemControl::CheckFloatSystemJson(server);
    EXPECT_EQ(HallList("Shop"), std::vector<std::string>{"F/a.abpack"});
    // A record against the second comparison lands in the manifest it read.
    FloatSystemControl::SaveJsonWithJobj(Asset("F/a.abpack", "2.0", "Hall"));
    EXPECT_EQ(ReadJson(FloatSystemControl::kProgressName)[0]["assets"][0]["Version"], "2.0");
}

TEST_F(FloatSystemControlTest, HallListsHoldEachEntryOnce) {
    Write("FloatSystem.json", Manifest({System("Shop", {})}).dump());
    FloatSystemControl::CheckFloatSystemJson(Manifest({System("Shop", {Asset("F/n.abpack", "1.0", "Hall", "Hall")})}).dump());
    // The comparison has already listed this exact entry, so adding it again changes nothing.
    FloatSystemControl::DownWithUpdateType("F/n.abpack", Asset("F/n.abpack", "1.0", "Hall", "Hall"), false);
    EXPECT_EQ(HallList("Shop"), std::vector<std::string>{"F/n.abpack"});
    // Entries are compared as a whole and not by file name. Version 1.1 makes this a different
    // entry, so the same file is listed twice.
    FloatSystemControl::DownWithUpdateType("F/n.abpack", Asset("F/n.abpack", "1.1", "Hall", "Hall"), false);
    EXPECT_EQ(HallList("Shop"), (std::vector<std::string>{"F/n.abpack", "F/n.abpack"}));
}

TEST_F(FloatSystemControlTest, AssetsOfASystemAreListedFromAManifestFile) {
    const std::string path = P("Lists/FloatSystem.json");
    // "Pets" appears twice on purpose: the assets of both blocks are joined in file order, giving
    // a, b, c.
    Write("Lists/FloatSystem.json", Manifest({System("Pets", {Asset("a", "1.0"), Asset("b", "1.0")}),
                                              System("Shop", {Asset("s", "1.0")}),
                                              System("Pets", {Asset("c", "1.0")})})
                                        .dump());
    EXPECT_EQ(FloatSystemControl::GetAssetsArrWithSystemName(path, "Pets"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(FloatSystemControl::GetAssetsArrWithSystemName(path, "None").empty());

    // A file of 10 bytes or less is thrown away.
    Write("Lists/FloatSystem.json", "[]");
    // "[]" has 2 bytes, so it falls under the size limit and the file is deleted without being
    // used.
    EXPECT_TRUE(FloatSystemControl::GetAssetsArrWithSystemName(path, "Pets").empty());
    EXPECT_FALSE(Exists("Lists/FloatSystem.json"));

    // A missing file: its folder is made, nothing listed.
    EXPECT_TRUE(FloatSystemControl::GetAssetsArrWithSystemName(P("New/Dir/FloatSystem.json"), "Pets").empty());
    EXPECT_TRUE(fs::is_directory(P("New/Dir")));

    Write("Lists/FloatSystem.json", "[{\"name\": broken json here");
    // This text is longer than 10 bytes and gets as far as parsing. The error reaches the caller
    // here, whereas the comparison logs such errors and returns.
    EXPECT_ANY_THROW(FloatSystemControl::GetAssetsArrWithSystemName(path, "Pets"));
}

TEST_F(FloatSystemControlTest, AssetListRefusesPathsOutsideTheDataFolder) {
    // The file holds only 2 bytes, so an accepted path would lead to its deletion. That it still
    // exists at the end shows that the path is refused before the size rule applies.
    const fs::path outside = temp_.path() / "outside" / "victim.json";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "[]";
    // The refused paths are an absolute one outside the data folder, one that climbs out of it,
    // the folder itself and an empty one.
    for (const std::string& path : {outside.string(), persistentDir() + "/../outside/victim.json", persistentDir(),
                                    std::string()}) {
        EXPECT_TRUE(FloatSystemControl::GetAssetsArrWithSystemName(path, "Pets").empty()) << path;
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(log.Contains("refused manifest path", engine::LogType::Error));
}

}  // namespace

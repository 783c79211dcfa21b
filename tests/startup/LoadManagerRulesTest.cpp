// The start-up's rules as tables, each case a real start against the loopback resource server: what the
// update queue holds and in which order, the per-file labels and the bar's cap through the download loop,
// its hot-update events, and the status texts of the table loading and the connections.
#include "support/startup/LoadManagerFixture.h"

#include "services/sdk/SdkRecorder.h"
#include "startup/Helper.h"

#include <utility>

using namespace apptest;
using bingo::GameManager;

namespace {

// With the header row alone the table loading has nothing to read, so the tests that store it
// depend only on the queue and the download loop.
const std::string kControl = "CSVModel,CSVReadMethodName,TableName\r\n";

// The three parameterised suites below derive from this class and add their own case type; the
// plain test uses it directly.
class LoadManagerRulesTest : public LoadManagerFixture {
protected:
    // Steps until the queue is built and its download began, or nothing was queued and the connections came.
    bool RunToQueue() {
        return StepUntil([&] { return lm_->hasBeganDownLoad || lm_->hallConnectRequests > 0; });
    }
    // Reads the counter text under the small progress bar. The scene must be started first,
    // because neither the child nor its text component is checked.
    std::string Label() const {
        engine::Transform* num = lm_->SmallProgress->transform()->Find("NumText");
        return num->gameObject()->GetComponent<engine::Text>()->text();
    }
    // GetFileHash works on a file, so the text is written to a scratch file first. Each call
    // overwrites the same file, which is fine because only the returned hash is kept.
    std::string HashOf(const std::string& text) {
        const std::string path = (temp_.path() / "hash.bin").string();
        Write(path, text);
        return bingo::Helper::GetFileHash(path);
    }
};

// --- What the queue holds.

struct QueueCase {
    const char* what;
    const char* stored;  // stored "version.txt"; empty: a first start from the shipped content
    const char* served;  // the server's version
    std::vector<std::string> storedRows;  // content list rows "FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash"
    // Left empty in the cases with equal versions: there the queue is built from the stored list,
    // so the server's rows play no part.
    std::vector<std::string> serverRows;
    std::vector<std::string> localFiles;  // present under the data folder (stored) or in the shipped content
    // Goes into the LuaNotFound_Path setting before the start; 1 asks for the script zip even when
    // the versions are equal.
    int luaNotFound;
    std::vector<std::string> queue;  // asset names, in order
};

// The case with mixed rows shows the rules together. n.txt is not in the stored list, d.txt is
// necessary and missing on disk, and a.txt went from 1.0.0 to 1.0.1, so these three are queued in
// server order. c.txt has equal versions and b.txt fell from 1.0.5 to 1.0.4, so both stay out.
// Whenever the version grows, the script zip, the list and version.txt close the queue, even if
// the two lists are identical.
const QueueCase kQueueCases[] = {
    {"same version, all there", "2.0.0", "2.0.0", {"a.txt,,1.0.0,0,", "b/c.txt,,1.0.0,1,"}, {},
     {"a.txt", "b/c.txt"}, 0, {}},
    {"same version, a necessary file missing", "2.0.0", "2.0.0", {"a.txt,,1.0.0,1,", "b/c.txt,,1.0.0,1,"}, {},
     {"a.txt"}, 0, {"c.txt"}},
    {"same version, an optional file missing", "2.0.0", "2.0.0", {"a.txt,,1.0.0,0,", "b/c.txt,,1.0.0,1,"}, {},
     {"b/c.txt"}, 0, {}},
    {"same version, a script was missing", "2.0.0", "2.0.0", {"a.txt,,1.0.0,0,"}, {}, {"a.txt"}, 1,
     {"LuaScript.zip"}},
    {"same version, missing bundle and file in table order", "2.0.0", "2.0.0",
     {"x/y.abpack,x,1.0.0,1,", "a.txt,,1.0.0,1,"}, {}, {}, 0, {"y.abpack", "a.txt"}},
    {"grown version, identical list", "2.0.0", "2.0.1", {"a.txt,,1.0.0,0,"}, {"a.txt,,1.0.0,0,"}, {"a.txt"}, 0,
     {"LuaScript.zip", "AllVersion.csv", "version.txt"}},
    {"grown version: newer, new and necessary-missing rows in server order; older and equal rows not", "2.0.0",
     "2.0.1", {"a.txt,,1.0.0,0,", "b.txt,,1.0.5,0,", "c.txt,,1.0.0,0,", "d.txt,,1.0.0,1,"},
     {"n.txt,,1.0.0,0,", "d.txt,,1.0.0,1,", "c.txt,,1.0.0,0,", "b.txt,,1.0.4,0,", "a.txt,,1.0.1,0,"},
     {"a.txt", "b.txt", "c.txt"}, 0, {"n.txt", "d.txt", "a.txt", "LuaScript.zip", "AllVersion.csv", "version.txt"}},
    {"grown version: a row without a file name part is not queued", "2.0.0", "2.0.1", {},
     {"dir/,,1.0.0,0,", "e.txt,,1.0.0,0,"}, {}, 0, {"e.txt", "LuaScript.zip", "AllVersion.csv", "version.txt"}},
};

class QueueRules : public LoadManagerRulesTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(QueueRules, TheQueueHoldsExactlyItsItemsInOrder) {
    const QueueCase& c = GetParam();
    std::map<std::string, std::string> files;
    // Every local file gets some content of its own. The list and the control table are set after
    // this loop, so they would win over a case that names the same path.
    for (const auto& f : c.localFiles) files[f] = "local " + f;
    files["config/AllVersion.csv"] = ContentList(c.storedRows);
    files["config/LoadCSVControl.csv"] = kControl;
    if (std::string(c.stored).empty()) {
        Ship(c.served, files);
    } else {
        Ship(c.stored, {});
        Store(c.stored, files);
    }
    engine::Prefs::SetInt("LuaNotFound_Path", c.luaNotFound);
    Serve(c.served, {{"config/AllVersion.csv", ContentList(c.serverRows)}});
    StartLoadScene();
    // Cases with an empty queue end through the connection request, the others through the start
    // of the download. The queue is complete in both.
    ASSERT_TRUE(RunToQueue()) << status();
    EXPECT_EQ(QueueNames(), c.queue);
    // The flag must be cleared by the time the queue is built, in the case that set it to 1 as
    // well as in those that did not.
    EXPECT_EQ(engine::Prefs::GetInt("LuaNotFound_Path"), 0);
    for (const auto& item : lm_->loadQuene) {
        // The row "x/y.abpack,x,1.0.0,1," splits into the asset name y.abpack, the manifest name x
        // and the save folder x.
        if (item.AssetName == "y.abpack") {
            EXPECT_EQ(item.AssetsMainfiestName, "x");
            EXPECT_EQ(item.SaveLocalPath, P("x"));
        }
        if (item.AssetName == "AllVersion.csv") {
            EXPECT_EQ(item.SaveLocalPath, P("config"));
        }
        // These two are saved directly in the data folder, while the list goes into its config
        // folder.
        if (item.AssetName == "LuaScript.zip" || item.AssetName == "version.txt") {
            EXPECT_EQ(item.SaveLocalPath, persistentDir());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueRules, ::testing::ValuesIn(kQueueCases));

TEST_F(LoadManagerRulesTest, RightAfterTheUnpackANewerRowCountsOnlyWhenItsFileIsMissingOrDiffers) {
    const std::string same = HashOf("shipped same");
    Ship("2.0.0", {{"config/AllVersion.csv", ContentList({"s.txt,,1.0.0,0,", "d.txt,,1.0.0,0,", "e.txt,,1.0.0,0,",
                                                            "m.txt,,1.0.0,0,"})},
                   {"config/LoadCSVControl.csv", kControl},
                   {"s.txt", "shipped same"},
                   {"d.txt", "shipped old"},
                   {"e.txt", "shipped"}});
    Serve("2.0.1", {{"config/AllVersion.csv", ContentList({"s.txt,,1.0.1,0," + same, "d.txt,,1.0.1,0," + same,
                                                             "e.txt,,1.0.1,0,", "m.txt,,1.0.1,0," + same})}});
    StartLoadScene();
    ASSERT_TRUE(RunToQueue()) << status();
    // Makes sure that the start really took the unpack path, since the rule under test belongs to
    // it.
    ASSERT_TRUE(lm_->IsDecompressionAssetsZip);
    EXPECT_EQ(QueueNames(), (std::vector<std::string>{"d.txt", "e.txt", "m.txt", "LuaScript.zip", "AllVersion.csv",
                                                      "version.txt"}))
        << "same hash kept; other hash, no hash and no file fetched";
}

// --- The download loop: labels, the bar's cap and the hot-update events.

struct LoopCase {
    const char* what;
    int changedFiles;     // the queue holds these and the three closing items
    // Stored as English text 54025 before the start. An empty text makes the label fall back to
    // "Loading".
    const char* label54025;
    std::vector<float> targets;  // after each finished item but the last
};

// Each finished item raises the target by 0.02 up to 0.88. With three changed files there are six
// items, so the targets after the first five are 0.82, 0.84, 0.86, 0.88 and 0.88 again, and the
// sixth sets 0.9.
const LoopCase kLoopCases[] = {
    {"three closing items", 0, "T54025", {0.82f, 0.84f}},
    {"six items: the bar stops at 0.88", 3, "T54025", {0.82f, 0.84f, 0.86f, 0.88f, 0.88f}},
    {"no label text", 1, "", {0.82f, 0.84f, 0.86f}},
};

class DownloadLoop : public LoadManagerRulesTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(DownloadLoop, LabelsCountTheItemsAndTheBarCreepsToItsCap) {
    const LoopCase& c = GetParam();
    bingo::csvquorvale_language_base::languageDic["english"][54025] = c.label54025;
    const std::string label = std::string(c.label54025).empty() ? "Loading" : c.label54025;
    std::vector<std::string> stored, served;
    std::map<std::string, std::string> serverFiles;
    // Each file is listed as 1.0.0 in the stored list and 1.0.1 in the served one, so all of them
    // are queued.
    for (int i = 0; i < c.changedFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        stored.push_back(name + ",,1.0.0,0,");
        served.push_back(name + ",,1.0.1,0,");
        serverFiles[name] = "new " + name;
    }
    Ship("2.0.0", {});
    Store("2.0.0", {{"config/AllVersion.csv", ContentList(stored)}, {"config/LoadCSVControl.csv", kControl}});
    serverFiles["config/AllVersion.csv"] = ContentList(served);
    // The zip has to be a real archive: it comes before the list and version.txt, and the loop
    // must get past it to reach the last item.
    serverFiles["LuaScript.zip"] = MakeZip("LuaScript.zip", {{"ui/Main.lua.txt", "return 1"}});
    Serve("2.0.1", serverFiles);
    StartLoadScene();
    ASSERT_TRUE(StepUntil([&] { return lm_->hasBeganDownLoad; })) << status();
    const std::size_t n = lm_->loadQuene.size();
    ASSERT_EQ(n, static_cast<std::size_t>(c.changedFiles + 3));

    // The first label is read before any item has finished, so it shows a count of 0.
    std::vector<std::string> labels{Label()};
    std::vector<float> targets;
    int seen = 0;
    // The condition also does the recording. It runs between steps and notes the label and the
    // target whenever the index has moved. Two items finishing in the same step would leave one
    // entry too few, which the size checks below would catch.
    ASSERT_TRUE(StepUntil([&] {
        if (lm_->downloadIndex != seen) {
            seen = lm_->downloadIndex;
            labels.push_back(Label());
            targets.push_back(lm_->targetPorgressPrecent);
        }
        return seen == static_cast<int>(n);
    })) << status();
    std::vector<std::string> expectedLabels;
    // The loop runs up to and including n because the label at 0 counts too: three items give 0/3,
    // 1/3, 2/3 and 3/3.
    for (std::size_t i = 0; i <= n; ++i) expectedLabels.push_back(label + " " + std::to_string(i) + "/" + std::to_string(n));
    EXPECT_EQ(labels, expectedLabels);
    ASSERT_EQ(targets.size(), n);
    // The last target is left out here and checked on its own, as the case table holds one value
    // fewer than there are items.
    for (std::size_t i = 0; i + 1 < n; ++i) EXPECT_NEAR(targets[i], c.targets[i], 1e-6f) << "after item " << i + 1;
    EXPECT_EQ(targets.back(), 0.9f) << "the last item sets 0.9";

    const auto starts = bingo::sdk::SdkRecorder::CallsOf("EventTracking", "Track");
    const bingo::sdk::SdkCall* start = nullptr;
    // Other events may go through Track as well, so the right call is picked by its event name.
    // The pointer refers into starts, which has to stay in scope.
    for (const auto& call : starts) {
        if (call.args["event"] == "HotUpdate_Start") start = &call;
    }
    ASSERT_NE(start, nullptr);
    // The count is sent as a string, not as a number: three items give {"fileCount":"3"}.
    EXPECT_EQ(start->args["properties"].dump(), R"({"fileCount":")" + std::to_string(n) + R"("})");
    const auto overs = bingo::sdk::SdkRecorder::CallsOf("EventTracking", "TrackKey");
    ASSERT_EQ(overs.size(), 1u);
    EXPECT_EQ(overs[0].args["event"], "HotUpdate_Over");
}

INSTANTIATE_TEST_SUITE_P(Cases, DownloadLoop, ::testing::ValuesIn(kLoopCases));

// --- Status texts of the table loading and the connections.

struct TablesCase {
    const char* what;
    const char* control;  // control table text; null: no control table
    bool hallOpens;       // the hall connection reports open before 10 s
    std::vector<std::string> statuses;  // from the table loading on
    // True when the hall connection is requested and the game counts as initialised; the test
    // expects both to agree.
    bool connects;
};

// A missing control table and a missing listed table show the same text 54019 but end differently:
// without a control table the start goes on to the connections, while a listed table that cannot
// be found stops it. Text 54021 appears only where the hall has not opened in time. Rows without a
// reader name are passed over.
const TablesCase kTablesCases[] = {
    {"every listed table there", "CSVModel,CSVReadMethodName,TableName\r\ncsvIpModel,ReadFromCSV,Mod_Ip.csv\r\n", false,
     {T(54007), T(54006), T(54021)}, true},
    {"the hall opens in time", "CSVModel,CSVReadMethodName,TableName\r\ncsvIpModel,ReadFromCSV,Mod_Ip.csv\r\n", true,
     {T(54007), T(54006)}, true},
    {"only rows without a reader", "CSVModel,CSVReadMethodName,TableName\r\n,,\r\n,,x.csv\r\n", false,
     {T(54007), T(54006), T(54021)}, true},
    {"no control table", nullptr, false, {T(54019), T(54006), T(54021)}, true},
    {"a listed table missing", "CSVModel,CSVReadMethodName,TableName\r\ncsvIpModel,ReadFromCSV,Nothing.csv\r\n", false,
     {T(54019)}, false},
};

class TableStatus : public LoadManagerRulesTest, public ::testing::WithParamInterface<TablesCase> {};

TEST_P(TableStatus, TheStatusLineFollowsTheTablesAndTheHallConnection) {
    const TablesCase& c = GetParam();
    // The address table is stored in every case, so "Nothing.csv" is the only listed table that
    // cannot be found.
    std::map<std::string, std::string> files{{"config/AllVersion.csv", ContentList({})}, {"config/Mod_Ip.csv", IpTable()}};
    if (c.control) files["config/LoadCSVControl.csv"] = c.control;
    Ship("2.0.0", {});
    Store("2.0.0", files);
    Serve("2.0.0", {{"config/AllVersion.csv", ContentList({})}});
    StartLoadScene();
    std::vector<std::string> statuses;
    bool tables = false;
    // Records a status only when it differs from the last one recorded, and only from the first
    // table text on. Earlier texts, such as those of the version check, are left out.
    auto note = [&] {
        const std::string& s = status();
        if (s == T(54007) || s == T(54019)) tables = true;
        if (tables && (statuses.empty() || statuses.back() != s)) statuses.push_back(s);
    };
    ASSERT_TRUE(StepUntil([&] {
        note();
        return tables;
    })) << status();
    // These 360 steps stand for 12 seconds at 30 steps a second, long enough to pass the 10
    // seconds the hall has to open.
    for (int i = 0; i < 30 * 12; ++i) {
        // The flag rises only after the connection was requested, as a real answer would.
        if (c.hallOpens && lm_->hallConnectRequests > 0) bingo::NetLobby::hallNetHasOpen = true;
        Step(1);
        note();
    }
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(lm_->hallConnectRequests > 0, c.connects);
    EXPECT_EQ(GameManager::hasInitGame, c.connects);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableStatus, ::testing::ValuesIn(kTablesCases));

}  // namespace

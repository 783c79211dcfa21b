// Table download: a real loopback HTTP server serving the tables, the file stored under "config" as
// "tmp_" + its name, and the rows parsed from it.
#include "content/ReadTableHandle.h"

#include "config/CsvMgr.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "base/AppState.h"
#include "base/Paths.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bingo::ReadTableHandle;
namespace fs = std::filesystem;

// Fetches tables from a local HTTP server through ReadTableHandle and checks the stored file, the
// parsed rows and the log. Serve puts a file under the server's root, Run drives the download
// routine frame by frame until it ends, and Column and ReadLocal inspect the outcome. The handle
// and the CSV cache are static and outlive a test, so the fixture clears them before each one.
class TableOwner : public engine::Component {};

class ReadTableHandleTest : public testsupport::EngineFixture {
protected:
    // temp_ comes from the base class and so exists before server_ is built on a folder inside it.
    // Without the two resets, rows from an earlier test would still be in the shared handle or
    // cache.
    ReadTableHandleTest() : server_((temp_.path() / "server").string()) {
        ReadTableHandle::ResetStatics();
        bingo::CsvMgr::AllCsvDic.clear();
    }
    ~ReadTableHandleTest() override {
        // Clearing again keeps this test's rows from reaching later tests in the same process.
        bingo::CsvMgr::AllCsvDic.clear();
    }

    // A file stored as "res/x.csv" is requested as "/files/res/x.csv". Serving the same name again
    // replaces it for later requests.
    void Serve(const std::string& rel, const std::string& bytes) const {
        const fs::path p = temp_.path() / "server" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string ReadLocal(const std::string& rel) const {
        // A missing file gives an empty string, so comparisons here expect real content.
        std::ifstream in(persistentDir() + "/" + rel, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Runs the routine on a component and steps frames until it ends (requests finish on a worker).
    void Run(engine::Routine routine) {
        // Every call makes its own owner object, so one test can run several routines in turn.
        auto* owner = engine::GameObject::Create("Owner")->AddComponent<TableOwner>();
        const auto handle = owner->StartRoutine(std::move(routine));
        // The limit is real time, not a number of frames, because the request finishes on another
        // thread whatever the frame rate.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (handle.running()) {
            // On a timeout this leaves Run only; the calling test continues with the failure
            // recorded.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the routine did not end";
            Step(1);
            // The short pause gives the worker time to progress instead of spinning through
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<std::string> Column(const std::string& column) const {
        std::vector<std::string> cells;
        // The cells are copied into strings, so the result stays valid when a later fetch installs
        // another table.
        for (const auto& row : *ReadTableHandle::Instance.table) cells.emplace_back(row.At(column));
        return cells;
    }

    testsupport::LoopbackHttpServer server_;
    testsupport::LogCapture log{true};
};

// The line ends are part of the comparison: the stored file must match these bytes exactly, with
// no conversion.
const std::string kListV1 = "FileName,Version\r\nLuaScript.zip,1.0\r\nHall/a.abpack,1.2\r\n";
const std::string kListV2 = "FileName,Version\r\nLuaScript.zip,2.0\r\n";

TEST_F(ReadTableHandleTest, StoresTheTableAsTmpUnderConfigReplacingAnOlderCopy) {
    Serve("res/config/AllVersion.csv", kListV1);
    fs::create_directories(persistentDir() + "/config");
    // The older copy has other columns and values, so any remainder of it would show in the bytes
    // or the rows.
    std::ofstream(persistentDir() + "/config/tmp_AllVersion.csv") << "old,copy\r\n1,2\r\n";

    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/files/res/config/AllVersion.csv")));

    EXPECT_EQ(ReadLocal("config/tmp_AllVersion.csv"), kListV1);
    EXPECT_EQ(Column("FileName"), (std::vector<std::string>{"LuaScript.zip", "Hall/a.abpack"}));
    EXPECT_EQ(Column("Version"), (std::vector<std::string>{"1.0", "1.2"}));
    // Nothing else was written beside it (no temporary left over).
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(persistentDir() + "/config")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"tmp_AllVersion.csv"});
}

TEST_F(ReadTableHandleTest, AFailingRequestLeavesTheTableAndTheFolderAlone) {
    // Nothing has been served yet, which is what produces the 404. The table must be empty but
    // still present, since it is dereferenced next.
    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/files/res/config/AllVersion.csv")));  // 404
    EXPECT_TRUE(ReadTableHandle::Instance.table->empty());
    EXPECT_FALSE(fs::exists(persistentDir() + "/config/tmp_AllVersion.csv"));

    Serve("res/config/AllVersion.csv", kListV1);
    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/files/res/config/AllVersion.csv")));
    // Two rows are loaded first so that the failures below have something to lose.
    ASSERT_EQ(ReadTableHandle::Instance.table->size(), 2u);
    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/status/500")));
    EXPECT_EQ(ReadTableHandle::Instance.table->size(), 2u);  // the previous rows stay
    // Here no HTTP answer arrives at all, a different failure from the error statuses above, but
    // the rows must survive it too.
    Run(ReadTableHandle::Instance.DownLoadTableAndRead("http://127.0.0.1:1/config/AllVersion.csv"));  // dead server
    EXPECT_EQ(ReadTableHandle::Instance.table->size(), 2u);
    EXPECT_TRUE(log.Contains("ReadTableHandle: ", engine::LogType::Error));
}

TEST_F(ReadTableHandleTest, ASecondFetchInOneRunGivesTheNewRows) {
    Serve("res/config/AllVersion.csv", kListV1);
    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/files/res/config/AllVersion.csv")));
    // This keeps hold of the first table. The second fetch must install a new one, not edit the
    // rows in place, or the size check on it would fail.
    const auto first = ReadTableHandle::Instance.table;
    Serve("res/config/AllVersion.csv", kListV2);
    Run(ReadTableHandle::Instance.DownLoadTableAndRead(server_.Url("/files/res/config/AllVersion.csv")));

    EXPECT_EQ(ReadLocal("config/tmp_AllVersion.csv"), kListV2);
    EXPECT_EQ(Column("Version"), std::vector<std::string>{"2.0"});
    EXPECT_EQ(first->size(), 2u);  // a holder of the earlier table keeps it
    // The cache answers the new parse to other readers too.
    EXPECT_EQ(bingo::CsvMgr::ReadLocalCsv("/config/tmp_AllVersion.csv")->size(), 1u);
}

TEST_F(ReadTableHandleTest, AFileNameThatCouldLeaveTheFolderIsNeverFetched) {
    Serve("res/x.csv", kListV1);
    // The name is what follows the last forward slash, so the backslashes in the first address
    // stay inside it. The second has a colon in its name.
    for (const std::string& url : {server_.Url("/files/res/..\\..\\x.csv"), server_.Url("/files/res/a:b.csv")}) {
        Run(ReadTableHandle::Instance.DownLoadTableAndRead(url));
        Run(ReadTableHandle::Instance.ReadLocalTable(url));
    }
    // Zero requests shows that the name is checked before anything is sent, in both routines.
    EXPECT_EQ(server_.fileRequests(), 0);
    EXPECT_TRUE(ReadTableHandle::Instance.table->empty());
    EXPECT_TRUE(log.Contains("..\\..\\x.csv", engine::LogType::Error));
}

TEST_F(ReadTableHandleTest, ReadLocalTableUsesTheFetchOnlyAsAGate) {
    Serve("res/config/Gate.csv", "Id,Name\r\n9,served\r\n");
    fs::create_directories(persistentDir() + "/config");
    // The local rows have ids 1 and 2 and the served one has 9, so the result shows which source
    // was read.
    std::ofstream(persistentDir() + "/config/Gate.csv", std::ios::binary) << "Id,Name\r\n1,local\r\n2,local\r\n";

    Run(ReadTableHandle::Instance.ReadLocalTable(server_.Url("/files/res/config/Missing.csv")));  // 404: gate shut
    EXPECT_TRUE(ReadTableHandle::Instance.table->empty());

    // The request has to succeed, but the rows then come from the local file of the same name,
    // without the "tmp_" prefix.
    Run(ReadTableHandle::Instance.ReadLocalTable(server_.Url("/files/res/config/Gate.csv")));
    EXPECT_EQ(Column("Name"), (std::vector<std::string>{"local", "local"}));
    EXPECT_EQ(ReadLocal("config/Gate.csv"), "Id,Name\r\n1,local\r\n2,local\r\n");  // the fetched bytes unused
    EXPECT_TRUE(log.Contains("2 rows"));
}

}  // namespace

// Script entry points of the float-system manifest, its records and the table download.
#include "content/FloatSystemControl.h"
#include "content/ReadTableHandle.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "support/lua/LuaTestFixture.h"
#include "startup/GameManager.h"
#include "support/web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <chrono>
#include <string>
#include <thread>

namespace {

using bingo::FloatJson;
using bingo::FloatSystemControl;

// A component with no behaviour of its own; it gives a script something to pass as the owner
// argument of DownLoadTableAndRead.
class ScriptOwner : public engine::Component {};

class FloatSystemBindingsTest : public bingotest::LuaTest {
protected:
    FloatSystemBindingsTest() {
    }
    // AllCsvDic is static, so entries left by one test would still be there for the next one in
    // the same process.
    ~FloatSystemBindingsTest() override {
        bingo::GameManager::AllCsvDic.clear();
    }

    // Takes a path relative to the persistent directory. The parent directories are made first
    // because an ofstream does not create them. The stream is a temporary, so the file is flushed
    // and closed before the method returns and a script can read it at once.
    void Write(const std::string& rel, const std::string& bytes) const {
        const auto p = std::filesystem::path(persistentDir()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, not an error, so a missing file shows up
    // as a failed comparison in the test. Binary mode keeps "\r\n" as it was written.
    std::string Read(const std::string& rel) const {
        std::ifstream in(persistentDir() + "/" + rel, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

// One asset for each of the two update types used here. Against a local "Shop" with no assets both
// count as new: b.abpack ("Load") comes back from CheckFloatSystemJson, while a.abpack ("Hall")
// goes into the hall dictionary under "Shop".
const char* kServer = R"([{"name":"Shop","assets":[
  {"FileName":"F/a.abpack","Version":"2.0","UpdateType":"Hall","FirstDownloadType":"Hall","Size":12},
  {"FileName":"F/b.abpack","Version":"1.0","UpdateType":"Load","FirstDownloadType":"Load"}]}])";

TEST_F(FloatSystemBindingsTest, ScriptsCompareReadHallListsAndRecord) {
    Write("FloatSystem.json", R"([{"name":"Shop","assets":[]}])");
    // The [==[ form is needed because the JSON ends in "]". Inside plain [[ ]] that bracket would
    // pair with the first closing one, cutting the text one character short and leaving a stray
    // "]" behind.
    Run(std::string("server = [==[") + kServer + "]==]");
    // The check comes first, and the dictionaries and arrays are read after it. Indices on the
    // script side start at 1, so now[1] is the first record. That same record is handed back to
    // SaveJsonWithJobj before MoveFloatSystemJson, and the file is examined further down.
    Run(R"(
        local now = FloatSystemControl.CheckFloatSystemJson(server)
        nowCount = #now
        nowName = now[1].FileName
        local hall = FloatSystemControl.needDownloadAtHallScene_SystemKey_AssetsPath_Dic
        hallName = hall.Shop[1].FileName
        hallSize = hall.Shop[1].Size
        systemOfA = FloatSystemControl.FileName_SystemName_Dic["F/a.abpack"]
        localCount = #FloatSystemControl.local_JsonArr
        serverVersionOfA = FloatSystemControl.server_JsonArr[1].assets[1].Version
        FloatSystemControl.SaveJsonWithJobj(now[1])
        FloatSystemControl.MoveFloatSystemJson()
    )");
    EXPECT_EQ(Eval<int>("nowCount"), 1);
    EXPECT_EQ(Eval<std::string>("nowName"), "F/b.abpack");
    EXPECT_EQ(Eval<std::string>("hallName"), "F/a.abpack");
    EXPECT_EQ(Eval<int>("hallSize"), 12);
    EXPECT_EQ(Eval<std::string>("systemOfA"), "Shop");
    EXPECT_EQ(Eval<int>("localCount"), 1);
    EXPECT_EQ(Eval<std::string>("serverVersionOfA"), "2.0");
    // The local file began with an empty asset list, so finding b.abpack at index 0 proves that
    // the record saved by the script reached the disk.
    const FloatJson saved = FloatJson::parse(Read("FloatSystem.json"));
    EXPECT_EQ(saved[0]["assets"][0]["FileName"], "F/b.abpack");
    // The server text is kept exactly as it was passed in, line breaks included.
    EXPECT_EQ(FloatSystemControl::jsonStr_Server_, kServer);
}

TEST_F(FloatSystemBindingsTest, ScriptsListASystemsAssetsAndGetErrorsForBadFiles) {
    Write("Lists/FloatSystem.json", kServer);
    // The path stays a Lua global because the later chunks use it again; a local would end with
    // its chunk.
    Run("path = GameManager.GetPersistentDataPathWithOutFile('Lists/FloatSystem.json')");
    Run("names = FloatSystemControl.GetAssetsArrWithSystemName(path, 'Shop')");
    EXPECT_EQ(Eval<std::vector<std::string>>("names"), (std::vector<std::string>{"F/a.abpack", "F/b.abpack"}));
    // Overwrites the same file, so the path stays valid and only the content differs between the
    // call that works and the one that fails.
    Write("Lists/FloatSystem.json", "[{\"name\": not json at all");
    auto r = env().DoString("FloatSystemControl.GetAssetsArrWithSystemName(path, 'Shop')", "test");
    EXPECT_FALSE(r.ok);
    // A record that is not a table is the script's error, not a crash.
    r = env().DoString("FloatSystemControl.SaveJsonWithJobj(5)", "test");
    EXPECT_FALSE(r.ok);
}

TEST_F(FloatSystemBindingsTest, RecordsAndTheTableAreReachable) {
    Run(R"(
        local m = FloatSystemModel()
        m.name = "Pets"
        m.version = "1.0"
        m.assetsArr = {"a", "b"}
        local all = AllFloatSystemModel()
        all.modelArr = {m}
        count = #all.modelArr
        second = all.modelArr[1].assetsArr[2]
        rows = #ReadTableHandle.Instance.table
    )");
    EXPECT_EQ(Eval<int>("count"), 1);
    EXPECT_EQ(Eval<std::string>("second"), "b");
    EXPECT_EQ(Eval<int>("rows"), 0);
    // No frame is stepped here, so the failure has to come out of the call itself and not from a
    // later stage of a download.
    EXPECT_FALSE(env().DoString("ReadTableHandle.Instance:DownLoadTableAndRead('http://127.0.0.1:1/x.csv', nil)", "test").ok);
}

TEST_F(FloatSystemBindingsTest, ScriptsFetchATableOnTheirComponent) {
    const std::string served = (temp_.path() / "server").string();
    std::filesystem::create_directories(served + "/config");
    // A header and two data rows, which is why two table rows are expected below. Binary mode
    // keeps the "\r\n" bytes for the comparison with the downloaded copy.
    std::ofstream(served + "/config/Remote.csv", std::ios::binary) << "Id,Name\r\n1,one\r\n2,two\r\n";
    testsupport::LoopbackHttpServer server(served);
    auto* owner = engine::GameObject::Create("Owner")->AddComponent<ScriptOwner>();
    // ScriptOwner exists only in this test file, so it is pushed through its base type,
    // engine::Component.
    bingo::lua::Push(L(), static_cast<engine::Component*>(owner));
    lua_setglobal(L(), "owner");
    Run("ReadTableHandle.Instance:DownLoadTableAndRead('" + server.Url("/files/config/Remote.csv") + "', owner)");
    // The answer comes over a real socket, so the wait is bounded by wall-clock time and not by a
    // number of frames. Each round steps one frame and sleeps for a millisecond. If 20 seconds
    // pass, the loop just ends and the row count check below fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bingo::ReadTableHandle::Instance.table->empty() && std::chrono::steady_clock::now() < deadline) {
        Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Eval<int>("#ReadTableHandle.Instance.table"), 2);
    EXPECT_EQ(Eval<std::string>("ReadTableHandle.Instance.table[2].Name"), "two");
    // The download also leaves a copy, named with the "tmp_" prefix, whose bytes are the served
    // ones unchanged.
    EXPECT_EQ(Read("config/tmp_Remote.csv"), "Id,Name\r\n1,one\r\n2,two\r\n");
}

}  // namespace

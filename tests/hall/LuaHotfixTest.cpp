// The per-game hot-fix checker against a loopback https resource server: first use and an update of one of
// two scripts, an unchanged game, a failing script download (the version file waits for every script), and
// hostile game names, addresses and script names that must never reach outside the game's folder.
#include "hall/LuaHotfix.h"

#include "engine/core/GameObject.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaEnv.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using bingo::LuaHotfix;

std::string Folder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path.string();
}

// The scripts text is pasted unchanged into the Lua table, so callers bring their own quotes:
// passing "a", "b" yields version_lua_list = { "a", "b" }. Tests also compare the saved file with
// this text byte for byte.
std::string VersionFile(const std::string& version, const std::string& scripts) {
    return "version_code = { version = \"" + version + "\" }\n"
           "version_lua_list = { " + scripts + " }\n"
           "version_assetbundle_list = { scene = \"Game/Game5/Game5Scene/game5scene.abpack\" }\n";
}

// Everything lives below temp_: Serve writes what the server hands out, the checker downloads it
// over https into the persistent folder, and the tests read the result there. Load finishes over
// later frames, so a test steps the engine before it looks.
class LuaHotfixTest : public testsupport::EngineFixture {
protected:
    LuaHotfixTest()
        : certs_(testsupport::MakeTestCertificates(Folder(temp_.path() / "certs"), {"IP:127.0.0.1"})),
          https_(Folder(temp_.path() / "server"), certs_.certFile, certs_.keyFile) {
        // The server's certificate comes from the test's own authority; unless requests accept
        // that authority, verified https to the loopback address fails.
        engine::WebRequest::SetExtraCaFile(certs_.caFile);
        game_ = persistentDir() + "/Game/Game5";
        // Another game's files, which no check of Game5 may touch.
        temp_.Write("persistent/Game/Game9/lua/keep.txt", "kept = true");
    }

    void Serve(const std::string& relative, const std::string& bytes) { temp_.Write("server/games/" + relative, bytes); }
    void ServeGame(const std::string& version, const std::string& a, const std::string& b) {
        Serve("Game5/HotfixMain.lua.txt", VersionFile(version, "\"a\", \"b\""));
        Serve("Game5/lua/a.txt", a);
        Serve("Game5/lua/b.txt", b);
    }
    // The last segment names the game and must match the folder in game_. Url("") ends in '/',
    // which leaves the name empty.
    std::string Url(const std::string& game = "Game5") const { return https_.Url("/files/games/" + game); }

    LuaHotfix* MakeChecker() { return engine::GameObject::Create("MapNode")->AddComponent<LuaHotfix>(); }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    static std::string Global(LuaHotfix* h, const std::string& name) {
        return h->luaenv ? h->luaenv->GetGlobal<std::string>(name).value_or("<none>") : "<no interpreter>";
    }

    // Members are initialised in declaration order: https_ is built from the certificate paths, so
    // certs_ has to stay above it.
    testsupport::CertificateFiles certs_;
    testsupport::LoopbackHttpServer https_;
    std::string game_;
};

TEST_F(LuaHotfixTest, FirstUseFetchesAndRunsEveryScriptThenAChangedScriptIsFetchedAgain) {
    // Each script appends to ran, starting from '' when it is nil. The result therefore shows both
    // the order and how often each script ran: b before a would give b1a1.
    ServeGame("1.0.0", "ran = (ran or '') .. 'a1'", "ran = (ran or '') .. 'b1'");
    LuaHotfix* hotfix = MakeChecker();
    temp_.Write("persistent/Game/Game5/lua/stale.txt", "old");
    int calls = 0;
    hotfix->Load([&] { ++calls; }, Url());
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    EXPECT_TRUE(hotfix->IsNeedUpdate());
    EXPECT_EQ(hotfix->sceneABPath, "Game/Game5/Game5Scene/game5scene.abpack");
    EXPECT_EQ(Global(hotfix, "ran"), "a1b1");  // run in the map's order
    // The scripts run in the component's own interpreter, not the shared one.
    EXPECT_FALSE(bingo::LuaEnv::Shared().GetGlobal<std::string>("ran"));
    EXPECT_EQ(Read(game_ + "/HotfixMain.lua.txt"), VersionFile("1.0.0", "\"a\", \"b\""));
    EXPECT_FALSE(Exists(game_ + "/temp_HotfixMain.lua.txt"));
    EXPECT_FALSE(Exists(game_ + "/lua/stale.txt"));  // the folder was emptied first
    EXPECT_TRUE(Exists(persistentDir() + "/Game/Game9/lua/keep.txt"));

    // Same version file: no script is requested and the local scripts run.
    const int requests = https_.fileRequests();
    hotfix->Load([&] { ++calls; }, Url());
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    EXPECT_EQ(https_.fileRequests(), requests + 1);  // the version file only
    // The value is a1b1 again, not a1b1a1b1: the second Load does not carry over the globals of
    // the first.
    EXPECT_EQ(Global(hotfix, "ran"), "a1b1");
    EXPECT_FALSE(Exists(game_ + "/temp_HotfixMain.lua.txt"));

    // One script changed with a new version file: both are fetched again and the new one runs.
    ServeGame("1.0.1", "ran = (ran or '') .. 'a1'", "ran = (ran or '') .. 'b2'");
    hotfix->Load([&] { ++calls; }, Url());
    ASSERT_TRUE(StepUntil([&] { return calls == 3; }));
    EXPECT_EQ(Global(hotfix, "ran"), "a1b2");
    EXPECT_EQ(Read(game_ + "/lua/b.txt"), "ran = (ran or '') .. 'b2'");
    EXPECT_EQ(Read(game_ + "/HotfixMain.lua.txt"), VersionFile("1.0.1", "\"a\", \"b\""));
}

TEST_F(LuaHotfixTest, AFailedScriptDownloadLeavesTheVersionFileUnwrittenSoTheNextCheckFetchesAgain) {
    Serve("Game5/HotfixMain.lua.txt", VersionFile("1.0.0", "\"a\", \"missing\""));
    Serve("Game5/lua/a.txt", "ran = 'a'");
    LuaHotfix* hotfix = MakeChecker();
    testsupport::LogCapture log(true);
    int calls = 0;
    hotfix->Load([&] { ++calls; }, Url());
    // The callback never comes in this case, so the logged failure is the signal to wait for.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("LuaHotfix 脚本不存在"); }));
    Step(5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Exists(game_ + "/lua/a.txt"));  // the other script was still fetched
    // The version file marks a finished update. Only its temporary copy exists now, which is why
    // the second Load below does not take the game for current.
    EXPECT_FALSE(Exists(game_ + "/HotfixMain.lua.txt"));
    EXPECT_TRUE(Exists(game_ + "/temp_HotfixMain.lua.txt"));

    // The server now has the script: the next check finds the game outdated and completes it.
    Serve("Game5/lua/missing.txt", "ran = ran .. 'm'");
    hotfix->Load([&] { ++calls; }, Url());
    ASSERT_TRUE(StepUntil([&] { return calls == 1; }));
    // Joining 'm' to a nil ran is an error in Lua, so "am" also proves that a ran first in the
    // same interpreter.
    EXPECT_EQ(Global(hotfix, "ran"), "am");
    EXPECT_EQ(Read(game_ + "/HotfixMain.lua.txt"), VersionFile("1.0.0", "\"a\", \"missing\""));
}

TEST_F(LuaHotfixTest, HostileGameNamesAndAddressesAreRefusedBeforeAnythingIsFetchedOrDeleted) {
    ServeGame("1.0.0", "ran = 'a'", "ran = 'b'");
    // Sits directly in Game, the folder that an empty name or '.' would resolve to; emptying that
    // folder would delete it.
    temp_.Write("persistent/Game/HotfixMain.lua.txt", "keep");
    struct Case {
        const char* what;
        std::string url;
    };
    const Case cases[] = {
        {"an address ending in '/' (would empty every game's folder)", Url("") },
        {"the name '.'", Url(".")},
        {"the name '..'", Url("..")},
        {"plain http: code only over verified https", "http://127.0.0.1:" + std::to_string(https_.port()) + "/files/games/Game5"},
        {"a name with a backslash", Url("Game5\\..")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LuaHotfix* hotfix = MakeChecker();
        testsupport::LogCapture log(true);
        const int requests = https_.fileRequests();
        bool called = false;
        hotfix->Load([&] { called = true; }, c.url);
        // No condition can be waited for when nothing should happen; ten frames leave room for a
        // callback or request that must not come.
        Step(10);
        EXPECT_FALSE(called);
        EXPECT_EQ(https_.fileRequests(), requests);
        EXPECT_GT(log.Count(engine::LogType::Error), 0u);
        EXPECT_TRUE(Exists(persistentDir() + "/Game/Game9/lua/keep.txt"));
        EXPECT_TRUE(Exists(persistentDir() + "/Game/HotfixMain.lua.txt"));
    }
}

TEST_F(LuaHotfixTest, ScriptNamesThatLeaveTheGameFolderFailTheirScriptAndWriteNothingOutside) {
    // Three ways out of the folder: climbing with '..', an absolute path, and backslashes as
    // separators (the C++ literal reads sub\..\x).
    const char* hostile[] = {"../../escaped", "/tmp/absolute", "sub\\..\\x"};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // Without this, a.txt from the previous round would satisfy the check below even if this
        // round fetched nothing.
        std::filesystem::remove_all(game_);
        // The name goes into a Lua long bracket, [[...]], where backslashes are plain characters;
        // in a quoted string they would start escapes.
        Serve("Game5/HotfixMain.lua.txt", VersionFile("1.0.0", "\"a\", [[" + std::string(name) + "]]"));
        Serve("Game5/lua/a.txt", "ran = 'a'");
        // Game5/lua/../../escaped.txt resolves to this file on the server, so an unchecked name
        // would find something to download instead of failing as not found.
        Serve("escaped.txt", "escaped = true");
        LuaHotfix* hotfix = MakeChecker();
        testsupport::LogCapture log(true);
        bool called = false;
        hotfix->Load([&] { called = true; }, Url());
        ASSERT_TRUE(StepUntil([&] { return log.Contains("版本文件不更新"); }));
        Step(5);
        EXPECT_FALSE(called);
        EXPECT_TRUE(Exists(game_ + "/lua/a.txt"));
        EXPECT_FALSE(Exists(game_ + "/HotfixMain.lua.txt"));
        // Both landing places are checked: two levels up from Game/Game5 is the persistent folder,
        // two levels up from Game/Game5/lua is Game.
        EXPECT_FALSE(Exists(persistentDir() + "/escaped.txt"));
        EXPECT_FALSE(Exists(persistentDir() + "/Game/escaped.txt"));
        EXPECT_FALSE(Exists("/tmp/absolute.txt"));
    }
}

}  // namespace

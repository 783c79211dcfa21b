// The shared interpreter: the closed-off standard library, chunks and environments, errors, the searcher
// order, refused module names, the main-thread rule and the housekeeping.
#include "support/lua/LuaTestFixture.h"

#include "support/TempDir.h"

#include <thread>

namespace bingotest {
namespace {

// The tests drive the fixture's interpreter through env() and read the outcome back with Eval and
// the captured log. A failing chunk comes back with ok false and a log line that names it, and the
// interpreter has to stay usable afterwards. Modules found by require pass through the searchers,
// which stop at the first one that answers.
class LuaInterpreter : public LuaTest {};

TEST_F(LuaInterpreter, NativeCodeLoadingAndProcessControlAreAbsent) {
    const char* absent[] = {"package.loadlib", "io.popen", "os.execute", "os.exit"};
    for (const char* name : absent) EXPECT_TRUE(Eval<bool>(std::string(name) + " == nil")) << name;
    EXPECT_EQ(Eval<std::string>("package.cpath"), "");
    // Stock Lua has four searchers, two of them for C libraries. The three here match the order
    // tested below: preload, host loaders, shipped files.
    EXPECT_EQ(Eval<int>("#package.searchers"), 3);
    // The rest of the standard library stays.
    const char* present[] = {"io.open", "os.time", "string.format", "table.concat", "math.floor", "coroutine.wrap",
                             "require", "load", "pcall"};
    for (const char* name : present) EXPECT_TRUE(Eval<bool>(std::string(name) + " ~= nil")) << name;
}

TEST_F(LuaInterpreter, PrecompiledChunksAreRefused) {
    // The length 6 is given because the data ends in a zero byte, which a plain C string
    // conversion would drop. The leading escape byte is what marks a chunk as precompiled.
    EXPECT_FALSE(env().DoString(std::string("\x1bLua\x54\x00", 6), "binary").ok);
    EXPECT_TRUE(log.Contains("binary", engine::LogType::Error));
    // Mode 't' admits text only. On refusal load returns nil and a message, and select(2, ...)
    // picks out the message.
    EXPECT_EQ(Eval<std::string>("select(2, load(string.dump(function() end), 'd', 't'))").find("binary") !=
                  std::string::npos,
              true);
}

TEST_F(LuaInterpreter, AChunkErrorIsLoggedWithItsNameAndTheInterpreterGoesOn) {
    // The cases cover a syntax error, a runtime error, a thrown string and a thrown table. The
    // table carries no text, so the log has to describe it by its type.
    struct Case {
        const char* code;
        const char* expect;
    } cases[] = {{"x = = 1", "unexpected symbol"}, {"local t = nil; t.field = 1", "attempt to index"},
                 {"error('custom failure')", "custom failure"}, {"error({})", "table value"}};
    for (const auto& c : cases) {
        // Cleared for each case, so a line from an earlier one cannot satisfy the checks.
        log.Clear();
        auto r = env().DoString(c.code, "LuaBehaviour  broken/script");
        EXPECT_FALSE(r.ok) << c.code;
        EXPECT_TRUE(log.Contains("LuaBehaviour  broken/script", engine::LogType::Error)) << log.All();
        EXPECT_TRUE(log.Contains(c.expect, engine::LogType::Error)) << log.All();
    }
    // Only the last case is still in the log here, so this checks the traceback of error({}).
    EXPECT_TRUE(log.Contains("stack traceback", engine::LogType::Error));
    EXPECT_EQ(Eval<int>("1 + 1"), 2);
    // Four failed chunks must leave nothing behind on the stack.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaInterpreter, ChunksReturnValuesAndRunInTheirEnvironment) {
    auto r = env().DoString("return 1, 'two'", "values");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.values.size(), 2u);
    bingo::lua::LuaTable scriptEnv = env().NewEnvironment();
    scriptEnv.Set("self", std::string("me"));
    // Global writes in the chunk land in scriptEnv, while a name it lacks, such as print, is still
    // found among the real globals.
    ASSERT_TRUE(env().DoString("x = 1; sawGlobal = (print ~= nil); who = self", "env chunk", scriptEnv).ok);
    EXPECT_TRUE(Eval<bool>("x == nil"));
    EXPECT_EQ(scriptEnv.Get<int>("x"), 1);
    EXPECT_EQ(scriptEnv.Get<bool>("sawGlobal"), true);
    EXPECT_EQ(scriptEnv.Get<std::string>("who"), "me");
}

TEST_F(LuaInterpreter, SearchersRunBuiltInsThenHostLoadersInOrderThenTheShippedFiles) {
    std::vector<std::string> calls;
    env().AddLoader([&](const std::string& m) -> std::optional<std::string> {
        calls.push_back("first:" + m);
        // A returned string is the module's source; nullopt passes the name on to the next loader.
        if (m == "both") return "return 'first'";
        return std::nullopt;
    });
    env().AddLoader([&](const std::string& m) -> std::optional<std::string> {
        calls.push_back("second:" + m);
        if (m == "both" || m == "second.only") return "return 'second'";
        return std::nullopt;
    });
    // Dots in a module name become folders, so fall.back is looked up as fall/back.lua.
    temp_.Write("shipped/fall/back.lua", "return 'shipped'");
    Run("package.preload['pre'] = function() return 'preload' end");
    EXPECT_EQ(Eval<std::string>("require('pre')"), "preload");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Eval<std::string>("require('both')"), "first");
    EXPECT_EQ(Eval<std::string>("require('second.only')"), "second");
    EXPECT_EQ(Eval<std::string>("require('fall.back')"), "shipped");
    // "both" stops at the first loader, while the other two names ask both loaders: 1 + 2 + 2 = 5
    // calls. The preloaded module asked none.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:both", "first:second.only", "second:second.only",
                                               "first:fall.back", "second:fall.back"}));
    // A required module stays loaded and is not read again.
    EXPECT_EQ(Eval<std::string>("require('both')"), "first");
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(LuaInterpreter, AModuleThatDoesNotCompileFailsTheRequire) {
    env().AddLoader([](const std::string&) -> std::optional<std::string> { return "this is not lua"; });
    // pcall keeps the error inside Lua and leaves ok and err as globals for the checks.
    Run("ok, err = pcall(require, 'broken')");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("broken"), std::string::npos);
}

TEST_F(LuaInterpreter, AModuleNameThatLeavesTheFolderIsAMissingModule) {
    int calls = 0;
    env().AddLoader([&](const std::string&) -> std::optional<std::string> {
        ++calls;
        return "return 1";
    });
    // In turn: a parent folder, an absolute path, a backslash, a climb out from inside a folder,
    // and a drive letter.
    const char* names[] = {"../outside", "/etc/passwd", "a\\b", "a/../../b", "c:/x"};
    for (const char* name : names) {
        log.Clear();
        // Passed as a global and not pasted into the code, where Lua would read the backslash in
        // a\b as an escape.
        env().SetGlobal("name", std::string(name));
        Run("ok = pcall(require, name)");
        EXPECT_FALSE(Eval<bool>("ok")) << name;
        EXPECT_TRUE(log.Contains("refused", engine::LogType::Error)) << name;
    }
    // The name is refused before any host loader is asked.
    EXPECT_EQ(calls, 0);
}

TEST_F(LuaInterpreter, EntriesFromAnotherThreadAreRefused) {
    bool ran = true;
    std::thread([&] {
        ran = env().DoString("touched = true", "from a worker").ok;
        env().Tick();
    }).join();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Eval<bool>("touched == nil"));
    EXPECT_EQ(env().tickCount(), 0u);
    // At least one error for DoString and one for Tick, which also left the tick count at 0.
    EXPECT_GE(log.Count(engine::LogType::Error), 2u);
    EXPECT_TRUE(log.Contains("from a worker"));
}

TEST_F(LuaInterpreter, HousekeepingFreesHostObjectsThatLuaDropped) {
    struct Dropped {};
    auto obj = std::make_shared<Dropped>();
    std::weak_ptr<Dropped> weak = obj;
    env().SetGlobal("obj", obj);
    // From here Lua holds the only owning reference, and the weak_ptr shows when it goes.
    obj.reset();
    Run("obj = nil");
    // Nothing calls collectgarbage, so the ticks alone must free the object. The bound keeps a
    // failure from looping forever.
    for (int i = 0; i < 10000 && !weak.expired(); ++i) env().Tick();
    EXPECT_TRUE(weak.expired());
    EXPECT_GT(env().tickCount(), 0u);
}

TEST_F(LuaInterpreter, NamedHostClassesAreGlobals) {
    EXPECT_EQ(Eval<std::string>("type(Package)"), "table");
    EXPECT_EQ(Eval<std::string>("type(Player)"), "table");
    // An unknown class name reads as nil and does not raise an error.
    EXPECT_TRUE(Eval<bool>("NoSuchHostClass == nil"));
    // A script may shadow a class name with its own global.
    Run("Player = 5");
    EXPECT_EQ(Eval<int>("Player"), 5);
}

}  // namespace
}  // namespace bingotest

// Script files: the main loader's naming rule, the script scramble, the missing-script report, and the
// level package's version file.
#include "support/lua/LuaTestFixture.h"

#include "engine/platform/Prefs.h"
#include "lua/LuaScripts.h"
#include "support/lua/LuaBehaviourTestFixture.h"
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "base/Player.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include <filesystem>

namespace bingotest {
namespace {

// Each test here begins with the scramble setting in place, analytics captured in events, and the
// module loader registered on a fresh fixture. Script files go under persistent/ in the temporary
// directory, and the tests reach them through require, LuaScriptFile or GameManager.
class LuaScripts : public LuaTest {
protected:
    LuaScripts() {
        // Set before a test writes its first script, so that storing and loading a file work with
        // the same setting.
        bingo::BuildSettings::SetInt("scriptScrambleByte", 119);
        // This runs in the constructor body because events, a member of this class, is already
        // built by then.
        bingo::sdk::SdkServices::Install(std::make_shared<CapturingProductAnalytics>(events));
        bingo::LuaModuleLoader::Register(env());
    }

    // Writes a script file scrambled as the content build does.
    std::string WriteScript(const std::string& relative, const std::string& source) {
        // The scramble works in place on a byte copy, so the caller's source text stays available
        // for comparison. The returned path is the one to give LuaScriptFile directly, while
        // require takes the name without persistent/ and .lua.txt.
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        bingo::CryptologyHelper::LuaFileEncrypt(bytes);
        return temp_.Write("persistent/" + relative, std::string(bytes.begin(), bytes.end()));
    }

    std::vector<ReportedEvent> events;
};

// Both candidate files exist and return different text, so a loader that turned 'a.b' into 'a/b'
// would answer 'nested file' instead of failing quietly. A name that already has slashes is
// followed into its folders.
TEST_F(LuaScripts, DotsInAModuleNameStayDots) {
    WriteScript("a.b.lua.txt", "return 'dotted file'");
    WriteScript("a/b.lua.txt", "return 'nested file'");
    EXPECT_EQ(Eval<std::string>("require('a.b')"), "dotted file");
    WriteScript("LuaScript/ui/Screen.lua.txt", "return 'slashes'");
    EXPECT_EQ(Eval<std::string>("require('LuaScript/ui/Screen')"), "slashes");
}

TEST_F(LuaScripts, ScrambledFilesLoadAsTheirSource) {
    const std::string shortSource = "return 7";  // under 11 bytes: only byte 0 is scrambled
    std::string longSource = "local t = {}\n";
    // Forty appends make #t equal 40 and give the file many scrambled positions after byte 0,
    // which the short source cannot test.
    for (int i = 0; i < 40; ++i) longSource += "t[#t + 1] = " + std::to_string(i) + "\n";
    longSource += "return #t";
    std::string shortPath = WriteScript("short.lua.txt", shortSource);
    WriteScript("long.lua.txt", longSource);
    std::string stored = temp_.Read("persistent/short.lua.txt");
    // The stored bytes are checked first: without this the loads below would also pass if nothing
    // had been scrambled at all.
    EXPECT_NE(stored[0], shortSource[0]);
    EXPECT_EQ(stored.substr(1), shortSource.substr(1));
    EXPECT_EQ(Eval<int>("require('short')"), 7);
    EXPECT_EQ(Eval<int>("require('long')"), 40);
    auto bytes = bingo::LuaScriptFile::getLuaScript(shortPath);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), shortSource);
}

TEST_F(LuaScripts, AMissingModuleIsReportedOnEveryAttemptAndFailsTheRequire) {
    // This is 2^53 + 1, which a double cannot hold exactly, so the event check below fails if the
    // id passes through floating point.
    bingo::Player::pid = 9007199254740993LL;
    bingo::Player::ClubId = 12;
    std::string path = persistentDir() + "/LuaScript/missing.lua.txt";
    // pcall turns each failed require into a false result, which lets one script make both
    // attempts.
    Run("ok1, err1 = pcall(require, 'LuaScript/missing'); ok2 = pcall(require, 'LuaScript/missing')");
    EXPECT_FALSE(Eval<bool>("ok1"));
    EXPECT_FALSE(Eval<bool>("ok2"));
    EXPECT_NE(Eval<std::string>("err1").find("LuaScript/missing"), std::string::npos);
    EXPECT_TRUE(log.Contains(" 文件未找到================  " + path, engine::LogType::Error));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Bug_LuaNotFound_Path");
    // Comparing dumps of ordered JSON also fixes the order of the keys.
    EXPECT_EQ(events[0].properties.dump(), nlohmann::ordered_json({{"UserId", 9007199254740993LL}, {"ClubId", 12},
                                                                   {"Lua_path", path}})
                                               .dump());
    // The value is 1 after two misses, so the setting is a mark and not a count.
    EXPECT_EQ(engine::Prefs::GetInt("LuaNotFound_Path"), 1);
}

// Giving a script path as the second argument changes the log text and the event name, but the
// same setting is marked.
TEST_F(LuaScripts, AMissingComponentScriptIsReportedWithItsScriptPath) {
    std::string path = persistentDir() + "/LuaScript/ui/Gone.lua.txt";
    EXPECT_FALSE(bingo::LuaScriptFile::getLuaScript(path, "LuaScript/ui/Gone"));
    EXPECT_TRUE(log.Contains("luaScriptPath:LuaScript/ui/Gone 文件未找到================  " + path));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Bug_LuaNotFound_ScriptPath");
    EXPECT_EQ(events[0].properties["luaScriptPath"], "LuaScript/ui/Gone");
    EXPECT_EQ(engine::Prefs::GetInt("LuaNotFound_Path"), 1);
}

TEST_F(LuaScripts, GetGameVersionReadsTheCurrentLevelsVersionFile) {
    bingo::Player::gameId = 3;
    // Not downloaded: the empty text, and nothing runs.
    EXPECT_EQ(bingo::GameManager::GetGameVersion(99), "");
    // The LuaHotfix global appears once a version file has been loaded, as the later comparison
    // with GameManager shows.
    EXPECT_TRUE(Eval<bool>("LuaHotfix == nil"));
    // Plain text, not scrambled.
    temp_.Write("persistent/Game/Game3/HotfixMain.lua.txt",
                "version_code = {version = '1.2.3'}\nversion_lua_list = {'a'}\n");
    // The argument 99 does not choose the file: gameId 3 leads to Game/Game3.
    EXPECT_EQ(bingo::GameManager::GetGameVersion(99), "1.2.3");
    EXPECT_TRUE(Eval<bool>("LuaHotfix == GameManager"));
    EXPECT_EQ(Eval<std::string>("GameManager.GetGameVersion(1)"), "1.2.3");
}

// A nil version_code and a table without version fail alike: a C++ exception for the host, a
// catchable error naming the version for a script.
TEST_F(LuaScripts, AVersionFileWithoutItsVersionIsAnErrorOfTheRequest) {
    bingo::Player::gameId = 4;
    temp_.Write("persistent/Game/Game4/HotfixMain.lua.txt", "version_code = nil\n");
    EXPECT_THROW(bingo::GameManager::GetGameVersion(4), std::runtime_error);
    temp_.Write("persistent/Game/Game4/HotfixMain.lua.txt", "version_code = {other = 1}\n");
    EXPECT_THROW(bingo::GameManager::GetGameVersion(4), std::runtime_error);
    Run("ok, err = pcall(GameManager.GetGameVersion, 4)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("version"), std::string::npos);
}

}  // namespace
}  // namespace bingotest

// The application object's script entry points: reachable by name, and the broker password is not.
#include "support/startup/AppFixture.h"

#include "lua/LuaEnv.h"

#include <gtest/gtest.h>

namespace {

// Starts the application object, sets state on it from C++, lets one Lua chunk copy what it can
// reach into globals, and reads those back. The destructor resets the Lua environment's statics,
// so they do not carry over into the next test.
class StartupScriptEntryPointsTest : public apptest::AppFixture {
protected:
    ~StartupScriptEntryPointsTest() override { bingo::LuaEnv::ResetStatics(); }
};

TEST_F(StartupScriptEntryPointsTest, ScriptsReachTheApplicationObject) {
    bingo::GameManager* gm = MakeGameManager();
    Step(1);
    gm->gameStatu = 4;
    // Set before the chunk runs, so a missing result cannot merely mean that no password was
    // stored.
    bingo::GameManager::chatLoginPwd = engine::Secret("hunter2");
    auto& env = bingo::GameManager::luaEnv();
    ASSERT_TRUE(env.DoString(R"(
        result_status = GameManager.Instance.gameStatu
        result_build = GameManager.ApkBuildVersionCode
        result_pwd = GameManager.chatLoginPwd
        result_text = csvquorvale_language_base.GetTextWithTextId(1, true)
        result_count = GameManager.Instance:GetHallEntryModelCountDownTimeWithId(3)
    )", "test"));
    EXPECT_EQ(env.GetGlobal<int>("result_status"), 4);
    EXPECT_EQ(env.GetGlobal<int>("result_build"), 210018);
    // Reading the hidden field raises no error, since the chunk succeeds; it yields nil, so the
    // global stays unset.
    EXPECT_FALSE(env.GetGlobal<std::string>("result_pwd").has_value());
    EXPECT_EQ(env.GetGlobal<std::string>("result_text"), "");
    EXPECT_EQ(env.GetGlobal<int>("result_count"), 0);
}

}  // namespace

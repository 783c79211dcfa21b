// Every name that the scripts call on the application object, the bundle registry, the zip helpers, the
// Facebook wrappers, the login screen, the debug tools and the tweens is reachable from Lua; and the debug
// tools' members work from a script on real components.
#include "support/lua/ScriptCalls.h"
#include "support/startup/AppFixture.h"
#include "support/LogCapture.h"

#include "accounts/Login.h"
#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/WriteLog.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "lua/LuaEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class ScriptNamesTest : public luatest::WithScripts<apptest::AppFixture> {
protected:
    ~ScriptNamesTest() override {
        bingo::WriteLog::ResetStatics();
        bingo::LuaEnv::ResetStatics();
    }
    // A component on an inactive object: reachable from Lua, its lifecycle not started.
    template <class T>
    T* Dormant(const char* global) {
        auto* go = engine::GameObject::Create(global);
        go->SetActive(false);
        T* c = go->AddComponent<T>();
        EXPECT_TRUE(env().SetGlobal(global, static_cast<engine::Component*>(c)));
        return c;
    }

};

TEST_F(ScriptNamesTest, EveryListedNameIsReachable) {
    MakeGameManager();
    Step(1);
    Dormant<bingo::Login>("login");
    Dormant<bingo::FpsText>("fps");
    Dormant<bingo::MyDebug>("console");
    Dormant<bingo::WriteLog>("logfile");
    Run("gm = GameManager.Instance helper = Helper()");
    const char* names[] = {
        // application object
        "GameManager.hallEntryModelArr", "GameManager.downLuaScriptDict", "gm.clickGameAndGetRoomTime",
        "gm.RoundSrartWaitTime", "gm.GameStartTime", "gm.TenBallPassTime", "gm.RoundEndTime", "gm.rank_num_roll",
        "gm.rank_num_rollWithMainSeq", "gm.ImageGrey", "GameManager.GetStringWid", "gm.GetSelfUserInfoModel",
        "gm.GetHallEntryModelCountDownTimeWithId", "GameUpdate.GetLocalVersionStr", "gm.UserInfoFromServer",
        "gm.BaseInfoUpdate", "gm.ItemUpdate", "gm.GetLevelUpMessage", "gm.Close",
        // bundle registry
        "ABManager.DestoryABWithPath", "ABManager.ClearAll", "ABManager.SaveGameResABWithLocalPath",
        "ABManager.GetABNameFromABPath", "ABManager.path_Ab_Dic", "ABManager.SaveABWithPath", "ABManager.GetABWithPath",
        "ABManager.GetABFromEachDic", "ABManager.DestoryGameResABWithGameId", "ABManager.gameResDic", "ABName.UIRankList",
        // zip and folder helpers
        "MyIO.Zip", "MyIO.Zip.Decompression", "MyIO.Zip.Compression", "MyIO.Zip.CompressionDirectory",
        "MyIO.Zip.DecompressionDirectory", "MyIO.Zip.CopyFolder", "MyIO.Copy", "MyIO.ReplaceSuffix",
        // Facebook wrappers and the login screen
        "FBMgr.Init", "FBMgr.FBLogin", "FBMgr.FBShareLink", "FBMgr.GetMyInfo", "FBMgr.GetFBFriendInGame",
        "FBMgr.FBInvite", "FBMgr.InviteInfoToArry", "FBMgr.FBLog", "FBMgr.appLinkUrl", "FBMgr.FBID", "MyFB.Init",
        "MyFB.FBLogin", "MyFB.FBShareLink", "MyFB.FBShareLinkWithAction", "MyFB.GetMyInfo", "MyFB.GetFBFriendInGame",
        "MyFB.GetFBFriendInvitable", "MyFB.FBInvite", "MyFB.FBGetAPPLinkUrl", "login.AutoLogin",
        // debug tools
        "fps.m_LastUpdateShowTime", "fps.m_UpdateShowDeltaTime", "fps.m_FrameUpdate", "fps.m_FPS", "console.Log",
        "console.isShowLog", "console.keyOpenLog", "console.m_scroll", "console.labelStyle", "console.m_logs",
        "console.HandleLog", "logfile.HandleLog", "WriteLog.line", "WriteLog.MyWrite",
        // tweens
        "Helper.UIOpenDoTweener", "Helper.UIOpenDoTweenerWithReturn", "helper.ButtonClickDoTweener", "Helper.UIOpenTweener",
        "Helper.UIOpenTweenerWithReturn", "helper.ButtonClickTweener", "helper.ButtonClickTweenerWithSeq",
    };
    for (const char* name : names) {
        EXPECT_TRUE(Eval<bool>(std::string("(") + name + ") ~= nil")) << name;
    }
    // Close is a routine that only waits.
    Run("gm:Close()");
    Step(3);
}

// FpsText, MyDebug and WriteLog from a script: the counter's values after real frames, a console entry
// and a file entry made from a script's log message, and log types out of range refused.
TEST_F(ScriptNamesTest, DebugToolsFromAScript) {
    auto* go = engine::GameObject::Create("Tools");
    auto* text = go->AddComponent<engine::Text>();
    auto* fps = go->AddComponent<bingo::FpsText>();
    fps->tvfpsinfo = text;
    auto* console = go->AddComponent<bingo::MyDebug>();
    auto* file = go->AddComponent<bingo::WriteLog>();
    ASSERT_TRUE(env().SetGlobal("fps", static_cast<engine::Component*>(fps)));
    ASSERT_TRUE(env().SetGlobal("console", static_cast<engine::Component*>(console)));
    ASSERT_TRUE(env().SetGlobal("logfile", static_cast<engine::Component*>(file)));
    Step(1);
    Run("fps.m_UpdateShowDeltaTime = 0.25");
    StepSeconds(1.0f);
    EXPECT_NEAR(Eval<double>("fps.m_FPS"), 30.0, 2.1);
    EXPECT_EQ(Eval<std::string>("fps.tvfpsinfo.text"), text->text());
    EXPECT_EQ(text->text().rfind("FPS: ", 0), 0u);

    console->ClearLogs();
    Run("console:HandleLog('from script', 'at line', 1) console.isShowLog = false");
    EXPECT_NE(console->m_logs().find("<color=yellow>Warning</color>"), std::string::npos);
    EXPECT_NE(Eval<std::string>("console.m_logs").find("from script"), std::string::npos);
    EXPECT_FALSE(console->isShowLog);

    const int before = Eval<int>("WriteLog.line");
    Run("logfile:HandleLog('scripted error', 'a\\nb', 2)");
    EXPECT_GT(Eval<int>("WriteLog.line"), before);
    std::ifstream in(bingo::WriteLog::FilePath());
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_NE(all.str().find("scripted error"), std::string::npos);
    EXPECT_NE(all.str().find("a\t\nb\t\n"), std::string::npos);

    for (const char* bad : {"console:HandleLog('x', '', 7)", "logfile:HandleLog('x', '', -1)",
                            "console:HandleLog({}, '', 0)", "fps.m_FPS = 'fast'"}) {
        EXPECT_NE(ErrorOf(bad), "") << bad;
    }
}

}  // namespace

// The application object's script-only members, the stored content version and the pop-open and press
// tweens, called from the real interpreter against real objects: hall entry rows a script hands over are
// counted down, a script's cached LuaBehaviourWWW source runs, the number rolls show on real texts, and bad
// arguments are Lua errors that change nothing.
#include "support/lua/ScriptCalls.h"
#include "support/startup/AppFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include "base/AppState.h"
#include "base/Player.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/Text.h"
#include "lua/LuaBehaviourWWW.h"
#include "lua/LuaEnv.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using bingo::GameManager;

class AppObjectBindingsTest : public luatest::WithScripts<apptest::AppFixture> {
protected:
    ~AppObjectBindingsTest() override { bingo::LuaEnv::ResetStatics(); }

    bingo::LuaEnv& env() override { return GameManager::luaEnv(); }

    engine::Text* MakeText(const char* name) {
        auto* text = engine::GameObject::Create(name)->AddComponent<engine::Text>();
        EXPECT_TRUE(env().SetGlobal(name, text));
        return text;
    }

};

// Rows the scripts put into hallEntryModelArr are the rows the once-a-second pass counts down, and the
// script sees the countdown on the same row objects.
TEST_F(AppObjectBindingsTest, HallEntriesFromAScriptAreCountedDown) {
    for (int id : {7, 8}) {
        auto row = std::make_shared<bingo::SystemUIBtnModel>();
        row->Id = id;
        bingo::csvSystemUIBtnModel::dict.InsertOrAssign(id, row);
    }
    GameManager* gm = MakeGameManager();
    Step(1);
    Run(R"(
        row7 = csvSystemUIBtnModel.GetItemData(7)
        row7.countDownTime = 10
        local row8 = csvSystemUIBtnModel.GetItemData(8)
        row8.countDownTime = 0
        GameManager.hallEntryModelArr = { row7, row8 }
    )");
    ASSERT_EQ(GameManager::hallEntryModelArr.size(), 2u);
    EXPECT_EQ(GameManager::hallEntryModelArr[0].get(), bingo::csvSystemUIBtnModel::dict.Find(7)->get());
    EXPECT_EQ(Eval<int>("#GameManager.hallEntryModelArr"), 2);

    // One pass a second: after 5.5 s five or six seconds are gone.
    StepSeconds(5.5f);
    const int left = Eval<int>("GameManager.Instance:GetHallEntryModelCountDownTimeWithId(7)");
    EXPECT_GE(left, 4);
    EXPECT_LE(left, 5);
    EXPECT_EQ(left, gm->GetHallEntryModelCountDownTimeWithId(7));
    EXPECT_LT(Eval<double>("row7.countDownTime"), 6.0);
    EXPECT_EQ(Eval<int>("GameManager.Instance:GetHallEntryModelCountDownTimeWithId(8)"), 0);

    // A list holding anything but rows is refused whole; the rows in place stay.
    for (const char* bad : {"GameManager.hallEntryModelArr = { 1, 2 }", "GameManager.hallEntryModelArr = 'rows'",
                            "GameManager.hallEntryModelArr = { row7, GameManager.Instance }"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ErrorOf(bad), "");
        EXPECT_EQ(GameManager::hallEntryModelArr.size(), 2u);
    }
    Run("GameManager.hallEntryModelArr = {}");
    EXPECT_TRUE(GameManager::hallEntryModelArr.empty());
}

// A script that fills downLuaScriptDict makes a LuaBehaviourWWW of that address run the cached source at
// its creation, without a request.
TEST_F(AppObjectBindingsTest, ScriptCacheFeedsLuaBehaviourWWW) {
    Run(R"(
        GameManager.downLuaScriptDict = {
            ["https://cdn.example/lua/panel.lua"] = "GameManager.hallHolidayId = 77 function awake() GameManager.IsShowTestEditBtns = false end",
        }
    )");
    ASSERT_EQ(bingo::AppState::downLuaScriptDict.count("https://cdn.example/lua/panel.lua"), 1u);
    auto* www = engine::GameObject::Create("Remote")->AddComponent<bingo::LuaBehaviourWWW>(
        "https://cdn.example/lua/", "panel.lua", std::vector<bingo::PackageHander>{});
    EXPECT_TRUE(www->scriptReady());
    EXPECT_EQ(bingo::AppState::hallHolidayId, 77);
    EXPECT_FALSE(bingo::AppState::IsShowTestEditBtns);
    EXPECT_EQ(Eval<std::string>("GameManager.downLuaScriptDict['https://cdn.example/lua/panel.lua']:sub(1, 11)"),
              "GameManager");

    EXPECT_NE(ErrorOf("GameManager.downLuaScriptDict = { ['u'] = {} }"), "");
    EXPECT_EQ(bingo::AppState::downLuaScriptDict.size(), 1u);
}

TEST_F(AppObjectBindingsTest, RoundMomentsAndTheOwnUserRecord) {
    GameManager* gm = MakeGameManager();
    Step(1);
    gm->GameStartTime = engine::DateTime{1000};
    Run(R"(
        local g = GameManager.Instance
        g.RoundEndTime = g.GameStartTime:AddSeconds(5)
        g.clickGameAndGetRoomTime = g.GameStartTime
        start_ticks = g.GameStartTime.Ticks
    )");
    EXPECT_EQ(Eval<std::int64_t>("start_ticks"), 1000);
    EXPECT_EQ(gm->RoundEndTime.Ticks, 1000 + 5 * engine::DateTime::TicksPerSecond);
    EXPECT_EQ(gm->clickGameAndGetRoomTime.Ticks, 1000);
    for (const char* moment : {"RoundSrartWaitTime", "TenBallPassTime"}) {
        EXPECT_EQ(Eval<std::int64_t>(std::string("GameManager.Instance.") + moment + ".Ticks"), 0) << moment;
    }
    EXPECT_NE(ErrorOf("GameManager.Instance.RoundEndTime = 5"), "");
    EXPECT_EQ(gm->RoundEndTime.Ticks, 1000 + 5 * engine::DateTime::TicksPerSecond);

    bingo::Player::pid = 42;
    bingo::Player::level = 9;
    EXPECT_EQ(Eval<std::string>("GameManager.Instance:GetSelfUserInfoModel().uid"), "42");
    EXPECT_EQ(Eval<std::string>("GameManager.Instance:GetSelfUserInfoModel().level"), "9");
}

// A level-up message a script holds reaches the player state through the application object's handler.
TEST_F(AppObjectBindingsTest, MessageHandlersTakeAScriptsPackage) {
    MakeGameManager();
    MakeHall();
    Step(1);
    ASSERT_TRUE(env().SetGlobal("levelUp", Received([] {
        bingo::Package p(213);
        p.WriteShort(12);
        p.Write(static_cast<std::int32_t>(300));
        return p;
    }())));
    Run("GameManager.Instance:GetLevelUpMessage(levelUp)");
    EXPECT_EQ(bingo::Player::level, 12);
    EXPECT_EQ(bingo::Player::exp, 300);
    EXPECT_NE(ErrorOf("GameManager.Instance:ItemUpdate('items')"), "");
}

TEST_F(AppObjectBindingsTest, NumberRollsShowOnRealTexts) {
    MakeGameManager();
    Step(1);
    engine::Text* score = MakeText("score");
    engine::Text* rank = MakeText("rank");
    Run(R"(
        roll = GameManager.Instance:rank_num_roll(0, 5, score, "x", " pts", 3)
        main = Sequence.Create()
        GameManager.Instance:rank_num_rollWithMainSeq(main, 30, 0, rank, "#")
    )");
    StepSeconds(0.6f);
    EXPECT_EQ(score->text(), "x5 pts");  // 5 units at 0.1 s each, not the 3 s given
    EXPECT_TRUE(Eval<bool>("roll:IsActive()"));  // not killed when it completes
    StepSeconds(1.1f);
    EXPECT_EQ(rank->text(), "#0");

    EXPECT_NE(ErrorOf("GameManager.Instance:rank_num_roll('a', 5, score, '', '', 1)"), "");
    EXPECT_NE(ErrorOf("GameManager.Instance:rank_num_roll(0, 5, GameManager.Instance, '', '', 1)"), "");
}

TEST_F(AppObjectBindingsTest, GreyMaterialAndTextWidths) {
    testsupport::TempDir resources;
    std::ofstream(resources.path() / "ImageGrey.mat.json") << R"({"shader": "UI/Grey"})";
    engine::Resources::SetRoot(resources.str());
    MakeGameManager();
    Step(1);
    auto* icon = engine::GameObject::Create("icon");
    auto* image = icon->AddComponent<engine::Image>();
    ASSERT_TRUE(env().SetGlobal("icon", icon));
    Run("GameManager.Instance:ImageGrey(icon, true)");
    ASSERT_NE(image->material(), nullptr);
    EXPECT_EQ(image->material()->shader, "UI/Grey");
    const auto grey = image->material();
    Run("GameManager.Instance:ImageGrey(icon, false)");
    EXPECT_NE(image->material(), grey);
    Run("GameManager.Instance:ImageGrey(nil, true)");

    EXPECT_DOUBLE_EQ(Eval<double>("GameManager.GetStringWid(nil, 'ab', 20)"), 0.55 * 20 * 2);
    EXPECT_DOUBLE_EQ(Eval<double>("GameManager.GetStringWid(nil, 'ab', 20, 1)"), 0.55 * 20 * 2);
    EXPECT_NE(ErrorOf("GameManager.GetStringWid(nil, 'ab', 20, 9)"), "");
    EXPECT_NE(ErrorOf("GameManager.GetStringWid(icon, 'ab', 20)"), "");
    engine::Resources::SetRoot("");
}

TEST_F(AppObjectBindingsTest, LocalVersionForTheScripts) {
    EXPECT_EQ(Eval<std::string>("GameUpdate.GetLocalVersionStr()"), engine::Application::version());
    std::ofstream(persistentDir() + "/version.txt") << "2.3.4\n";
    EXPECT_EQ(Eval<std::string>("GameUpdate.GetLocalVersionStr()"), "2.3.4");
}

// The pop-open tween under both names, on a scene object or its transform; the returned tween appends to
// a sequence; the press bounce of a Helper object ignores a second press within 0.3 s.
TEST_F(AppObjectBindingsTest, PopOpenAndPressTweens) {
    MakeGameManager();
    auto* popup = engine::GameObject::Create("popup");
    auto* button = engine::GameObject::Create("button");
    ASSERT_TRUE(env().SetGlobal("popup", popup));
    ASSERT_TRUE(env().SetGlobal("button", button));
    for (const char* call : {"Helper.UIOpenDoTweener(popup.transform)", "Helper.UIOpenTweener(popup)",
                             "Helper.UIOpenDoTweener(popup)",
                             "local s = Sequence.Create() s:Append(Helper.UIOpenDoTweenerWithReturn(popup.transform))",
                             "local s = Sequence.Create() s:Append(Helper.UIOpenTweenerWithReturn(popup, true))"}) {
        SCOPED_TRACE(call);
        popup->transform()->SetLocalScale({2, 2, 2});
        Run(call);
        EXPECT_FLOAT_EQ(popup->transform()->localScale().x, 0.3f);
        StepSeconds(0.8f);
        EXPECT_NEAR(popup->transform()->localScale().x, 2.0f, 1e-4);
    }
    popup->transform()->SetLocalScale({2, 2, 2});
    Run("local s = Sequence.Create() s:Append(Helper.UIOpenTweenerWithReturn(popup, false))");
    StepSeconds(0.8f);
    EXPECT_NEAR(popup->transform()->localScale().x, 1.0f, 1e-4);

    Run("helper = Helper() helper:ButtonClickDoTweener(button.transform)");
    Step(3);
    EXPECT_NEAR(button->transform()->localScale().x, 1.2f, 1e-3);
    Run("helper:ButtonClickTweener(button)");  // within 0.3 s of the first press: ignored
    StepSeconds(0.15f);
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 1e-4);
    StepSeconds(0.2f);
    Run("helper:ButtonClickTweenerWithSeq(button)");
    Step(2);
    EXPECT_GT(button->transform()->localScale().x, 1.0f);
    EXPECT_FALSE(Eval<bool>("Helper.isReadToClickBig"));

    for (const char* bad : {"Helper.UIOpenDoTweener(5)", "Helper.UIOpenTweener('popup')",
                            "Helper.ButtonClickDoTweener(button)", "Helper():ButtonClickDoTweener({})"}) {
        EXPECT_NE(ErrorOf(bad), "") << bad;
    }
}

}  // namespace

// Script entry points of the content downloads: the hub's keyed request with its record list, the updaters'
// static state, the level view's fields and the bottom game button, all through the real interpreter.
#include "hall/BottomGameItemClick.h"
#include "hall/CheckActiveManager.h"
#include "hall/CheckMiNiGameManager.h"
#include "hall/DownLoadManager.h"

#include "engine/core/GameObject.h"
#include "support/lua/LuaTestFixture.h"

#include <gtest/gtest.h>

namespace {

using bingo::CheckActiveManager;
using bingo::DownLoadManager;

// One long script sets fields and calls methods on the download hub, the static state of
// CheckActiveManager, a keyed view and a bottom button, and the C++ side then checks what arrived.
// The hub and both components must exist before the script runs, since it looks up the hub's
// Instance and uses the components as globals. Values the script stores in its own globals are
// read back with Eval.
class DownloadBindingsTest : public bingotest::LuaTest {};

TEST_F(DownloadBindingsTest, ScriptsReachTheHubTheUpdatersAndTheButtons) {
    DownLoadManager::Create();
    auto* button = engine::GameObject::Create("Bottom")->AddComponent<bingo::BottomGameItemClick>();
    // The push leaves the object on the Lua stack, and lua_setglobal pops it and gives it a name,
    // so the stack is level again before the script runs.
    bingo::lua::PushBorrowed(L(), button);
    lua_setglobal(L(), "button");
    auto* keyed = engine::GameObject::Create("Keyed")->AddComponent<bingo::SingleDownloadQuene>();
    bingo::lua::PushBorrowed(L(), keyed);
    lua_setglobal(L(), "keyedView");
    Run(R"(
        local hub = DownLoadManager.Instance
        hubFound = hub ~= nil
        restart = DownLoadManager.isRestartDownload
        DownLoadManager.Add_ActiveUpdate_InSystemUI(7)
        DownLoadManager.Add_ActiveUpdate_InSystemUI(7)
        ids = #DownLoadManager.ActiveUpdate_InSystemUI
        keyedView:SetModel("SysX", Vector2(1, 2), {"a/b/c.abpack"}, {{FileName = "x"}})
        keyedPaths = #keyedView.singleDownloadModel_.localPathArr
        keyed = #DownLoadManager.GetDownloadArr3()
        CheckActiveManager.checkPointType = 1
        CheckActiveManager.isJumpScene = true
        CheckActiveManager.DownLoadEnd = function() end
        endReads = CheckActiveManager.DownLoadEnd
        button.gameId = 9
        button.SceneAssetName = "game9scene.abpack"
        busyName = button.RootAssetName
        hotfixIsNoClass = LuaHotfix == nil
    )");
    EXPECT_TRUE(Eval<bool>("hubFound"));
    EXPECT_TRUE(Eval<bool>("restart"));
    // The id 7 was added twice but is listed once, so repeated requests for an update don't pile
    // up.
    EXPECT_EQ(Eval<int>("ids"), 1);
    // SetModel fills the view's own model, with its one path, but on its own adds nothing to the
    // list that GetDownloadArr3 returns.
    EXPECT_EQ(Eval<int>("keyed"), 0);
    EXPECT_EQ(Eval<int>("keyedPaths"), 1);
    const auto& model = keyed->singleDownloadModel_;
    EXPECT_EQ(model.downloadKey, "SysX");
    EXPECT_EQ(model.localPos.y, 2);
    // The record list is optional in the model, so it is tested before use. The nested Lua table
    // arrives as an array of objects with FileName as a key.
    ASSERT_TRUE(model.jObjectArr);
    EXPECT_EQ((*model.jObjectArr)[0]["FileName"], "x");
    // The script assigned the plain number 1, which becomes the matching enum value on the host.
    EXPECT_EQ(CheckActiveManager::state.checkPointType, bingo::CheckPointType::GetAssetFromLocal);
    EXPECT_TRUE(CheckActiveManager::state.isJumpScene);
    EXPECT_TRUE(static_cast<bool>(CheckActiveManager::state.DownLoadEnd));
    // DownLoadEnd can be set from a script but not read back: the host holds a callback, yet the
    // script's read gives nil.
    EXPECT_TRUE(Eval<bool>("endReads == nil"));
    EXPECT_EQ(button->gameId, 9);
    EXPECT_EQ(button->SceneAssetName, "game9scene.abpack");
    EXPECT_TRUE(Eval<bool>("hotfixIsNoClass"));
}

}  // namespace

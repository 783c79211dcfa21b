// The script API's scene jumps and the recommendation popups of the hall buttons.
#include "bind/LuaCallHost.h"

#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/ABManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "hall/CheckActiveManager.h"
#include "hall/MidCanvasControl.h"
#include "lua/LuaEnv.h"
#include "base/Player.h"
#include "services/RecordPush.h"
#include "startup/GameManager.h"

namespace bingo {

namespace {

// Frees what the scripts and the host no longer reach before a scene change.
void CollectGarbage() {
    // Runs a full collection cycle, or nothing when there is no Lua state yet.
    if (lua_State* L = LuaEnv::Shared().state()) lua_gc(L, LUA_GCCOLLECT);
}

// A missing GameManager is only logged, so LoadReadyScene carries on with its jump.
void RefreshPlayerInfo() {
    if (GameManager* gm = GameManager::Instance.get()) gm->RefreshPlayerInfo();
    else engine::Log::Error("没有 GameManager, 无法刷新用户信息");
}

}  // namespace

// Leaves the whole jump to GameManager, unlike the two jumps to "Ready" below; without a
// GameManager the scene does not change.
void LuaCallHost::LoadHallScene() {
    engine::Log::Info("LuacalHelper  LoadHallScene");
    if (GameManager* gm = GameManager::Instance.get()) gm->LoadHallScene();
    else engine::Log::Error("没有 GameManager, 无法回到大厅");
}

void LuaCallHost::LoadReadyScene() {
    engine::Log::Info("LuacalHelper  LoadReadyScene");
    RecordPush::ClickGame_MAIN_1(Player::gameId);
    RefreshPlayerInfo();
    // The order matters: the game's bundles are released and garbage is collected before the next
    // scene starts to load, which keeps the old and the new resources from piling up in memory.
    ABManager::DestoryGameResABWithGameId(Player::gameId);
    CollectGarbage();
    engine::SceneManager::LoadScene("Ready");
}

// The same cleanup and jump as LoadReadyScene, but without recording a click or refreshing the
// player's info.
void LuaCallHost::JumpSceneWhenGameOver() {
    engine::Log::Info("LoadScene  Ready   JumpScene");
    ABManager::DestoryGameResABWithGameId(Player::gameId);
    CollectGarbage();
    engine::SceneManager::LoadScene("Ready");
}

void LuaCallHost::AddEnterTheGame(std::int32_t gameId) {
    // Acts only in the hall. A call that arrives after the player has moved on leaves the chosen
    // game and its paths untouched.
    if (Player::currentScene != PlayerCurrentScene::PlayerAtHallScene) return;
    const std::string id = std::to_string(gameId);
    // For game 12 this gives "Game/Game12/Game12Scene/game12scene.abpack".
    Player::gameSceneABLocalPath = "Game/Game" + id + "/Game" + id + "Scene/game" + id + "scene.abpack";
    Player::gameSceneName = "Game" + id;
    engine::Log::Info("进了  DownLoadEnd(),先连接游戏服务器，再获取房间信息，获取到房间信息后进 Ready 场景");
    Player::isFromLoginToHall = false;
    // All the Player fields are filled in before the scene change is requested, so code in the
    // next scene finds the new game and not the previous one.
    Player::gameId = gameId;
    engine::SceneManager::LoadScene("Ready");
}

void LuaCallHost::AddRecommendModel(const std::shared_ptr<SystemUIBtnModel>& model) {
    // Without a prefab name there is nothing to show, so the call ends quietly.
    if (!model || model->RecommendPrefabName.empty()) return;
    const ABName abName = ABManager::GetABNameFromABPath(model->RecommendPrefabABLocalPath);
    // Chooses between two ways. A button that has an activity row or a gift package id goes
    // through CheckActiveManager, which handles the download; for others the popup is pushed
    // straight to MidCanvasControl.
    if (csvMod_Activity::GetModelWithSystemUIId(model->Id) || model->GiftPackageForActiveSysId != 0) {
        CheckActiveManager* active = CheckActiveManager::Instance.get();
        if (!active) {
            engine::Log::Error("AddRecommendModel: 没有 CheckActiveManager, 系统 " + std::to_string(model->Id));
            return;
        }
        // This state is static and shared, so the check type and both callbacks are set before the
        // download is started and replace whatever an earlier request left there.
        CheckActiveManager::state.checkPointType = CheckPointType::CompareVersionCodeFromServer;
        CheckActiveManager::state.DownLoadEndWithSysId = [](std::int32_t id) { DownLoadEndWithSysId(id); };
        active->SetDownLoadFailFun([] { DownLoadFail(); });
        active->ClickAndDownLoadActive(model->Id, nullptr, {}, true, false);
        return;
    }
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) {
        engine::Log::Error("AddRecommendModel: 没有 MidCanvasControl");
        return;
    }
    mid->AddPush(abName, model->RecommendPrefabABLocalPath, model->RecommendPrefabName, -1, nullptr, nullptr, false,
                 true, 3, true);
}

void LuaCallHost::DownLoadEndWithSysId(std::int32_t) {}

void LuaCallHost::DownLoadFail() {}

}  // namespace bingo

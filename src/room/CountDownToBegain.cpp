// The Ready scene's controller: room answers, scene opening and the game scene load.
#include "room/CountDownToBegain.h"

#include "base/Player.h"
#include "config/csvLevelModel.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"
#include "hall/AchievementCanvasControl.h"
#include "hall/DownLoadManager.h"
#include "hall/MidCanvasControl.h"
#include "net/BIRecord.h"
#include "net/LobbyServices.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/PackageReader.h"
#include "room/RoomMessages.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace bingo {

namespace {

// Upper bounds a count may not pass whatever the bytes left: what the round and room can hold.
constexpr std::int64_t kMaxBalls = 255;
constexpr std::int64_t kMaxPlayers = 1000;
constexpr std::int64_t kMaxPictures = 1000;

// Returns null after logging, with what naming the caller; callers must still test the result.
GameManager* App(const char* what) {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) engine::Log::Error(std::string(what) + ": 没有 GameManager");
    return gm;
}

void Refuse(const char* what, const PackageReader& reader) {
    engine::Log::Error(std::string(what) + ": 消息不完整，整条丢弃 (" + reader.error() + ")");
}

std::string Decimal(std::int64_t v) { return std::to_string(v); }

}  // namespace

CountDownToBegain::CountDownToBegain() { Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene; }

// Puts the flags of the last round back before a room answer is handled. Clearing
// Player::hasSelectCard also lets CardChoose_2020::Click move its highlight again.
void CountDownToBegain::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::SC_GetPlayInfomation_Ret,
                                 PackageEventHandler::Bind(this, &CountDownToBegain::GetPlayInfo));
    registered_ = true;
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->hasPushGameScene = false;
        gm->hasGetDataFor401 = false;
    }
    Player::hasSelectCard = false;
    Player::canJoinGame = false;
    DownLoadManager::isRestartDownload = false;
    if (GameManager* gm = App("CountDownToBegain")) gm->StopMusic(3);
    if (AchievementCanvasControl* toast = AchievementCanvasControl::Instance.get()) toast->ShowUserAchievement();
    // After a settlement the old ticket and item totals go out first and the user info refresh
    // follows 0.1 s later from PushUserInfoLater. Without a NetLobby the same two values travel in
    // a message, tickets before items, which is the order a reader of it has to keep.
    if (Player::hasGetSettlement) {
        if (NetLobby* lobby = NetLobby::Instance.get()) {
            lobby->RefreshClientUserTicketAndItemUIWithOutRall(Player::oldTicketNum, Player::oldItenNum);
        } else {
            auto pack = std::make_shared<Package>(PackCommand::CC_RefreshUserTicketAndItemWithoutRall);
            pack->Write(Player::oldTicketNum);
            pack->Write(Player::oldItenNum);
            RoomMessages::Push(pack, "CountDownToBegain");
        }
        StartRoutine(PushUserInfoLater());
    }
    if (Player::hasDailyTaskToShow) {
        // Cleared before the call, so one set flag shows the progress once, however often this
        // scene opens.
        Player::hasDailyTaskToShow = false;
        LobbyServices::Run(LobbyServices::ShowDailyProgressWithDownAnimation,
                           "AchievementCanvasControl.ShowDailyProgressWithDownAnimation");
    }
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    const auto& guide = Player::guideProgressArr;
    // Three conditions hold the push back: an empty pushPrefabArr, a guide progress without "2",
    // or an active blackBg. A null blackBg counts as not active.
    if (mid && !mid->pushPrefabArr.empty() && std::find(guide.begin(), guide.end(), "2") != guide.end() &&
        !(mid->blackBg && mid->blackBg->activeSelf())) {
        mid->ShowPush();
    }
}

engine::Routine CountDownToBegain::PushUserInfoLater() {
    co_await engine::Seconds(0.1f);
    if (NetLobby* lobby = NetLobby::Instance.get()) lobby->RefreshClientUserInfoUI();
    else RoomMessages::Push(PackCommand::CC_RefreshUserInfoShowUI, "CountDownToBegain");
}

void CountDownToBegain::OnDestroy() {
    if (registered_) {
        NetEventHandler::RomoveNetEvent(PackCommand::SC_GetPlayInfomation_Ret,
                                        PackageEventHandler::Bind(this, &CountDownToBegain::GetPlayInfo));
        registered_ = false;
    }
    // sceneAB is set only when LoadScene has found a usable bundle, so leaving the scene without
    // one skips this. The posted lambda holds its own pointer to the bundle, so resetting the
    // member does not take it away before the unload runs.
    if (sceneAB) {
        // After the scene switch under way has built the game scene from it.
        engine::MainThread::Post([bundle = sceneAB] { bundle->Unload(false); });
        sceneAB.reset();
    }
}

void CountDownToBegain::GetPlayInfo(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    PackageReader r(*pack);
    std::int32_t themeId = 0;
    std::int16_t count = 0;
    std::vector<std::int32_t> pics;
    // Each picture id is a 16-bit value, hence 2 bytes per entry: a count of 3 needs at least 6
    // bytes left in the message.
    if (r.Int(themeId) && r.Short(count) && r.Count(count, 2, kMaxPictures, "picture count")) {
        for (int i = 0; i < count; ++i) {
            std::int16_t id = 0;
            if (!r.Short(id)) break;
            pics.push_back(id);
        }
    }
    // This test also catches a break out of the loop above, so a half-filled pics never reaches
    // Player::AddPic.
    if (!r.ok()) return Refuse("GetPlayInfo 111", r);
    for (std::int32_t id : pics) engine::Log::Info("picId:" + Decimal(id));
    Player::AddPic(themeId, pics);
}

// Reads the whole message into locals, and writes Player and the manager only once the last field
// has been read. The progress display is hidden first, so it goes away even if the message is then
// refused.
void CountDownToBegain::Command_RoomReq(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    LobbyServices::Run(LobbyServices::HiddenProgressUI, "NetToSever.HiddenProgressUI");
    engine::Log::Info("收到消息：房间信息");
    GameManager* gm = App("Command_RoomReq");

    PackageReader r(*pack);
    std::int64_t userId = 0, workId = 0, roomId = 0;
    std::int32_t roundId = 0, reserved = 0, ballCount = 0, players = 0;
    std::int16_t statu = 0, countDown = 0;
    std::vector<int> balls;
    std::vector<std::map<std::string, std::string>> records;
    std::string host;
    std::uint16_t port = 0;
    // The three reads into reserved step over fields this method does not use; dropping one would
    // shift everything read after it.
    bool read = r.Long(userId) && r.Long(workId) && r.Long(roomId) && r.Int(roundId) && r.Int(reserved) &&
                r.Int(reserved) && r.Int(reserved) && r.Short(statu);
    // The layout depends on statu. Non-zero: a 32-bit ball count, one byte per ball, then one
    // unused 32-bit value. Zero: just a 16-bit countdown. Both forms go on with the player list.
    if (read && statu != 0) {
        read = r.Int(ballCount) && r.Count(ballCount, 1, kMaxBalls, "ball count");
        for (int i = 0; read && i < ballCount; ++i) {
            std::uint8_t ball = 0;
            read = r.Byte(ball);
            balls.push_back(ball);
        }
        read = read && r.Int(reserved);
    } else if (read) {
        read = r.Short(countDown);
    }
    // A player is at least rank, two string lengths and icon id: 12 bytes.
    read = read && r.Int(players) && r.Count(players, 12, kMaxPlayers, "player count");
    // read stops the loop at the first field that fails. The record built from that failed read is
    // still pushed, but it is dropped with the rest below.
    for (int i = 0; read && i < players; ++i) {
        std::int32_t rank = 0, iconId = 0;
        std::string name, icon;
        read = r.Int(rank) && r.String(name) && r.String(icon) && r.Int(iconId);
        records.push_back({{"rankNum", Decimal(rank)}, {"nickName", name}, {"icon", icon}, {"iconId", Decimal(iconId)}});
    }
    // The port is read unsigned, so values above 32767 keep their sign right.
    read = read && r.String(host) && r.UShort(port);
    // A missing manager was already logged by App, so Refuse is called only when the reader itself
    // failed.
    if (!read || !gm) {
        if (!r.ok()) Refuse("Command_RoomReq 501", r);
        return;
    }

    gm->clickGameAndGetRoomTime = engine::WallClock::Now();
    Player::game_user_id = userId;
    Player::gserver_workid = workId;
    Player::gserver_roomid = roomId;
    Player::roundId = roundId;
    engine::Log::Info("--------------Player.game_user_id:" + Decimal(userId) + "  Player.gserver_workid:" +
                      Decimal(workId) + "  Player.gserver_roomid:" + Decimal(roomId) +
                      "  Player.roundId:" + Decimal(roundId));
    gm->gameStatu = statu;
    if (statu != 0) {
        gm->ballArr = std::move(balls);
    } else {
        gm->readyCounyDownNum = countDown;
        engine::Log::Info("countDownNum:" + Decimal(countDown));
    }
    gm->userListArr = std::move(records);
    Player::game_cache_host = host;
    Player::game_cache_port = port;
    // InitUI reads gameStatu and readyCounyDownNum, so it has to come after both have been
    // written.
    InitUI();
    if (NetLobby* lobby = NetLobby::Instance.get()) lobby->RefreshUpdateRoomInformationShowUserRankList();
    else RoomMessages::Push(PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList, "Command_RoomReq");
}

// The balls of this message are 16-bit values behind a 16-bit count, unlike the byte balls and
// 32-bit count of Command_RoomReq; the two loops cannot be swapped.
void CountDownToBegain::ReconnectToGetInfoRet(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    engine::Log::Info("ReconnectToGetInfoRet");
    GameManager* gm = App("ReconnectToGetInfoRet");
    PackageReader r(*pack);
    std::int16_t isNext = 0, statu = 0, count = 0;
    std::int32_t ms = 0;
    std::vector<int> balls;
    bool read = r.Short(isNext) && r.Short(statu) && r.Int(ms) && r.Short(count) &&
                r.Count(count, 2, kMaxBalls, "ball count");
    for (int i = 0; read && i < count; ++i) {
        std::int16_t ball = 0;
        read = r.Short(ball);
        balls.push_back(ball);
    }
    if (!read || !gm) {
        if (!r.ok()) Refuse("ReconnectToGetInfoRet 511", r);
        return;
    }
    gm->ballArr = std::move(balls);
    // Integer division drops the part of a second: 52900 ms gives t = 52.
    const std::int32_t t = ms / 1000;
    engine::Log::Info("isNext=" + Decimal(isNext) + "  statu=" + Decimal(statu) + "  ticket=" + Decimal(ms) +
                      "  time=" + Decimal(t));
    gm->gameStatu = statu;
    // t runs from the start of the waiting time. With waitTime 45, a running round at t = 52 has
    // been going for 7 s, and a waiting one at t = 12 has 33 s of countdown left.
    if (statu != 0) {
        gm->gameHasStartTime = t - waitTime;
    } else {
        gm->readyCounyDownNum = waitTime - t;
        engine::Log::Info("countDownNum:" + Decimal(gm->readyCounyDownNum));
    }
    engine::Log::Info("156行  isNext=" + Decimal(isNext) + "  time=" + Decimal(t) + "  statu=" + Decimal(statu) +
                      "  hasSelectCard=" + (Player::hasSelectCard ? "True" : "False") +
                      "  hasPushScene=" + (hasPushScene ? "True" : "False"));
    InitUI();
}

// Returns before the first write if there is no manager, so canJoinGame is not set without the
// matching countdown. waitTime goes to both the manager and this object.
void CountDownToBegain::StartNewRoundOfGames(const PackagePtr&) {
    engine::Log::Info("整轮游戏阶段重新开始--CountDownToBegain");
    GameManager* gm = App("StartNewRoundOfGames");
    if (!gm) return;
    gm->gameStatu = 0;
    gm->userListArr.clear();
    Player::canJoinGame = true;
    totalTimeToBegain = gm->readyCounyDownNum = waitTime;
    InitUI();
}

// Takes over the countdown only while gameStatu is 0; in a running round totalTimeToBegain keeps
// its last value.
void CountDownToBegain::InitUI() {
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->gameStatu == 0) totalTimeToBegain = gm->readyCounyDownNum;
}

// Whole balls since the start, by integer division: 12 s at 5 s per ball gives 2. The result is 0
// without a manager, and the test of eachBallTime keeps a zero out of the division.
std::int32_t CountDownToBegain::getCurrentBallNum() const {
    GameManager* gm = GameManager::Instance.get();
    return gm && eachBallTime != 0 ? gm->gameHasStartTime / eachBallTime : 0;
}

// Whole seconds from oldTime to newTime, cut toward zero: 2.9 s gives 2 and -2.9 s gives -2. The
// result is negative when newTime is the earlier one.
std::int32_t CountDownToBegain::GetSecondsFromCompareTime(const engine::DateTime& oldTime,
                                                          const engine::DateTime& newTime) {
    return static_cast<std::int32_t>((newTime.Ticks - oldTime.Ticks) / engine::DateTime::TicksPerSecond);
}

// Tests the three widgets and the level row before it touches the banner, so a level with Card_num
// 0 shows none. A Card_num of 1 reads "Win 1 card pack", 3 reads "Win 3 cards pack".
void CountDownToBegain::ShowUserPetNum() {
    auto row = csvLevelModel::GetLevelData(Player::level);
    if (!PetNumForLevelUpObj || !PetNumLevelText || !PetNumCardNumText || !row || row->Card_num <= 0) return;
    PetNumLevelText->SetText("REACH LEVEL " + Decimal(Player::level));
    PetNumCardNumText->SetText("Win " + Decimal(row->Card_num) + (row->Card_num > 1 ? " cards pack" : " card pack"));
    PetNumForLevelUpObj->SetActive(true);
    StartRoutine(HideBannerLater());
}

engine::Routine CountDownToBegain::HideBannerLater() {
    co_await engine::Seconds(2.0f);
    // The banner may have gone during the 2 s wait, so it is tested again.
    if (PetNumForLevelUpObj) PetNumForLevelUpObj->SetActive(false);
}

void CountDownToBegain::ShowEvaluateModel() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    engine::GameObject* layer = mid ? mid->GetBlackBg() : nullptr;
    if (!layer) {
        engine::Log::Error("ShowEvaluateModel: 没有中层画布");
        return;
    }
    // The layer is the parent of the new view, so it has to be active for the view to show.
    layer->SetActive(true);
    auto view = engine::Resources::Load<engine::ViewTemplate>("EvaluateModel");
    if (!view) return;
    engine::GameObject* go = engine::Instantiate(view, layer->transform());
    if (go) Helper::UIOpenTweener(go);
}

// Runs in stages: optional wait, path check, bundle read, scene check, and only then the change of
// shared state. A failure before that last stage leaves the music, the results and currentScene as
// they were.
engine::Routine CountDownToBegain::LoadScene() {
    GameManager* gm = GameManager::Instance.get();
    // gameHasStartTime above 0 means ReconnectToGetInfoRet found a round already under way; the
    // load then starts 1.5 s later.
    if (gm && gm->gameHasStartTime > 0) co_await engine::Seconds(1.5f);
    hasPushScene = true;
    const std::string& relative = Player::gameSceneABLocalPath;
    const auto file = engine::SafePath::Join(engine::Application::persistentDataPath(), relative);
    if (!file) {
        engine::Log::Error("LoadScene: 游戏场景包路径被拒绝 " + relative + " (" + engine::SafePath::Check(relative) + ")");
        hasPushScene = false;
        co_return;
    }
    auto request = engine::WebRequest::Get("file://" + *file);
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Error("LoadScene: 游戏场景包加载失败 " + *file + " (" + request->error() + ")");
        hasPushScene = false;
        co_return;
    }
    engine::AssetBundlePtr bundle = engine::AssetBundle::LoadFromMemory(request->text());
    const std::string sceneName = Player::gameSceneName;
    if (!bundle || !bundle->Contains(sceneName)) {
        engine::Log::Error("LoadScene: 游戏场景包 " + *file + " 不可用 (" +
                           (bundle ? "没有场景 " + sceneName : std::string("不是资源包")) + ")");
        // This bundle has not been put in sceneAB yet, so OnDestroy would not unload it; it has to
        // be done here.
        if (bundle) bundle->Unload(false);
        hasPushScene = false;
        co_return;
    }
    // The manager is looked up again because the pointer from the top was taken before the waits.
    if ((gm = GameManager::Instance.get())) gm->StopMusic(0);
    // Set before the load starts, because the scene switch destroys this component and OnDestroy
    // unloads the bundle through this member.
    sceneAB = bundle;
    Player::bingoRankDict.clear();
    // Cleared for the new round: if it stayed true, the next Awake would send out the old totals
    // without a new settlement.
    Player::hasGetSettlement = false;
    Player::lastBingoRank = 0;
    Player::currentScene = PlayerCurrentScene::PlayerAtGameScene;
    BIRecord::Log(BIClick::Game_Begin);
    auto op = engine::SceneManager::LoadSceneAsync(sceneName);
    co_await op;
}

}  // namespace bingo

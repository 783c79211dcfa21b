// NetLobby: creation, the per-frame heartbeat and its watch, the heartbeat reply, the open and the re-login.
#include "net/NetLobby.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "net/LobbyServices.h"
#include "net/NetConnectionRules.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"
#include "net/AppServices.h"
#include "base/AppState.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace bingo {
namespace {

constexpr netrules::Handler<NetLobby> kHandlers[] = {
    {PackCommand::CC_HallNet_Open, &NetLobby::HallNetHasOpen},
    {PackCommand::SC_Login_Ret, &NetLobby::Command_Login2},
    {PackCommand::SC_Puzzle_Ret, &NetLobby::Command_Puzzle},
    {PackCommand::SC_DailyTaskFinish_Ret, &NetLobby::Command_DailyTaskFinish},
    {PackCommand::SC_Heart, &NetLobby::HeardPackage},
    {PackCommand::SC_TestEdit_Ret, &NetLobby::GetTestEditRetMessage},
    {PackCommand::SC_UserCompensate_Ret, &NetLobby::GetUserCompensateRet},
    {PackCommand::SC_TouristFBLogin_Ret, &NetLobby::TouristFBLoginRet},
    {PackCommand::SC_GetAdsSource_Ret, &NetLobby::GetAdsSourcRet},
    {PackCommand::SC_VideoRewardWillGetInfo_Ret, &NetLobby::VideoRewardWillGetInfoRet},
    {PackCommand::SC_ShowAdAndReduceTimes_Ret, &NetLobby::ShowAdAndReduceTimesRet},
};

std::string FloatText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The local date and time of the wall clock, "yyyy/MM/dd HH:mm:ss".
std::string LocalNowText() {
    using namespace std::chrono;
    const std::int64_t ticks = engine::WallClock::Now().Ticks - engine::DateTime::UnixEpochTicks;
    std::int64_t day = ticks / engine::DateTime::TicksPerDay;
    std::int64_t inDay = ticks % engine::DateTime::TicksPerDay;
    if (inDay < 0) {
        --day;
        inDay += engine::DateTime::TicksPerDay;
    }
    const year_month_day ymd{sys_days{days{day}}};
    const std::int64_t s = inDay / engine::DateTime::TicksPerSecond;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return buf;
}

bool IsHeartbeatState(GameNetStatu s) {
    return s == GameNetStatu::HeartNetBad || s == GameNetStatu::HeartNetDisconnection;
}

}  // namespace

NetLobby::NetLobby() = default;

void NetLobby::Awake() {
    if (netrules::ClaimInstance(Instance, this)) AppServices::HallNet = this;
}

void NetLobby::Start() {
    if (Instance.get() != this) return;
    NetType = bingo::NetType::HallNet;
    netrules::AddHandlers(this, kHandlers, registered_);
}

void NetLobby::OnDestroy() {
    Destory();
    netrules::RemoveHandlers(this, kHandlers, registered_);
    if (Instance.get() == this) Instance = nullptr;
    if (AppServices::HallNet.get() == this) AppServices::HallNet = nullptr;
}

void NetLobby::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) return;
    Player::ResetHeartTime();
    total_ticks = 0;
}

void NetLobby::ConnectHall() {
    ConnectServer(host, port);
    engine::Log::Info("ConnectHall   host:" + host + "  port:" + std::to_string(port));
}

void NetLobby::Update() {
    UpdatePackage();
    if (!hallNetHasOpen || AppState::NetHasDisreconnecFromEngine) return;
    Watch();
}

void NetLobby::Watch() {
    const float dt = engine::Time::deltaTime();
    total_ticks += dt;
    float t;
    {
        std::lock_guard lock(Player::heart_obj);
        Player::last_heart_time += dt;
        t = Player::last_heart_time;
    }
    if (total_ticks >= kHeartbeatInterval) {
        SendPacket(heart_pack);
        total_ticks = 0;
    }
    if (t >= kHeartBadAfter && !bInstability) {
        if (AppState::GameNetStatu != GameNetStatu::EngineNetDisconnection) {
            AppState::GameNetStatu = GameNetStatu::HeartNetBad;
        }
        bInstability = true;
        engine::Log::Info("网络不好啦！！！！！！,当前时间:" + LocalNowText() + "  total_ticks:" + FloatText(total_ticks) +
                          "  heart_time:" + FloatText(t) + " bInstability:True ");
        LobbyServices::Run(LobbyServices::ShowProgressUI, "ShowProgressUI");
    }
    if (t >= kDisconnectionAfter && !bDisconnection) {
        bDisconnection = true;
        bDisconnectionWithLogin = true;
        if (AppState::GameNetStatu != GameNetStatu::EngineNetDisconnection) {
            AppState::GameNetStatu = GameNetStatu::HeartNetDisconnection;
        }
        heartHasNet = false;
        engine::Log::Info("断线啦！！！！！！,当前时间:" + LocalNowText());
        LobbyServices::Run(LobbyServices::HiddenProgressUI, "HiddenProgressUI");
        if (LobbyServices::ShowDisconnect) LobbyServices::ShowDisconnect();
        else engine::Log::Warning("NetLobby: no disconnect panel to show");
        if (LobbyServices::SetDisconnectType) {
            LobbyServices::SetDisconnectType(Player::currentScene == PlayerCurrentScene::PlayerAtGameScene
                                                 ? DisconnUIType::QuiteAndReconnectType
                                                 : DisconnUIType::ReconnectType);
        }
    }
}

void NetLobby::HeardPackage(const PackagePtr& pack) {
    // Only the hall's own replies say that the hall connection lives.
    if (!pack || pack->netType != bingo::NetType::HallNet) return;
    const bool reopened = reopenedSinceHeartbeat_;
    reopenedSinceHeartbeat_ = false;
    if (loginReplyWhileLost_) {
        // The login reply that came while the hall was held lost takes effect now that the hall answers.
        loginReplyWhileLost_ = false;
        bDisconnectionWithLogin = false;
        if (LobbyServices::HideDisconnect) LobbyServices::HideDisconnect();
    }
    bInstability = false;
    bDisconnection = false;
    if (AppState::GameNetStatu == GameNetStatu::HeartNetBad) {
        AppState::GameNetStatu = GameNetStatu::NetOk;
        if (!bDisconnectionWithLogin) LobbyServices::Run(LobbyServices::HiddenProgressUI, "HiddenProgressUI");
    } else if (AppState::GameNetStatu == GameNetStatu::HeartNetDisconnection && reopened) {
        // The connection was opened anew and the hall answers: what the watch showed goes.
        AppState::GameNetStatu = GameNetStatu::NetOk;
        heartHasNet = true;
        LobbyServices::Run(LobbyServices::HiddenProgressUI, "HiddenProgressUI");
        // Without a login reply since the stage there is no session yet: the panel still offers the reconnect.
        if (!bDisconnectionWithLogin && LobbyServices::HideDisconnect) LobbyServices::HideDisconnect();
    }
}

void NetLobby::ResetWatch() {
    Player::ResetHeartTime();
    total_ticks = 0;
    bInstability = false;
    bDisconnection = false;
    reopenedSinceHeartbeat_ = false;
    loginReplyWhileLost_ = false;
}

void NetLobby::HallNetHasOpen(const PackagePtr&) {
    engine::Log::Info("HallNetHasOpen  BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    if (!hallNetHasOpen) {
        // The first open of a run (or after a log-out) starts the watch afresh: a new session never inherits
        // the clock or the heartbeat state of the one before.
        ResetWatch();
        hallNetHasOpen = true;
        engine::Log::Info("hallNetHasOpen = true");
        bDisconnectionWithLogin = false;
        if (IsHeartbeatState(AppState::GameNetStatu)) AppState::GameNetStatu = GameNetStatu::NetOk;
        heartHasNet = true;
        return;
    }
    // A reopen keeps the clock, the heartbeat interval and the stages: the watch counts the time since the
    // hall last answered a heartbeat, so a server that accepts and drops every connection is still reported.
    // Only a heartbeat reply on the new connection ends what the watch began.
    reopenedSinceHeartbeat_ = true;
    // A login reply of the connection before belongs to it; the new one logs in again below.
    loginReplyWhileLost_ = false;
    LobbyServices::Run(LobbyServices::EndNetToSeverIfStarted, "EndNetToSeverIfStarted");
    AppState::NetHasDisreconnecFromEngine = false;
    if (AppState::GameNetStatu != GameNetStatu::EngineNetDisconnection && !bInstability && !bDisconnection) {
        AppState::GameNetStatu = GameNetStatu::NetOk;
        heartHasNet = true;
    }
    engine::Log::Info("HallNetHasOpen DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD");
    ReLogin();
}

void NetLobby::ReLogin() {
    if (!Player::isFBLogin && !Player::isAppleIdLogin) {
        SendLoginMessageToServer();
        return;
    }
    const char* key = Player::isFBLogin ? kFBIdKey : kAppleIdKey;
    const std::string id = engine::Prefs::GetString(key);
    if (id.empty()) {
        engine::Log::Warning(std::string("NetLobby: no stored ") + key + ", no login sent");
        return;
    }
    SendLoginMessageToServer(id, Player::name);
}

void NetLobby::RefreshClientUserInfoUI() {
    PushPackage(std::make_shared<Package>(PackCommand::CC_RefreshUserInfoShowUI));
}

}  // namespace bingo

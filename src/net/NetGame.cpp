// NetGame: creation, the per-frame room refresh, the room requests and the reopen request 510.
#include "net/NetGame.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "net/LobbyServices.h"
#include "net/NetConnectionRules.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"

namespace bingo {

namespace {

// Drives the game server connection of a room: Update runs the package queue and the refresh
// countdown, while each request method writes its fields in wire order into one Package and sends
// it. Only the object held by Instance registers the handlers in this table, and OnDestroy takes
// them out again. Command_NetOpen tells a first open from a reopen by the static gameNetHasOpen.
constexpr netrules::Handler<NetGame> kHandlers[] = {
    {PackCommand::CC_GameNet_Open, &NetGame::Command_NetOpen},
};

}  // namespace

// The type is fixed at once: a connect asked for before the first frame must already post 1001.
NetGame::NetGame() { NetType = bingo::NetType::GameNet; }

void NetGame::Awake() { netrules::ClaimInstance(Instance, this); }

void NetGame::Start() {
    // With two registered objects, the first open would set gameNetHasOpen in one handler and make
    // the other take the reopen path at once.
    if (Instance.get() != this) return;
    NetType = bingo::NetType::GameNet;
    netrules::AddHandlers(this, kHandlers, registered_);
}

void NetGame::OnDestroy() {
    Destory();
    netrules::RemoveHandlers(this, kHandlers, registered_);
    // Only the holder clears Instance, so destroying a duplicate leaves the live object reachable.
    if (Instance.get() == this) Instance = nullptr;
}

void NetGame::OnConnectionLost(const std::string& reason) {
    engine::Log::Error("NetGame: 游戏服务器连接断开 (" + reason + "), 不自动重连");
}

void NetGame::ConnectionServer() { ConnectServer(host, port); }

void NetGame::Update() {
    UpdatePackage();
    if (!isStartRefreshRoom) return;
    timer -= engine::Time::deltaTime();
    if (timer <= 0) {
        UpdatePeopleAndCard();
        // The overshoot is dropped: with 0.01 s left, a 0.05 s frame sends one request and
        // restarts at 3 s, and a long stall doesn't cause a burst.
        timer = kRefreshInterval;
    }
}

void NetGame::SendGetRoomMessageToServer() {
    engine::Log::Info("SendGetRoomMessageToServer");
    Package pack(PackCommand::CG_RequestRoomInfo);
    pack.Write(Player::pid);
    SendPacket(pack);
}

void NetGame::ChooseCardAndHardToServer(std::uint16_t cardNum, std::uint16_t hardLevel) {
    Package pack(PackCommand::CG_SelectCardAndMult);
    try {
        pack.Write(cardNum);
        pack.Write(hardLevel);
        pack.Write(Player::bingo_num);
        pack.Write(Player::name);
        pack.Write(Player::iconFBId);
        // The cast keeps the field 16 bits wide; an iconId of 70000 would go out as 4464.
        pack.Write(static_cast<std::int16_t>(Player::iconId));
    } catch (const PackageError& e) {
        engine::Log::Error(std::string("NetGame: 508 not sent: ") + e.what());
        // Returning here keeps a partly written package from being sent.
        return;
    }
    SendPacket(pack);
}

void NetGame::UpdatePeopleAndCard() { SendPacket(Package(PackCommand::CG_UpdatePeopleAndCard)); }

void NetGame::StartRefreshRoomInformation() {
    // Zero passes the test in Update even when the frame time is 0.
    timer = 0;
    isStartRefreshRoom = true;
}

void NetGame::StopRefreshRoomInformation() {
    timer = 0;
    isStartRefreshRoom = false;
}

void NetGame::SendToLuaWhenBingoNumZero() {
    auto pack = std::make_shared<Package>(PackCommand::CC_BingoNumIsZero);
    pack->Write(std::int32_t{1});
    PushPackage(std::move(pack));
}

void NetGame::UpdatePeopleAndCard(const PackagePtr&) { engine::Log::Info("收到消息：UpdatePeopleAndCard"); }

void NetGame::Command_NetOpen(const PackagePtr&) {
    // The flag outlives the object, so a later NetGame takes the reopen path on its own first open
    // unless the flag was cleared in between.
    if (!gameNetHasOpen) {
        gameNetHasOpen = true;
        return;
    }
    engine::Log::Info("游戏服务器重连成功，发送510");
    Package pack(PackCommand::CG_ReconnectToGetInfo);
    pack.Write(Player::pid);
    pack.Write(Player::gserver_workid);
    pack.Write(Player::gserver_roomid);
    pack.Write(Player::roundId);
    SendPacket(pack);
    engine::Log::Info("Player.pid:" + std::to_string(Player::pid) +
                      "  Player.gserver_workid:" + std::to_string(Player::gserver_workid) +
                      "  Player.gserver_roomid:" + std::to_string(Player::gserver_roomid) +
                      "  Player.roundId:" + std::to_string(Player::roundId));
    LobbyServices::Run(LobbyServices::HiddenProgressUI, "HiddenProgressUI");
    if (LobbyServices::HideDisconnect) LobbyServices::HideDisconnect();
}

}  // namespace bingo

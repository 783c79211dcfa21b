// NetGame: the connection to the game server of a bingo room. The scripts give it its address, connect it
// and use its room requests (500 room information, 502 every 3 s while the refresh runs, 508 card and
// level choice); a reopen asks for the state of the round in progress (510). It has no heartbeat and does
// not reconnect by itself: a lost connection is logged and left to the scripts.
#pragma once

#include "engine/core/Engine.h"

#include "net/NetBase.h"

#include <cstdint>
#include <string>

namespace bingo {

// Main thread only (the receive thread is the base's). The local message of SendToLuaWhenBingoNumZero may
// be posted from any thread.
class NetGame : public NetBase {
public:
    static constexpr float kRefreshInterval = 3.0f;

    static inline engine::Ref<NetGame> Instance;
    // The connection has been opened once.
    static inline bool gameNetHasOpen = false;
    // Kept for the scripts.
    static inline bool isBadNetAndClose = false;

    // Seconds until the next room refresh request.
    float timer = kRefreshInterval;
    bool isStartRefreshRoom = false;

    NetGame();

    // ConnectServer with host and port, which the scripts set beforehand.
    void ConnectionServer();
    // 500: long Player.pid.
    void SendGetRoomMessageToServer();
    // 508: ushort cardNum, ushort hardLevel, short Player.bingo_num, string Player.name, string
    // Player.iconFBId, short Player.iconId (low 16 bits). A text too long for the wire is logged and
    // nothing is sent.
    void ChooseCardAndHardToServer(std::uint16_t cardNum, std::uint16_t hardLevel);
    // 502 without fields.
    void UpdatePeopleAndCard();
    // The refresh: the first 502 on the next frame, then one every 3 s until stopped.
    void StartRefreshRoomInformation();
    void StopRefreshRoomInformation();
    // Posts local message 1002 (int 1) into this connection's own queue.
    void SendToLuaWhenBingoNumZero();
    // A handler the scripts may register: only logs.
    void UpdatePeopleAndCard(const PackagePtr& pack);
    void ExitRoom() {}
    // Handler of 1001: the first open only sets gameNetHasOpen; a later one sends 510 and hides the
    // waiting overlay and the disconnect panel.
    void Command_NetOpen(const PackagePtr& pack);

    static void ResetStatics() {
        Instance = nullptr;
        gameNetHasOpen = false;
        isBadNetAndClose = false;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnConnectionLost(const std::string& reason) override;

private:
    bool registered_ = false;
};
ENGINE_RESET_HOOK(NetGame);

}  // namespace bingo

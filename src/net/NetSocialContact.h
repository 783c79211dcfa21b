// NetSocialContact: the connection to the social-contact server. Opened at start-up right after the hall
// connection, it logs in with the player id once the hall login has succeeded (4000), sends a heartbeat
// every 10 s while open and logs in again whenever it is opened anew. The scripts send their social
// requests on it.
#pragma once

#include "engine/core/Engine.h"

#include "net/NetBase.h"

#include <cstdint>

namespace bingo {

// Main thread only (the receive thread is the base's).
class NetSocialContact : public NetBase {
public:
    static constexpr float kHeartbeatInterval = 10.0f;

    static inline engine::Ref<NetSocialContact> Instance;
    // Opened since the last log-out; the settings screen clears it on log-out and on a language change.
    static inline bool SocialContactNetHasOpen = false;
    // Kept for the scripts.
    static inline bool isBadNetAndClose = false;

    const Package heart_pack{PackCommand::SC_Heart};
    float total_ticks = 0;

    NetSocialContact();

    // ConnectServer with the host and port the application object set from the server address table.
    void ConnectionServer();
    // Login 4000: long uid, long Player.pid. While the connection is not open the login is kept and goes
    // out at the next open instead of being lost on a dead socket.
    void SendLogInSocialContactMsg(std::int64_t uid);
    // Handlers of 999 (this connection opened) and 4062 (login receipt).
    void Command_NetOpen(const PackagePtr& pack);
    void LogInSocialContact(const PackagePtr& pack);

    // A login was asked for while the connection was not open, and has not gone out yet.
    bool HasPendingLogin() const { return pendingLogin_; }

    static void ResetStatics() {
        Instance = nullptr;
        SocialContactNetHasOpen = false;
        isBadNetAndClose = false;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SendLogin(std::int64_t uid);

    bool registered_ = false;
    bool pendingLogin_ = false;
    std::int64_t pendingUid_ = 0;
};
ENGINE_RESET_HOOK(NetSocialContact);

}  // namespace bingo

// NetSocialContact: creation, the per-frame heartbeat, the login 4000 and the open and receipt handlers.
#include "net/NetSocialContact.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "net/NetConnectionRules.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"
#include "net/AppServices.h"
#include "base/AppState.h"

namespace bingo {
namespace {

constexpr netrules::Handler<NetSocialContact> kHandlers[] = {
    {PackCommand::CC_SocialContactNet_Open, &NetSocialContact::Command_NetOpen},
    {PackCommand::SC_LogInSocialContact, &NetSocialContact::LogInSocialContact},
};

}  // namespace

// The type is fixed at once: a connect asked for before the first frame must already post 999, not the
// hall's open message.
NetSocialContact::NetSocialContact() { NetType = bingo::NetType::SocialContactNet; }

void NetSocialContact::Awake() {
    if (netrules::ClaimInstance(Instance, this)) AppServices::SocialNet = this;
}

void NetSocialContact::Start() {
    if (Instance.get() != this) return;
    NetType = bingo::NetType::SocialContactNet;
    netrules::AddHandlers(this, kHandlers, registered_);
}

void NetSocialContact::OnDestroy() {
    Destory();
    netrules::RemoveHandlers(this, kHandlers, registered_);
    if (Instance.get() == this) Instance = nullptr;
    if (AppServices::SocialNet.get() == this) AppServices::SocialNet = nullptr;
}

void NetSocialContact::ConnectionServer() { ConnectServer(host, port); }

void NetSocialContact::Update() {
    UpdatePackage();
    if (!SocialContactNetHasOpen || AppState::NetHasDisreconnecFromEngine) return;
    total_ticks += engine::Time::deltaTime();
    if (total_ticks >= kHeartbeatInterval) {
        SendPacket(heart_pack);
        total_ticks = 0;
    }
}

void NetSocialContact::SendLogInSocialContactMsg(std::int64_t uid) {
    if (!bConnect.load()) {
        // A write now would fail and only start a reconnect; the open that comes next sends it.
        pendingLogin_ = true;
        pendingUid_ = uid;
        engine::Log::Warning("NetSocialContact: not connected yet, the login goes out when the connection opens");
        return;
    }
    SendLogin(uid);
}

void NetSocialContact::SendLogin(std::int64_t uid) {
    pendingLogin_ = false;
    Package pack(PackCommand::CS_LogInSocialContact);
    pack.Write(uid);
    pack.Write(Player::pid);
    SendPacket(pack);
}

void NetSocialContact::Command_NetOpen(const PackagePtr&) {
    total_ticks = 0;
    if (!SocialContactNetHasOpen) {
        SocialContactNetHasOpen = true;
        // A login asked for before the first open belongs to the player still signed in, or to nobody.
        if (pendingLogin_ && Player::pid != -1 && pendingUid_ == Player::pid) SendLogin(pendingUid_);
        pendingLogin_ = false;
        return;
    }
    if (Player::pid == -1) {
        // Reopened before any hall login: there is nobody to log in yet.
        pendingLogin_ = false;
        engine::Log::Info("NetSocialContact: reopened before the hall login, no login sent");
        return;
    }
    SendLogin(Player::pid);
}

void NetSocialContact::LogInSocialContact(const PackagePtr&) { engine::Log::Info("收到社交服务器登录返回 4062"); }

}  // namespace bingo

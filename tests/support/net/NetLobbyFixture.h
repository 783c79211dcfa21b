// Shared set-up of the hall connection tests: a hall connection with the waiting overlay, recorded
// disconnect-panel calls, a fixed wall clock, the recording SDK stand-ins, and helpers that open the
// connection against a loopback protocol server and build login replies with the wire encodings.
#pragma once

#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "net/LobbyServices.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "base/Player.h"
#include "services/RecordPush.h"
#include "services/sdk/SdkRecorder.h"
#include "net/AppServices.h"
#include "base/AppState.h"
#include "support/EngineFixture.h"
#include "support/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace lobbytest {

using namespace bingo;
using testsupport::LoopbackServer;
using Clock = std::chrono::steady_clock;

// 2024-03-05 10:00:00 UTC.
constexpr std::int64_t kNowTicks = engine::DateTime::UnixEpochTicks + 1'709'632'800LL * engine::DateTime::TicksPerSecond;
constexpr const char* kDeviceId = "device-0123456789abcdef";

struct Triple {
    std::int16_t value, activityId, minutes;
};

// The fields of a login reply, in reading order, with plausible defaults.
struct Reply {
    std::int64_t uid = 424242;
    std::string name = "Ann";
    std::int16_t level = 3;
    std::int32_t exp = 120;
    std::int16_t vipLevel = 2;
    std::int32_t vipPoint = 77;
    std::int32_t tickets = 5000;
    std::int32_t signSeconds = 600;
    std::uint16_t passNumber = 9;
    std::vector<std::pair<std::int16_t, std::int16_t>> items{{1, 10}, {2, 20}};
    std::int32_t head = 4, iconId = 11, clubId = 31;
    std::string fristLoginTime = "2024-01-01";
    std::uint8_t noviceGift = 1;
    std::int32_t dailyAwardSeconds = 7200;
    std::string lobbyHost = "lobby.cache.invalid";
    std::uint16_t lobbyPort = 8123;
    std::uint8_t consumption = 1;
    std::int16_t grades[5] = {1, 2, 3, 4, 5};
    double lastConsumePrice = 4.99;
    std::vector<Triple> actives;
    double totalRecharge = 19.5;
    std::int16_t holidayId = 6;
    std::string gift;
    std::uint8_t isNewUser = 1;
    std::string chatName = "chat-user";
    std::string chatPwd = "broker-password-SECRET-1";
    std::int16_t loginKind = 0;
};

inline void WriteDouble(Package& p, double v) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);  // the format's one little-endian field
    p.m_Buffer.WriteBuffer(std::span<const std::uint8_t>(bytes, 8));
}

inline Package BuildReply(const Reply& r, PackCommand id = PackCommand::SC_Login_Ret) {
    Package p(id);
    p.Write(r.uid);
    p.Write(r.name);
    p.Write(r.level);
    p.Write(r.exp);
    p.Write(r.vipLevel);
    p.Write(r.vipPoint);
    p.Write(r.tickets);
    p.Write(r.signSeconds);
    p.Write(r.passNumber);
    p.Write(static_cast<std::uint16_t>(r.items.size()));
    for (const auto& [i, n] : r.items) {
        p.Write(i);
        p.Write(n);
    }
    p.Write(r.head);
    p.Write(r.iconId);
    p.Write(r.clubId);
    p.Write(r.fristLoginTime);
    p.Write(r.noviceGift);
    p.Write(r.dailyAwardSeconds);
    p.Write(r.lobbyHost);
    p.Write(r.lobbyPort);
    p.Write(r.consumption);
    if (r.consumption == 1) {
        for (auto g : r.grades) p.Write(g);
        WriteDouble(p, r.lastConsumePrice);
        p.Write(static_cast<std::int16_t>(r.actives.size()));
        for (const auto& a : r.actives) {
            p.Write(a.value);
            p.Write(a.activityId);
            p.Write(a.minutes);
        }
    }
    WriteDouble(p, r.totalRecharge);
    p.Write(r.holidayId);
    p.Write(r.gift);
    p.Write(r.isNewUser);
    p.Write(r.chatName);
    p.Write(r.chatPwd);
    p.Write(r.loginKind);
    return p;
}

// The package as the hall connection's receive thread makes it from the frame.
inline PackagePtr AsReceived(const Package& sent, NetType on = NetType::HallNet) {
    auto frame = sent.GetBuffer();
    auto p = std::make_shared<Package>(std::span<const std::uint8_t>(frame), static_cast<int>(frame.size()));
    p->netType = on;
    return p;
}

// A received package keeps its whole frame: its id and fields follow the frame header.
inline std::vector<std::uint8_t> WireBody(const Package& received) {
    auto bytes = received.GetBuffer();
    return std::vector<std::uint8_t>(bytes.begin() + Package::kHeaderSize + Package::kHeaderSize, bytes.end());
}

// Id and fields of a package built by the client.
inline std::vector<std::uint8_t> BodyOf(const Package& p) {
    auto frame = p.GetBuffer();
    return std::vector<std::uint8_t>(frame.begin() + Package::kHeaderSize, frame.end());
}

// The waiting overlay as the connections see it through LobbyServices: its timer flag and its panel.
struct OverlayStandIn {
    bool startNetToSever = false;
    engine::GameObject* progressBg = nullptr;
    void BeginNetToSever() { startNetToSever = true; }
    void EndNetToSever() {
        startNetToSever = false;
        HiddenProgressUI();
    }
    void ShowProgressUI() {
        if (progressBg) progressBg->SetActive(true);
    }
    void HiddenProgressUI() {
        if (progressBg) progressBg->SetActive(false);
    }
};

// One popup the connections queued through LobbyServices::AddPush.
struct QueuedPopup {
    std::string localPath, prefabName;
    std::int32_t msgId = 0;
    std::function<void()> doSth;
    std::int32_t type = 0;
};

class NetLobbyFixture : public testsupport::EngineFixture {
protected:
    NetLobbyFixture() {
        BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        engine::WallClock::SetSource([] { return kNowTicks; });
        engine::WallClock::SetUtcOffsetMinutes(0);
        engine::Device::SetDeviceUniqueIdentifier(kDeviceId);

        overlayBg = engine::GameObject::Create("progressBg");
        overlayBg->SetActive(false);
        overlay = &overlayStandIn;
        overlay->progressBg = overlayBg;
        LobbyServices::ShowProgressUI = [this] { overlay->ShowProgressUI(); };
        LobbyServices::HiddenProgressUI = [this] { overlay->HiddenProgressUI(); };
        LobbyServices::EndNetToSeverIfStarted = [this] {
            if (overlay->startNetToSever) overlay->EndNetToSever();
        };

        LobbyServices::ShowDisconnect = [this] { ++panelShows; };
        LobbyServices::SetDisconnectType = [this](DisconnUIType t) { panelTypes.push_back(t); };
        LobbyServices::HideDisconnect = [this] { ++panelHides; };

        lobby = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
    }
    // Sends the reply from the hall server and steps until the connection has handled it.
    void Deliver(LoopbackServer& server, const Package& reply) {
        Count({PackCommand::CC_RefreshUserInfoShowUI});
        const std::size_t before = SeenCount(PackCommand::CC_RefreshUserInfoShowUI);
        ASSERT_TRUE(server.Send(-1, reply));
        ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_RefreshUserInfoShowUI) > before; }));
        NetEventHandler::RomoveNetEvent(PackCommand::CC_RefreshUserInfoShowUI,
                                        PackageEventHandler::Keyed(this, 7, nullptr));
    }
    // Stands in for the mid canvas's popup queue: records what is queued and each request to show.
    void InstallPopupQueue() {
        LobbyServices::AddPush = [this](const std::string& path, const std::string& prefab, std::int32_t msgId,
                                        std::function<void()> doSth, std::int32_t type) {
            popups.push_back({path, prefab, msgId, std::move(doSth), type});
        };
        LobbyServices::ShowPushIfIdle = [this] { ++popupShows; };
    }
    std::vector<QueuedPopup> popups;
    int popupShows = 0;

    ~NetLobbyFixture() override {
        if (lobby) lobby->Destory();
        if (social) social->Destory();
    }


    // Steps frames until pred holds or the real-time deadline passes (for what depends on sockets).
    bool StepUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits in real time, without stepping, until pred holds (for what the receive thread does).
    static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        const auto deadline = Clock::now() + timeout;
        while (!pred()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Counts every dispatch of the ids (after the connection's own handlers).
    void Count(std::initializer_list<PackCommand> ids) {
        for (PackCommand id : ids) {
            NetEventHandler::AddNetEvent(id, PackageEventHandler::Keyed(this, 7, [this](const PackagePtr& p) {
                seen.push_back(p);
            }));
        }
    }
    std::size_t SeenCount(PackCommand id, std::optional<NetType> on = std::nullopt) const {
        std::size_t n = 0;
        for (const auto& p : seen) n += p->msgid == id && (!on || p->netType == on) ? 1 : 0;
        return n;
    }

    void Open(LoopbackServer& server) {
        lobby->host = "127.0.0.1";
        lobby->port = server.port();
        lobby->ConnectHall();
        ASSERT_TRUE(StepUntil([] { return NetLobby::hallNetHasOpen; }));
        ASSERT_TRUE(server.WaitForConnections(1));
    }

    // A social-contact connection to its own server, installed where the application keeps it.
    void OpenSocial(LoopbackServer& server) {
        social = engine::GameObject::Create("NetSocialContact")->AddComponent<NetBase>();
        social->NetType = NetType::SocialContactNet;
        AppServices::SocialNet = social;
        Count({PackCommand::CC_SocialContactNet_Open});
        social->ConnectServer("127.0.0.1", server.port());
        ASSERT_TRUE(StepUntil([&] { return SeenCount(PackCommand::CC_SocialContactNet_Open) >= 1; }));
        ASSERT_TRUE(server.WaitForConnections(1));
    }

    // The ids of the packages the server received, in order.
    static std::vector<std::int32_t> Ids(const LoopbackServer& server) { return server.ReceivedIds(); }

    NetLobby* lobby = nullptr;
    NetBase* social = nullptr;
    OverlayStandIn overlayStandIn;
    OverlayStandIn* overlay = nullptr;
    engine::GameObject* overlayBg = nullptr;
    int panelShows = 0, panelHides = 0;
    std::vector<DisconnUIType> panelTypes;
    std::vector<PackagePtr> seen;
};

}  // namespace lobbytest

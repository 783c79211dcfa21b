// NetBase: one TCP connection to one server. A receive thread connects, cuts whole frames out of the byte
// stream and queues them as packages; the main thread dispatches at most one queued package per frame to
// the handler table and writes outgoing packages. The hall, game and social-contact connections derive
// from it and add their own heartbeat, login and reconnect rules.
#pragma once

#include "engine/core/Component.h"
#include "engine/net/TcpSocket.h"
#include "net/NetType.h"
#include "net/Package.h"
#include "net/PackageQueue.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bingo {

// Threads: everything runs on the main thread except PushPackage (any thread) and the receive thread.
// Frames are cut by the length in their header; the flag is not checked (another value than 163 is
// logged as a warning once per connection). A frame whose length can't be right (body shorter than the
// id, or a frame that can never fit the receive cache) is an error for the connection: logged, cache
// emptied, connection lost. A close the client asks for (Close, ReConnect, ConnectServer, Destory) is not
// a loss: it is neither reported nor logged as an error.
class NetBase : public engine::Component {
public:
    static constexpr int kCacheSize = 10240;  // largest frame, header included
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kPausedSleepMs = 100;
    static constexpr int kNoSocketSleepMs = 2;
    static constexpr int kLoopSleepMs = 1;
    static constexpr int kConnectRetrySleepMs = 3000;
    static constexpr float kReconnectDelaySeconds = 1.0f;
    static constexpr float kSocialSendFailureCoolDown = 10.0f;

    NetBase();
    ~NetBase() override;

    // The server address last given to ConnectServer (main thread).
    std::string host;
    std::int32_t port = 0;
    // Which connection this is; set by the derived connection before it connects.
    std::atomic<bingo::NetType> NetType{bingo::NetType::HallNet};
    // The socket of the current client is connected.
    std::atomic<bool> bConnect{false};
    // 1 pauses the receive thread, 0 lets it run.
    std::atomic<std::int64_t> lStop{0};
    // Cool-down of the automatic reconnect after a failed send; only the social-contact connection arms it.
    float NetSocialContact_RecTimer = 0;
    // The last resolution of host gave an IPv6 address.
    bool IsIpv6 = false;

    // Stores the address, resolves it, makes a new client (closing the old one and abandoning its
    // receive) and lets the receive thread connect it. Main thread.
    void ConnectServer(const std::string& _host, std::int32_t _port);
    // Frames, scrambles and writes one package on the calling thread; a failure is logged and the package
    // is lost (the social-contact connection then reconnects, at most once per 10 s).
    void SendPacket(const Package& pack);
    void SendPacket(const PackagePtr& pack);
    // Appends to the incoming queue. Any thread.
    void PushPackage(PackagePtr pack);
    // The per-frame pump: dispatches at most one queued package, then counts down the send cool-down.
    // An exception from a handler leaves it (the frame loop logs it); that package is not dispatched again.
    void UpdatePackage();
    // Pauses the receive thread, closes the socket, and connects again 1 s later (frame-driven).
    void ReConnect();
    // Closes the socket; the receive thread idles until the next ConnectServer. Local messages still flow.
    void Close();
    std::shared_ptr<engine::TcpSocket> GetTCP() const;
    // Stops the receive thread and closes the socket (runs when the component is destroyed).
    void Destory();

    std::size_t QueueCount() const;
    bool HasReceiveThread() const { return thread.joinable(); }

    // The resolver walk of ConnectServer: logs every address family and answers whether an IPv6 address
    // came back. A resolver failure is logged and answers false.
    static bool DoResolve(const std::string& host);

protected:
    void Update() override { UpdatePackage(); }
    void OnDestroy() override { Destory(); }
    // Main thread, after the receive thread lost the connection (peer closed, receive error, bad frame
    // header) and no ConnectServer came since. The base reconnects; derived connections may choose otherwise.
    virtual void OnConnectionLost(const std::string& reason);

private:
    friend struct NetBaseProbe;  // the frame cutter's fuzz target feeds the cache directly

    struct Snapshot {
        std::shared_ptr<engine::TcpSocket> tcp;
        std::string host;
        std::int32_t port = 0;
        std::uint64_t generation = 0;
    };
    Snapshot Take() const;
    void ReceiveLoop();
    void ConnectStep(const Snapshot& s);
    void ReceiveStep(const Snapshot& s);
    // Frames in the cache, cut and queued; false when the header at the front is bad.
    bool CutFrames();
    void LoseConnection(const Snapshot& s, const std::string& reason);
    // The open notice of a connection, queued only while its socket is still the current one; and, after a
    // deliberate change of the socket, the queued notices of the old one dropped, so that a connection the
    // client closed is never reported open by a notice that was still on its way.
    void PushOpenNotice(std::uint64_t generation);
    void DropOpenNotices();
    void Sleep(int ms);
    void StopThread();
    engine::Routine ReconnectLater(float seconds);

    std::shared_ptr<engine::TcpSocket> tcp;
    std::thread thread;
    mutable std::mutex socketMutex_;  // tcp, and the address copy the receive thread uses
    std::string threadHost_;
    std::int32_t threadPort_ = 0;
    std::atomic<std::uint64_t> generation_{0};      // bumped by every deliberate change of the socket
    std::atomic<std::uint64_t> idleGeneration_{~0ull};  // the generation that is closed or lost
    std::atomic<bool> quit_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;

    // Receive thread only. The socket is read straight into the cache behind the bytes waiting there.
    std::array<std::uint8_t, kCacheSize> cacheBuff{};
    int cacheBuffLen = 0;
    bool flagWarned_ = false;  // a frame flag other than 163 was logged on this connection

    std::mutex sendMutex_;  // the frame buffer every send reuses
    std::vector<std::uint8_t> sendBuffer_;

    mutable std::mutex queueMutex_;
    PackageQueue packQueue;
    engine::Ref<NetBase> self_;
};

// The open message of a connection type: 1000, 1001 or 999.
PackCommand OpenMessageOf(NetType type);

}  // namespace bingo

// A loopback server speaking the wire protocol, for connection tests: listens on an ephemeral port on
// 127.0.0.1 and ::1, cuts what it receives into frames, unscrambles and parses them into packages and
// records them; replies with scripted packages, whole, split over several writes or merged into one; can
// go silent, close its connections, or refuse new ones.
#pragma once

#include "net/Package.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    enum class Listen { IPv4, IPv6, Both };

    // Starts listening at once; the same port on both families with Listen::Both.
    explicit LoopbackServer(Listen listen = Listen::Both);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

    // Called on a connection's thread for every package received (after it is recorded); may Send.
    using OnPackage = std::function<void(int connection, const bingo::Package& package)>;
    void SetOnPackage(OnPackage fn);
    // Answer every heartbeat (id 4) with a heartbeat.
    void EchoHeartbeats(bool on);
    // While silent, no scripted or automatic reply is written.
    void SetSilent(bool silent);

    // Replies on one accepted connection (by accept order; -1 = the latest). False when it is gone.
    bool Send(int connection, const bingo::Package& package);
    bool SendMerged(int connection, const std::vector<bingo::Package>& packages);
    // The frame of package written in pieces of at most pieceSize bytes, each its own write with a short
    // pause, so the client sees them in separate receives.
    bool SendSplit(int connection, const bingo::Package& package, std::size_t pieceSize);
    // Raw bytes as they are (no scramble).
    bool SendRaw(int connection, const std::vector<std::uint8_t>& bytes);
    // The frame bytes of a package as sent: header, body, scrambled start.
    static std::vector<std::uint8_t> FrameOf(const bingo::Package& package);

    // Closes every accepted connection (the client sees the peer close).
    void CloseConnections();
    // Stops listening: new connects are refused (and any not yet accepted are reset). The port stays bound
    // to this server meanwhile, so no other socket can take it; Resume listens again on it. Any thread.
    void Refuse();
    bool Resume();

    // Received packages so far, in arrival order (all connections).
    std::vector<bingo::PackagePtr> Received() const;
    std::vector<std::int32_t> ReceivedIds() const;
    std::size_t ConnectionCount() const;  // accepted so far
    std::size_t OpenConnectionCount() const;
    std::size_t BadFrameCount() const;

    bool WaitForPackages(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForConnections(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Connection;
    bool Bind();
    void Wake();  // makes the accept thread poll the listeners anew
    void AcceptLoop();
    void ReadLoop(std::shared_ptr<Connection> c);
    std::shared_ptr<Connection> Find(int connection) const;
    bool Write(const std::shared_ptr<Connection>& c, const std::uint8_t* data, std::size_t size);

    Listen listen_;
    int port_ = 0;
    std::vector<int> listeners_;  // bound from construction to destruction, listening unless refusing_
    bool refusing_ = false;       // under mutex_
    int wakePipe_[2] = {-1, -1};
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> silent_{false};
    std::atomic<bool> echoHeartbeats_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<bingo::PackagePtr> received_;
    std::size_t badFrames_ = 0;
    OnPackage onPackage_;
};

}  // namespace testsupport

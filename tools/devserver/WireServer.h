// A TCP server of the wire protocol: one accept thread, one reader thread per connection. Every package
// received and sent is written to the JSON log; the handler decides the replies. Used by the hall,
// social-contact and game servers.
#pragma once

#include "devserver/JsonLog.h"
#include "net/Package.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

class WireServer {
public:
    // Called on the connection's reader thread with the package at its first field.
    using Handler = std::function<void(int connection, bingo::Package& package)>;
    // Fields of a received package for the log; null for an id the server does not know.
    using Decoder = std::function<nlohmann::ordered_json(bingo::Package& package)>;

    // Listens on host:port (port 0 picks a free one). Throws std::runtime_error when it cannot listen.
    WireServer(std::string name, const std::string& host, int port, JsonLog& log, Decoder decoder, Handler handler);
    ~WireServer();
    WireServer(const WireServer&) = delete;
    WireServer& operator=(const WireServer&) = delete;

    const std::string& name() const { return name_; }
    int port() const { return port_; }
    // Sends on one connection and logs the fields; false when the connection is gone.
    bool Send(int connection, const bingo::Package& package, const nlohmann::ordered_json& fields = {});
    std::size_t OpenConnections() const;
    // Shuts one connection down as a network failure would; false when it is not open.
    bool Drop(int connection);
    // Sends on every open connection; the number reached.
    std::size_t SendAll(const bingo::Package& package, const nlohmann::ordered_json& fields = {});
    // Frames refused since the start (bad header or oversized body); the connection is closed on one.
    std::size_t BadFrames() const { return badFrames_.load(); }

    // The largest body a client may send.
    static constexpr std::size_t kMaxBody = 64 * 1024;

private:
    struct Connection;
    void AcceptLoop();
    void ReadLoop(std::shared_ptr<Connection> c);

    std::string name_;
    JsonLog& log_;
    Decoder decoder_;
    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> badFrames_{0};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

}  // namespace devserver

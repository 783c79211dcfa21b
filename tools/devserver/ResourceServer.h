// The https resource server: serves the built tree, logs one JSON line per request and counts the bytes it
// sent. Paths are joined under the tree by the safe path helper; anything else is 404. It also takes the
// avatar upload (POST "/upload"), kept under "headImage/" of the tree.
#pragma once

#include "devserver/JsonLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace devserver {

class ResourceServer {
public:
    // Listens on host:port (0 picks a port) with the certificate and key given. Throws when it can't.
    ResourceServer(std::string root, const std::string& host, int port, const std::string& certFile,
                   const std::string& keyFile, JsonLog& log);
    ~ResourceServer();
    ResourceServer(const ResourceServer&) = delete;
    ResourceServer& operator=(const ResourceServer&) = delete;

    int port() const { return port_; }
    // Paths served with 200 since the start (or the last ClearServed), in order, and their bytes.
    std::vector<std::string> Served() const;
    std::uint64_t BytesServed() const { return bytes_.load(); }
    void ClearServed();
    // File names of the avatar uploads taken since the start, in order.
    std::vector<std::string> Uploads() const;
    static constexpr std::size_t kMaxUploadBytes = 8u << 20;

private:
    std::string root_;
    JsonLog& log_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<std::uint64_t> bytes_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> served_;
    std::vector<std::string> uploads_;
};

}  // namespace devserver

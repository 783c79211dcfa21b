// A real HTTP or HTTPS server on 127.0.0.1 for tests and benchmarks: serves a folder under "/files/",
// answers fixed error statuses, stalls, drops mid-body, streams large bodies and echoes requests.
#pragma once

#include "support/RefusingPort.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace testsupport {

class LoopbackHttpServer {
public:
    // Routes:
    //   GET  /files/<path>        the file under root (404 when missing)
    //   GET  /status/<code>       that status with the body "status <code> body"
    //   GET  /stall               holds the request until ReleaseStalled() or the server stops
    //   GET  /held/files/<path>   the file under root; a bundle (".abpack") only once ReleaseStalled() or
    //                        the server stops (a server whose bundles do not move)
    //   GET  /drop                announces 100000 bytes, sends 1000 and closes the connection
    //   GET  /bytes/<n>           n bytes of a repeating pattern ('a' + i % 26), streamed in 64 KiB pieces
    //   GET  /redirect            302 to /files/hello.txt
    //   GET  /gated/files/<path> the file under root in kGatedPieces pieces; piece i goes out only once
    //                        AllowGatedPieces has allowed more than i (a slow server the test moves on)
    //   POST /echo                "<method> <content-type>\n<x-test header>\n<body>"
    // With certFile and keyFile it serves HTTPS.
    explicit LoopbackHttpServer(std::string root = {}, std::string certFile = {}, std::string keyFile = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (or https).
    std::string Url(const std::string& path) const;
    // Same, with "localhost" as host (for certificate names).
    std::string UrlWithHost(const std::string& host, const std::string& path) const;
    void ReleaseStalled();
    static constexpr int kGatedPieces = 4;
    // Lets the gated route send its pieces up to (not including) piece number pieces, on every request.
    void AllowGatedPieces(int pieces);
    // Bytes the gated route has handed to its connections so far.
    std::size_t gatedBytesSent() const { return gatedBytes_.load(); }
    int stalledCount() const { return stalled_.load(); }
    // Requests seen per path prefix "/files/" (to check that something was fetched once).
    int fileRequests() const { return fileRequests_.load(); }

private:
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<RefusingPort> ipv6Guard_;
    std::thread thread_;
    int port_ = 0;
    bool tls_ = false;
    std::string root_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::atomic<int> stalled_{0};
    std::atomic<int> fileRequests_{0};
    int gatedAllowed_ = 0;  // under mutex_
    std::atomic<std::size_t> gatedBytes_{0};
};

}  // namespace testsupport

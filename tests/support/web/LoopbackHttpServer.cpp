// The loopback test server on cpp-httplib.
#include "support/web/LoopbackHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

// Registers the test routes on a plain or TLS cpp-httplib server, takes a port and returns once
// the listening thread runs. The handlers run on the server's own threads, so they share state
// with the test through atomic counters and through release_ and gatedAllowed_, which mutex_
// guards. Waiting handlers sleep on released_, which AllowGatedPieces and ReleaseStalled wake. A
// release is final: release_ does not go back to false, so later requests to the waiting routes
// are not held either. The destructor releases first, then stops the server and joins its thread.
LoopbackHttpServer::LoopbackHttpServer(std::string root, std::string certFile, std::string keyFile)
    : root_(std::move(root)) {
    if (!certFile.empty()) {
        server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
        tls_ = true;
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // An SSLServer is invalid when its certificate or key cannot be loaded. Throwing here, before
    // the thread exists, leaves nothing to join.
    if (!server_->is_valid()) throw std::runtime_error("test server could not be set up");
    auto& s = *server_;
    // One request a connection: the server then never waits on idle keep-alive sockets when it stops.
    s.set_keep_alive_max_count(1);
    // The port is this server's alone. cpp-httplib's default SO_REUSEPORT would let another test's server
    // bind the same port, and the kernel would then hand some of our connections to it.
    s.set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    s.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the path is looked at, so requests that end in 404 count too.
        ++fileRequests_;
        const std::string rel = req.matches[1];
        // With an empty root the path below would start at "/", the file system's root, so a
        // server without a folder answers 404. Any ".." is refused, even inside a name such as
        // "a..b".
        if (root_.empty() || rel.find("..") != std::string::npos) {
            res.status = 404;
            return;
        }
        std::ifstream in(root_ + "/" + rel, std::ios::binary);
        if (!in) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        res.set_content(ss.str(), "application/octet-stream");
    });
    s.Get(R"(/held/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string rel = req.matches[1];
        if (root_.empty() || rel.find("..") != std::string::npos) {
            res.status = 404;
            return;
        }
        // The length is tested first because size() - 7 would wrap around for a shorter name.
        // "ui.abpack" has 9 characters, so its last 7 are compared from index 2.
        if (rel.size() >= 7 && rel.compare(rel.size() - 7, 7, ".abpack") == 0) {
            // Counted before the wait, so a test can poll stalledCount() to learn that the request
            // has arrived. "/stall" adds to the same counter.
            ++stalled_;
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return release_; });
        }
        // Opened only after the wait, so a bundle is served as it is on disk at the release.
        std::ifstream in(root_ + "/" + rel, std::ios::binary);
        if (!in) {
            res.status = 404;
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        res.set_content(ss.str(), "application/octet-stream");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]) + " body", "text/plain");
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        ++stalled_;
        std::unique_lock lock(mutex_);
        // Unlike the held route this wait has a limit: after 30 seconds it gives the same answer
        // without a release.
        released_.wait_for(lock, std::chrono::seconds(30), [this] { return release_; });
        res.set_content("released", "text/plain");
    });
    s.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called with the count of bytes already sent. The call at offset 0 writes
        // 1000 bytes, the next one at offset 1000 returns false, and the client is left 99000
        // bytes short.
        res.set_content_provider(100000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;  // closes the connection mid-body
                                     std::string part(1000, 'x');
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    // Announces a body of the given length, sends 1000 bytes of it and closes the connection.
    s.Get(R"(/announce/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // The body falls short only for lengths above 1000: for 5000 the client misses 4000 bytes,
        // while 1000 is a complete body.
        res.set_content_provider(std::stoull(req.matches[1]), "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     std::string part(1000, 'x');
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t total = std::stoull(req.matches[1]);
        // Shared, because the provider runs after this handler has returned and must keep the
        // pattern alive.
        auto pattern = std::make_shared<std::string>();
        // Longer than one piece plus a pattern period, so that any offset can be served from it.
        for (int i = 0; i < 26 * 2600; ++i) *pattern += static_cast<char>('a' + i % 26);
        res.set_content_provider(total, "application/octet-stream",
                                 [pattern](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     // Pieces do not end on a pattern boundary: the second starts
                                     // at offset 65536, and 65536 % 26 is 16, so it goes on with
                                     // 'q'. The furthest read is 25 + 65536 bytes, within the
                                     // 67600 of the pattern.
                                     const std::size_t start = offset % 26;
                                     const std::size_t n = std::min<std::size_t>(length, 65536);
                                     sink.write(pattern->data() + start, n);
                                     return true;
                                 });
    });
    s.Get(R"(/gated/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string rel = req.matches[1];
        std::ifstream in(root_ + "/" + rel, std::ios::binary);
        if (root_.empty() || rel.find("..") != std::string::npos || !in) {
            res.status = 404;
            return;
        }
        auto body = std::make_shared<std::string>();
        std::ostringstream ss;
        ss << in.rdbuf();
        *body = ss.str();
        // Rounded up so that kGatedPieces pieces always cover the body: 10 bytes give pieces of 3,
        // 3, 3 and 1. A small body may need fewer, as 5 bytes go out as 2, 2 and 1.
        const std::size_t piece = (body->size() + kGatedPieces - 1) / kGatedPieces;
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [this, body, piece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Each call sends one piece, so the offset gives its number:
                                     // offset 6 with pieces of 3 is piece 2. The max avoids a
                                     // division by zero for an empty body.
                                     const int index = static_cast<int>(offset / std::max<std::size_t>(piece, 1));
                                     std::unique_lock lock(mutex_);
                                     released_.wait(lock, [&] { return release_ || gatedAllowed_ > index; });
                                     // Woken by the release and not by an allowance: the body is
                                     // cut off here, whereas pieces already allowed still go out.
                                     if (gatedAllowed_ <= index) return false;  // the server stops
                                     // Writing can block on a slow client, which must not keep
                                     // AllowGatedPieces or other handlers from the mutex.
                                     lock.unlock();
                                     const std::size_t n = std::min(piece, body->size() - offset);
                                     sink.write(body->data() + offset, n);
                                     gatedBytes_ += n;
                                     return true;
                                 });
    });
    // The followed redirect is an ordinary "/files/" request, so it adds to fileRequests_ and
    // needs hello.txt under root.
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/files/hello.txt"); });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + " " + req.get_header_value("Content-Type") + "\n" +
                            req.get_header_value("X-Test") + "\n" + req.body,
                        "text/plain");
    });

    // The server listens on 127.0.0.1 only; ::1 on the same port is held by a socket that refuses, so that a
    // "localhost" address, tried on ::1 first, can never reach another test's server there.
    for (int attempt = 0; attempt < 20 && port_ <= 0; ++attempt) {
        auto guard = std::make_unique<RefusingPort>(AF_INET6);
        if (guard->ok() && s.bind_to_port("127.0.0.1", guard->port())) {
            port_ = guard->port();
            ipv6Guard_ = std::move(guard);
        }
    }
    if (port_ <= 0) throw std::runtime_error("test server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing before the server runs, so the destructor's join needs it running first.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // Held and gated handlers wait without a time limit, and the listening thread ends only after
    // its handlers do, so without this the join could hang.
    ReleaseStalled();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Sets a total and does not add to it: 2 lets pieces 0 and 1 go, on later requests as well.
void LoopbackHttpServer::AllowGatedPieces(int pieces) {
    {
        std::lock_guard lock(mutex_);
        gatedAllowed_ = pieces;
    }
    // Handlers of several routes and connections share this condition, so all are woken and each
    // checks its own predicate.
    released_.notify_all();
}

std::string LoopbackHttpServer::Url(const std::string& path) const { return UrlWithHost("127.0.0.1", path); }

std::string LoopbackHttpServer::UrlWithHost(const std::string& host, const std::string& path) const {
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

void LoopbackHttpServer::ReleaseStalled() {
    {
        std::lock_guard lock(mutex_);
        release_ = true;
    }
    released_.notify_all();
}

}  // namespace testsupport

// The loopback short-link server on cpp-httplib.
#include "support/web/ShortLinkServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

// Sets up a TLS server with one POST route, takes a port on both loopback families and returns
// once the listening thread runs. Each request is recorded and answered with the reply set last,
// while the test changes the reply and reads the records from its own thread under mutex_.
ShortLinkServer::ShortLinkServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    if (!server_->is_valid()) throw std::runtime_error("short-link server could not be set up");
    auto& s = *server_;
    s.set_keep_alive_max_count(1);
    s.set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    s.Post("/v1/shortLinks", [this](const httplib::Request& req, httplib::Response& res) {
        // Held for the whole answer, so a SetReply running meanwhile cannot mix an old status with
        // a new body.
        std::lock_guard lock(mutex_);
        // cpp-httplib puts query values and form fields into the same parameters; an absent one is
        // recorded as an empty string.
        requests_.push_back({req.get_param_value("key"), req.get_param_value("longDynamicLink")});
        res.status = status_;
        res.set_content(body_, "application/json");
    });
    for (int attempt = 0; attempt < 20 && port_ <= 0; ++attempt) {
        auto guard = std::make_unique<RefusingPort>(AF_INET6);
        if (guard->ok() && s.bind_to_port("127.0.0.1", guard->port())) {
            port_ = guard->port();
            ipv6Guard_ = std::move(guard);
        }
    }
    if (port_ <= 0) throw std::runtime_error("short-link server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ShortLinkServer::~ShortLinkServer() {
    // No handler waits for the test here, so stopping needs no release first.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string ShortLinkServer::Url() const { return "https://127.0.0.1:" + std::to_string(port_); }

void ShortLinkServer::SetReply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

// Returns a copy, in the order the requests were recorded, which stays valid while more arrive.
std::vector<ShortLinkServer::Request> ShortLinkServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace testsupport

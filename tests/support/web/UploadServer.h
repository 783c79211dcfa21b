// A real HTTP upload endpoint on 127.0.0.1 that records every request: "/upload" answers 200, "/broken"
// answers 500. For the avatar upload's tests and benchmarks.
#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class UploadServer {
public:
    struct Seen {
        std::string path, body, fileName;
        bool hasContentType = false;
    };

    UploadServer() {
        auto record = [this](const httplib::Request& req, httplib::Response& res, int status) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back({req.path, req.body, req.get_header_value("fileName"), req.has_header("Content-Type")});
            res.status = status;
            res.set_content("ok", "text/plain");
        };
        server_.Post("/upload", [record](const httplib::Request& q, httplib::Response& r) { record(q, r, 200); });
        server_.Post("/broken", [record](const httplib::Request& q, httplib::Response& r) { record(q, r, 500); });
        // One request a connection: stop() would otherwise wait out an idle keep-alive connection.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("upload server could not bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing before the server runs, so the destructor's join needs it running first.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UploadServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

}  // namespace testsupport

// The resource server on cpp-httplib.
#include "devserver/ResourceServer.h"

#include "engine/platform/SafePath.h"

#include <httplib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

ResourceServer::ResourceServer(std::string root, const std::string& host, int port, const std::string& certFile,
                               const std::string& keyFile, JsonLog& log)
    : root_(std::move(root)), log_(log) {
    server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!server_->is_valid()) throw std::runtime_error("resource server: certificate or key not usable");
    server_->set_keep_alive_max_count(1);
    server_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string rel = req.matches[1];
        const auto full = engine::SafePath::Join(root_, rel);
        std::string body;
        bool found = false;
        if (full && !rel.empty() && !rel.starts_with(".")) {
            std::ifstream in(*full, std::ios::binary);
            if (in) {
                std::ostringstream s;
                s << in.rdbuf();
                body = s.str();
                found = true;
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            log_.Event("resource", "GET", {{"path", rel}, {"status", 404}});
            return;
        }
        bytes_ += body.size();
        {
            std::lock_guard lock(mutex_);
            served_.push_back(rel);
        }
        log_.Event("resource", "GET", {{"path", rel}, {"status", 200}, {"bytes", body.size()}});
        res.set_content(std::move(body), "application/octet-stream");
    });
    port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("resource server: can't listen on " + host + ":" + std::to_string(port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    log_.Event("resource", "listening", {{"host", host}, {"port", port_}});
}

ResourceServer::~ResourceServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> ResourceServer::Served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

void ResourceServer::ClearServed() {
    std::lock_guard lock(mutex_);
    served_.clear();
    bytes_ = 0;
}

}  // namespace devserver

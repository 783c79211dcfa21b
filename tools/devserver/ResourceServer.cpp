// The resource server on cpp-httplib.
#include "devserver/ResourceServer.h"

#include "engine/platform/SafePath.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver {

// Both handlers are registered before the listening thread starts. The checks that throw also come
// before it, so a failed constructor leaves no thread to join.
ResourceServer::ResourceServer(std::string root, const std::string& host, int port, const std::string& certFile,
                               const std::string& keyFile, JsonLog& log)
    : root_(std::move(root)), log_(log) {
    server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    if (!server_->is_valid()) throw std::runtime_error("resource server: certificate or key not usable");
    // One request per connection; the server closes it after the reply.
    server_->set_keep_alive_max_count(1);
    // The group takes what follows the first slash, so "/2.0.1/version.txt" gives
    // "2.0.1/version.txt".
    server_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string rel = req.matches[1];
        const auto full = engine::SafePath::Join(root_, rel);
        std::string body;
        bool found = false;
        // A path that Join refuses, an empty one and one starting with a dot end in the same 404
        // as a missing file, so the client can't tell them apart.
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
        // Only files that were found count here and in served_; a path fetched twice is listed
        // twice.
        bytes_ += body.size();
        {
            std::lock_guard lock(mutex_);
            served_.push_back(rel);
        }
        // Logged before the body is moved into the reply, since its size can't be relied on
        // afterwards.
        log_.Event("resource", "GET", {{"path", rel}, {"status", 200}, {"bytes", body.size()}});
        res.set_content(std::move(body), "application/octet-stream");
    });
    // The avatar upload: the body is the picture, the header "fileName" its name, one plain name part. It is
    // kept under "headImage/" of the tree, where the avatar address serves it.
    server_->Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.get_header_value("fileName");
        // The name becomes a file name and later part of a URL, so separators and the characters
        // with a meaning in URLs are refused: "face.png" passes, "a/face.png" and ".face" don't.
        const bool plain = !name.empty() && name.find_first_of("/?#%") == std::string::npos && !name.starts_with(".") &&
                           engine::SafePath::IsSafe(name);
        if (!plain || req.body.empty() || req.body.size() > kMaxUploadBytes) {
            res.status = 400;
            res.set_content("refused", "text/plain");
            log_.Event("resource", "POST", {{"path", "upload"}, {"fileName", name}, {"status", 400}, {"bytes", req.body.size()}});
            return;
        }
        // Errors are collected instead of thrown. A folder that couldn't be made shows up below,
        // when the temporary file fails to open and the reply becomes 500.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::path(root_) / "headImage";
        std::filesystem::create_directories(dir, ec);
        // Kept in the target's own folder, so the rename stays within one file system. For
        // "face.png" this is ".face.png.part".
        const std::filesystem::path temp = dir / ("." + name + ".part");
        bool written = false;
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            written = static_cast<bool>(out.write(req.body.data(), static_cast<std::streamsize>(req.body.size())));
        }
        if (written) {
            // Replaces an earlier picture of the same name in one step, after the block above has
            // closed the stream.
            std::filesystem::rename(temp, dir / name, ec);
            written = !ec;
        }
        if (!written) {
            std::filesystem::remove(temp, ec);
            res.status = 500;
            res.set_content("not stored", "text/plain");
            log_.Event("resource", "POST", {{"path", "upload"}, {"fileName", name}, {"status", 500}});
            return;
        }
        {
            std::lock_guard lock(mutex_);
            uploads_.push_back(name);
        }
        log_.Event("resource", "POST", {{"path", "upload"}, {"fileName", name}, {"status", 200}, {"bytes", req.body.size()}});
        res.set_content("ok", "text/plain");
    });
    // Port 0 lets the system choose and returns the choice. bind_to_port only reports success, so
    // its result is turned into the port itself or -1, which the next check refuses.
    port_ = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error("resource server: can't listen on " + host + ":" + std::to_string(port));
    // listen_after_bind blocks until the server is stopped, hence a thread of its own.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits at most 1000 times 2 ms, about two seconds, so that the server is normally accepting
    // requests when the constructor returns. Running out of tries isn't treated as an error.
    for (int i = 0; i < 1000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    log_.Event("resource", "listening", {{"host", host}, {"port", port_}});
}

ResourceServer::~ResourceServer() {
    // Stopping makes the listening call return, so the join can finish. The handlers use this
    // object's members, so the thread has to end before they are destroyed.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

// Returns a copy made under the lock, because handler threads may append meanwhile.
std::vector<std::string> ResourceServer::Served() const {
    std::lock_guard lock(mutex_);
    return served_;
}

std::vector<std::string> ResourceServer::Uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

// Starts a new count of downloads; the list of uploads is kept.
void ResourceServer::ClearServed() {
    std::lock_guard lock(mutex_);
    served_.clear();
    bytes_ = 0;
}

}  // namespace devserver

// The wire protocol server on POSIX sockets.
#include "devserver/WireServer.h"

#include "devserver/FrameCutter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace devserver {

// Listens on one TCP address, cuts the bytes of each connection into packages, logs them and
// passes them to the decoder and handler given at construction. The accept thread adds a
// connection to the shared list and starts its reader thread; Send may be called from any thread.
// Entries stay in the list for the server's life, so a connection's number is its index and is not
// reused. mutex_ guards the list and writeMutex the writes of one connection. Descriptors of
// accepted connections are closed in the destructor, after their readers have ended.
struct WireServer::Connection {
    int index = 0;
    int fd = -1;
    std::mutex writeMutex;
    std::atomic<bool> open{true};
    std::thread reader;
};

WireServer::WireServer(std::string name, const std::string& host, int port, JsonLog& log, Decoder decoder,
                       Handler handler)
    : name_(std::move(name)), log_(log), decoder_(std::move(decoder)), handler_(std::move(handler)) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        throw std::runtime_error(name_ + ": can't resolve " + host);
    }
    // Resolved addresses are tried in order and the first that both binds and listens is kept, so
    // a name with an IPv6 and an IPv4 address still works when one of them can't be bound.
    for (addrinfo* a = found; a != nullptr && listener_ < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int one = 1;
        // Lets a restarted server bind its old port while connections of the last run are still in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 64) == 0) {
            listener_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (listener_ < 0) throw std::runtime_error(name_ + ": can't listen on " + host + ":" + service);
    // Asks the socket for its real port: with port 0 the system picks one at bind, and port() has
    // to report that one.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(ss.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                          : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    // The pipe ends the accept thread's wait: poll has no timeout there, so setting stopping_
    // alone would not wake it.
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) {
        close(listener_);
        throw std::runtime_error(name_ + ": pipe failed");
    }
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    log_.Event(name_, "listening", {{"host", host}, {"port", port_}});
}

WireServer::~WireServer() {
    stopping_ = true;
    const char b = 1;
    if (write(wakePipe_[1], &b, 1) < 0) {
    }
    // Once the accept thread has ended, the list can't grow, so the copy below holds every
    // connection there is to close.
    if (acceptThread_.joinable()) acceptThread_.join();
    close(listener_);
    std::vector<std::shared_ptr<Connection>> all;
    {
        // The list is copied and the lock released before the joins: a reader may be inside a
        // handler that calls Send, which needs mutex_, and joining it with the lock held would
        // deadlock.
        std::lock_guard lock(mutex_);
        all = connections_;
    }
    // Wakes all readers from recv first, then joins them. A descriptor is closed after its join,
    // so no reader can be left using a number the system has given to something else.
    for (auto& c : all) shutdown(c->fd, SHUT_RDWR);
    for (auto& c : all) {
        if (c->reader.joinable()) c->reader.join();
        close(c->fd);
    }
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

void WireServer::AcceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{wakePipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0) continue;
        // The byte in the pipe is not read, as any event on it means stop.
        if (fds[0].revents != 0) break;
        if ((fds[1].revents & POLLIN) == 0) continue;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        // Small replies go out at once instead of waiting to be joined with later data.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        {
            std::lock_guard lock(mutex_);
            // Index and position are set under one lock, so the number passed to the handler finds
            // this same entry in Send and Drop.
            c->index = static_cast<int>(connections_.size());
            connections_.push_back(c);
        }
        log_.Event(name_, "connected", {{"conn", c->index}});
        c->reader = std::thread([this, c] { ReadLoop(c); });
    }
}

void WireServer::ReadLoop(std::shared_ptr<Connection> c) {
    // The cutter lives as long as the loop because a frame may be spread over several recv calls,
    // or several frames may come in one.
    FrameCutter cutter(kMaxBody);
    std::uint8_t buf[16384];
    while (true) {
        const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const bool good = cutter.Feed(buf, static_cast<std::size_t>(n), [&](bingo::PackagePtr p) {
            nlohmann::ordered_json fields;
            std::string note;
            try {
                fields = decoder_ ? decoder_(*p) : nlohmann::ordered_json();
            } catch (const std::exception& e) {
                // A decoder's exception becomes a note in the log line. The package is then not
                // handled, but the connection stays open.
                note = std::string("undecodable: ") + e.what();
            }
            // Null fields mark an unknown id. Without a decoder the fields are null too, so the
            // handler is not called then either.
            if (fields.is_null() && note.empty()) note = "unknown id, not answered";
            log_.Message(name_, "recv", c->index, p->Id(), fields, note);
            // The decoder has moved the read position; the handler expects the package at its
            // first field.
            p->Reset();
            try {
                if (note.empty() && handler_) handler_(c->index, *p);
            } catch (const std::exception& e) {
                log_.Event(name_, "handler failed", {{"conn", c->index}, {"id", p->Id()}, {"error", e.what()}});
            }
        });
        if (!good) {
            ++badFrames_;
            log_.Event(name_, "bad frame, connection closed", {{"conn", c->index}});
            break;
        }
    }
    // From here Send and Drop return false for this connection. The descriptor stays open until
    // the destructor, since a Send that has already passed its check may still use it.
    c->open = false;
    shutdown(c->fd, SHUT_RDWR);
    log_.Event(name_, "disconnected", {{"conn", c->index}});
}

bool WireServer::Send(int connection, const bingo::Package& package, const nlohmann::ordered_json& fields) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || connection >= static_cast<int>(connections_.size())) return false;
        // The shared pointer is taken under the lock and used after it, so a slow write to one
        // client doesn't block accepting or sending to others.
        c = connections_[static_cast<std::size_t>(connection)];
    }
    if (!c->open) return false;
    const auto frame = FrameCutter::FrameOf(package);
    // Logged first, so that a line is there before the client can react to the message.
    log_.Message(name_, "send", connection, package.Id(), fields);
    // Held for the whole frame: a reader's reply and a push from another thread would otherwise
    // mix their bytes when a send is partial.
    std::lock_guard lock(c->writeMutex);
    std::size_t sent = 0;
    // send may take part of the frame: of 1000 bytes it may accept 600, and the next pass sends
    // the remaining 400 from offset 600.
    while (sent < frame.size()) {
        const ssize_t n = send(c->fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log_.Event(name_, "send failed", {{"conn", connection}, {"id", package.Id()}});
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool WireServer::Drop(int connection) {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        if (connection < 0 || connection >= static_cast<int>(connections_.size())) return false;
        c = connections_[static_cast<std::size_t>(connection)];
    }
    if (!c->open) return false;
    log_.Event(name_, "dropped", {{"conn", connection}});
    // The reader's recv then returns 0 and ReadLoop does the rest, including clearing open; until
    // it has, OpenConnections may still count this one.
    shutdown(c->fd, SHUT_RDWR);
    return true;
}

std::size_t WireServer::OpenConnections() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : connections_) n += c->open ? 1 : 0;
    return n;
}

std::size_t WireServer::SendAll(const bingo::Package& package, const nlohmann::ordered_json& fields) {
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        // Just the count is taken under the lock, because Send locks the same non-recursive mutex.
        // Connections accepted after this point are not reached.
        count = connections_.size();
    }
    std::size_t reached = 0;
    for (std::size_t i = 0; i < count; ++i) reached += Send(static_cast<int>(i), package, fields) ? 1 : 0;
    return reached;
}

}  // namespace devserver

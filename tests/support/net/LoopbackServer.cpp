// Loopback protocol server: one accept thread, one reader thread per connection.
#include "support/net/LoopbackServer.h"

#include "devserver/FrameCutter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// Runs a real socket server inside the test process and keeps a record of what each client sent.
// The accept thread turns each new socket into a Connection in connections_, whose reader cuts the
// bytes into packages, records them in received_ and may then answer through Send. The test's own
// thread sends through the same Find and Write path. mutex_ guards the lists, the handler and
// refusing_, and changed_ wakes the Wait methods when they change. Connections stay in the list
// after they end, so an index keeps its meaning until the destructor closes the descriptors.
struct LoopbackServer::Connection {
    int index = 0;
    int fd = -1;
    std::mutex writeMutex;
    std::atomic<bool> open{true};
    std::thread reader;
};

LoopbackServer::LoopbackServer(Listen listen) : listen_(listen) {
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) throw std::runtime_error("LoopbackServer: pipe failed");
    // Both families on one port: retry with fresh ports when the second bind collides.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // With Listen::Both the port is picked on IPv6 and may be taken on IPv4; Bind then leaves
        // nothing behind, and the next attempt asks the kernel for another port.
        if (Bind()) break;
    }
    if (listeners_.empty()) throw std::runtime_error("LoopbackServer: can't listen");
    // Started last, because AcceptLoop reads listeners_ and the wake pipe from its first pass.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. Joining the accept thread first means no connection can be added afterwards;
// shutting the sockets down then makes each blocked recv return, so the readers can be joined.
LoopbackServer::~LoopbackServer() {
    stopping_ = true;
    Wake();
    if (acceptThread_.joinable()) acceptThread_.join();
    for (int fd : listeners_) close(fd);
    CloseConnections();
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the joins run without mutex_: a reader takes that mutex on its way out,
        // and joining it with the lock held would deadlock.
        all = connections_;
    }
    for (auto& c : all) {
        if (c->reader.joinable()) c->reader.join();
        // Closed only after its reader has ended, so the descriptor number can't be reused by
        // another socket while recv still names it.
        if (c->fd >= 0) close(c->fd);
    }
    close(wakePipe_[0]);
    close(wakePipe_[1]);
}

namespace {

// A stream socket with SO_REUSEADDR bound to port on the loopback address of af (IPv6 only on ::1); -1 on
// failure. SO_REUSEADDR lets a listener listen again while connections it accepted are still open.
int BoundSocket(int af, int port) {
    const int fd = socket(af, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (af == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(static_cast<uint16_t>(port));
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof(sockaddr_in);
    } else {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(static_cast<uint16_t>(port));
        a->sin6_addr = in6addr_loopback;
        len = sizeof(sockaddr_in6);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives 0 on failure, which Bind treats as having no port.
int PortOf(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
    return ntohs(ss.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

}  // namespace

// Sets port_ and listeners_ only when every wanted family is bound and listening. On failure it
// closes what it opened and leaves both alone, which is why the constructor can test
// listeners_.empty().
bool LoopbackServer::Bind() {
    const int firstFamily = listen_ == Listen::IPv4 ? AF_INET : AF_INET6;
    // The kernel picks the port for a probe socket; the listeners then bind that port by number, because a
    // socket bound to port 0 gives its port back when it stops listening, and one bound by number keeps it.
    const int probe = BoundSocket(firstFamily, 0);
    if (probe < 0) return false;
    const int port = PortOf(probe);
    std::vector<int> fds;
    auto add = [&](int af) {
        const int fd = port > 0 ? BoundSocket(af, port) : -1;
        if (fd >= 0) fds.push_back(fd);
        return fd >= 0;
    };
    bool ok = true;
    if (listen_ != Listen::IPv4) ok = add(AF_INET6);
    if (ok && listen_ != Listen::IPv6) ok = add(AF_INET);
    // Held until the listeners are bound, so the port isn't given up between choosing it and
    // binding it.
    close(probe);
    for (int fd : fds) ok = ok && listen(fd, 64) == 0;
    if (!ok) {
        for (int fd : fds) close(fd);
        return false;
    }
    port_ = port;
    listeners_ = std::move(fds);
    return true;
}

void LoopbackServer::AcceptLoop() {
    while (!stopping_) {
        std::vector<pollfd> fds;
        // The pipe is entry 0 in every pass, so the listeners start at index 1 below.
        fds.push_back({wakePipe_[0], POLLIN, 0});
        {
            std::lock_guard lock(mutex_);
            // Listeners that were shut down are left out, since poll would report a hangup on them
            // at once and the loop would spin.
            if (!refusing_) {
                for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
            }
        }
        // The 50 ms limit bounds how long a change of stopping_ or refusing_ can go unnoticed,
        // even without a wake byte.
        const int rc = poll(fds.data(), fds.size(), 50);
        if (rc <= 0) continue;
        if (fds[0].revents) {
            char buf[16];
            // Takes up to 16 pending wake bytes at once. Their number means nothing: the next pass
            // rebuilds the poll set from the current state.
            if (read(wakePipe_[0], buf, sizeof buf) < 0) {
            }
            continue;
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const int cfd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (cfd < 0) continue;
            const int one = 1;
            setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_shared<Connection>();
            c->fd = cfd;
            {
                std::lock_guard lock(mutex_);
                // Taken under the same lock as the push, so index equals the position in
                // connections_; the first connection gets 0.
                c->index = static_cast<int>(connections_.size());
                connections_.push_back(c);
            }
            c->reader = std::thread([this, c] { ReadLoop(c); });
            changed_.notify_all();
        }
    }
}

void LoopbackServer::ReadLoop(std::shared_ptr<Connection> c) {
    devserver::FrameCutter cutter;
    std::uint8_t buf[65536];
    while (true) {
        const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        // 0 means the peer closed or CloseConnections shut the socket down; other errors end the
        // reader too.
        if (n <= 0) break;
        const bool good = cutter.Feed(buf, static_cast<std::size_t>(n), [&](bingo::PackagePtr p) {
            OnPackage fn;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(p);
                // The handler is copied and called after the lock is released, because it may call
                // Send, whose Find locks mutex_ again.
                fn = onPackage_;
            }
            changed_.notify_all();
            if (!silent_) {
                if (echoHeartbeats_ && p->Id() == 4) Send(c->index, bingo::Package(bingo::PackCommand::SC_Heart));
                if (fn) fn(c->index, *p);
            }
        });
        if (!good) {
            std::lock_guard lock(mutex_);
            // Counts failed Feed calls, one per receive at most; reading goes on afterwards.
            ++badFrames_;
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Changed under mutex_ so that WaitForOpenConnections can't miss it between testing its
        // condition and going to sleep.
        c->open = false;
    }
    changed_.notify_all();
}

void LoopbackServer::SetOnPackage(OnPackage fn) {
    std::lock_guard lock(mutex_);
    onPackage_ = std::move(fn);
}

void LoopbackServer::EchoHeartbeats(bool on) { echoHeartbeats_ = on; }
void LoopbackServer::SetSilent(bool silent) { silent_ = silent; }

std::shared_ptr<LoopbackServer::Connection> LoopbackServer::Find(int connection) const {
    std::lock_guard lock(mutex_);
    if (connections_.empty()) return nullptr;
    // Any negative number picks the latest accepted connection, even if it has already closed.
    if (connection < 0) connection = static_cast<int>(connections_.size()) - 1;
    if (connection >= static_cast<int>(connections_.size())) return nullptr;
    return connections_[static_cast<std::size_t>(connection)];
}

bool LoopbackServer::Write(const std::shared_ptr<Connection>& c, const std::uint8_t* data, std::size_t size) {
    if (!c || !c->open) return false;
    // One lock for the whole buffer, so a heartbeat reply from the reader thread can't land inside
    // a frame the test is sending.
    std::lock_guard lock(c->writeMutex);
    std::size_t sent = 0;
    while (sent < size) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(c->fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> LoopbackServer::FrameOf(const bingo::Package& package) {
    return devserver::FrameCutter::FrameOf(package);
}

bool LoopbackServer::Send(int connection, const bingo::Package& package) {
    if (silent_) return false;
    const auto frame = FrameOf(package);
    return Write(Find(connection), frame.data(), frame.size());
}

// Joins the frames into one buffer for a single Write, so the client can find several packages in
// one receive.
bool LoopbackServer::SendMerged(int connection, const std::vector<bingo::Package>& packages) {
    if (silent_) return false;
    std::vector<std::uint8_t> all;
    for (const auto& p : packages) {
        const auto frame = FrameOf(p);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return Write(Find(connection), all.data(), all.size());
}

bool LoopbackServer::SendSplit(int connection, const bingo::Package& package, std::size_t pieceSize) {
    if (silent_ || pieceSize == 0) return false;
    const auto frame = FrameOf(package);
    // Looked up once, so with -1 all pieces go to the same connection even if another is accepted
    // meanwhile.
    auto c = Find(connection);
    for (std::size_t at = 0; at < frame.size(); at += pieceSize) {
        // The last piece is whatever remains: a 10-byte frame with pieceSize 4 goes out as 4, 4
        // and 2.
        if (!Write(c, frame.data() + at, std::min(pieceSize, frame.size() - at))) return false;
        // A pause so that the pieces arrive in separate receives (the test's result doesn't depend on it).
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

bool LoopbackServer::SendRaw(int connection, const std::vector<std::uint8_t>& bytes) {
    return Write(Find(connection), bytes.data(), bytes.size());
}

void LoopbackServer::CloseConnections() {
    std::lock_guard lock(mutex_);
    for (auto& c : connections_) {
        // shutdown rather than close: it wakes the reader blocked in recv, while the descriptor
        // stays valid until the destructor. The connection counts as open until that reader has
        // finished.
        if (c->fd >= 0) shutdown(c->fd, SHUT_RDWR);
    }
}

// The listeners are never closed before the destructor: the accept thread may be in poll() on them, and a
// socket closed under a poll lives on, listening and holding the port, until that poll returns. shutdown()
// acts on the socket itself: it stops listening at once (a connect is refused, a queued one reset) and
// leaves it bound, so no other socket takes the port; listen() on it resumes.
void LoopbackServer::Refuse() {
    std::lock_guard lock(mutex_);
    if (refusing_) return;
    refusing_ = true;
    for (int fd : listeners_) shutdown(fd, SHUT_RD);
    // The accept thread may be polling a set that still holds the listeners; this makes it build a
    // new one.
    Wake();
}

bool LoopbackServer::Resume() {
    std::lock_guard lock(mutex_);
    if (!refusing_) return true;
    bool ok = true;
    // listen comes before ok in the condition, so the remaining listeners are still tried after
    // one fails.
    for (int fd : listeners_) ok = listen(fd, 64) == 0 && ok;
    // After a failure the server still counts as refusing, so Resume can be called again.
    refusing_ = !ok;
    Wake();
    return ok;
}

void LoopbackServer::Wake() {
    const char b = 1;
    if (write(wakePipe_[1], &b, 1) < 0) {
    }
}

std::vector<bingo::PackagePtr> LoopbackServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::int32_t> LoopbackServer::ReceivedIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::int32_t> ids;
    for (const auto& p : received_) ids.push_back(p->Id());
    return ids;
}

std::size_t LoopbackServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

std::size_t LoopbackServer::OpenConnectionCount() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& c : connections_) n += c->open ? 1 : 0;
    return n;
}

std::size_t LoopbackServer::BadFrameCount() const {
    std::lock_guard lock(mutex_);
    return badFrames_;
}

bool LoopbackServer::WaitForPackages(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The count covers all packages since construction, so the wait returns at once if enough have
    // already arrived.
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

bool LoopbackServer::WaitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connections_.size() >= count; });
}

bool LoopbackServer::WaitForOpenConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& c : connections_) n += c->open ? 1 : 0;
        // Needs exactly count, unlike the other waits, so 0 waits until every connection has
        // ended.
        return n == count;
    });
}

}  // namespace testsupport

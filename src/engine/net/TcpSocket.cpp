// TcpSocket on POSIX sockets: non-blocking connect with poll for the time-out, shutdown-then-close.
#include "engine/net/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {
namespace {

// Wraps one TCP descriptor that several threads may use while another closes it. Connect tries the
// resolved addresses in turn and leaves the winning descriptor in blocking mode; Send, Receive and
// HasPendingBytes then borrow it through Acquire and hand it back through Release. The mutex
// guards the descriptor, the user count and the flags, but isn't held during network calls, so
// Close can interrupt them. Close is final: a later Connect on the same object fails.
int ToAf(AddressFamily f) {
    switch (f) {
        case AddressFamily::InterNetwork: return AF_INET;
        case AddressFamily::InterNetworkV6: return AF_INET6;
        case AddressFamily::Unspecified: return AF_UNSPEC;
    }
    return AF_UNSPEC;
}

AddressFamily FromAf(int af) {
    if (af == AF_INET) return AddressFamily::InterNetwork;
    if (af == AF_INET6) return AddressFamily::InterNetworkV6;
    return AddressFamily::Unspecified;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// The error pointer is optional throughout; with null the text is dropped.
void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

const char* AddressFamilyName(AddressFamily family) {
    switch (family) {
        case AddressFamily::InterNetwork: return "InterNetwork";
        case AddressFamily::InterNetworkV6: return "InterNetworkV6";
        case AddressFamily::Unspecified: return "Unspecified";
    }
    return "Unspecified";
}

TcpSocket::TcpSocket(AddressFamily family) : family_(family) {}

// Close doesn't wait for calls on other threads, and those still need the mutex in Release, so
// they must have returned before the object is destroyed.
TcpSocket::~TcpSocket() {
    Close();
}

std::vector<ResolvedAddress> TcpSocket::Resolve(const std::string& host, std::string* error) {
    std::vector<ResolvedAddress> out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        SetError(error, std::string("getaddrinfo(") + host + "): " + gai_strerror(rc));
        return out;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        ResolvedAddress r;
        r.family = FromAf(a->ai_family);
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
        } else if (a->ai_family == AF_INET6) {
            auto* s6 = reinterpret_cast<sockaddr_in6*>(a->ai_addr);
            inet_ntop(AF_INET6, &s6->sin6_addr, text, sizeof text);
            // A link-local IPv6 address is only usable together with the interface this number
            // names.
            r.scopeId = s6->sin6_scope_id;
        } else {
            continue;
        }
        r.address = text;
        out.push_back(std::move(r));
    }
    freeaddrinfo(list);
    if (out.empty()) SetError(error, "no address for " + host);
    return out;
}

bool TcpSocket::IsNumericAddress(const std::string& text, AddressFamily family) {
    // Sized for an IPv6 address, which leaves room for IPv4 too. inet_pton only parses, so no name
    // lookup takes place.
    unsigned char buf[sizeof(in6_addr)];
    if ((family == AddressFamily::InterNetwork || family == AddressFamily::Unspecified) &&
        inet_pton(AF_INET, text.c_str(), buf) == 1)
        return true;
    if ((family == AddressFamily::InterNetworkV6 || family == AddressFamily::Unspecified) &&
        inet_pton(AF_INET6, text.c_str(), buf) == 1)
        return true;
    return false;
}

namespace {
// Opens a socket just to see whether the system offers the family. Success doesn't mean that there
// is a route to any host.
bool FamilySupported(int af) {
    const int fd = socket(af, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}
}  // namespace

bool TcpSocket::SupportsIPv4() { return FamilySupported(AF_INET); }
bool TcpSocket::SupportsIPv6() { return FamilySupported(AF_INET6); }

// timeoutMs bounds the wait for each address, not the whole call: two silent addresses at 3000 ms
// take about 6000 ms, and name resolution comes on top. A negative value waits without limit.
bool TcpSocket::Connect(const std::string& host, int port, int timeoutMs, std::string* error, bool numericOnly) {
    if (port < 1 || port > 65535) {
        SetError(error, "port " + std::to_string(port) + " out of range");
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            SetError(error, "socket closed");
            return false;
        }
        if (used_) {
            SetError(error, "socket already connecting or connected");
            return false;
        }
        // Claimed under the lock, so that a second Connect on another thread is refused instead of
        // replacing fd_. It is given back on failure and stays set after success.
        used_ = true;
    }
    addrinfo hints{};
    hints.ai_family = ToAf(family_);
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST makes getaddrinfo fail for a host name instead of looking it up.
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        SetError(error, "can't resolve " + host + " for " + AddressFamilyName(family_) + ": " + gai_strerror(rc));
        std::lock_guard lock(mutex_);
        used_ = false;
        return false;
    }
    std::string lastError = "no address to connect to";
    bool ok = false;
    for (addrinfo* a = list; a && !ok; a = a->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can limit the
        // wait.
        const int fd = socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            lastError = ErrnoText(errno);
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            // Close may have run during name resolution or between two attempts. It couldn't see
            // this new descriptor, so it is closed here.
            if (closed_) {
                close(fd);
                lastError = "socket closed";
                break;
            }
            fd_ = fd;
            // Counts this attempt as a user, so a concurrent Close shuts the descriptor down but
            // leaves it open. Closed now, its number could be reused while poll still waits on it.
            ++users_;
        }
        int err = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int pr;
                do pr = poll(&p, 1, timeoutMs);
                while (pr < 0 && errno == EINTR);
                if (pr == 0) {
                    err = ETIMEDOUT;
                } else if (pr < 0) {
                    err = errno;
                } else {
                    socklen_t len = sizeof err;
                    // poll only tells that the attempt is over; SO_ERROR holds the outcome, 0 for
                    // a connection or a code such as ECONNREFUSED.
                    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                    if (err == 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) err = ECONNABORTED;
                }
            }
        }
        if (err == 0) {
            const int flags = fcntl(fd, F_GETFL, 0);
            // Send and Receive expect a blocking descriptor. Only this one flag is cleared; the
            // others stay as they were.
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            const int one = 1;
            // Sends small writes at once instead of holding them back to be combined.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        std::lock_guard lock(mutex_);
        --users_;
        // Checked before the result, so a connection completed while Close ran is still reported
        // as a failure. Close left the descriptor to this user, so the last one out closes it.
        if (closed_) {
            lastError = "socket closed";
            if (users_ == 0 && fd_ >= 0) {
                close(fd_);
                fd_ = -1;
            }
            break;
        }
        if (err == 0) {
            connected_ = true;
            ok = true;
        } else {
            lastError = ErrnoText(err);
            // The descriptor is closed and fd_ cleared before the loop stores one for the next
            // address.
            close(fd);
            fd_ = -1;
        }
    }
    freeaddrinfo(list);
    if (!ok) {
        SetError(error, "connect to " + host + ":" + service + " failed: " + lastError);
        std::lock_guard lock(mutex_);
        used_ = false;  // a failed attempt may be tried again
    }
    return ok;
}

// Returns the descriptor and counts the caller as a user, or returns -1 and counts nothing. Each
// successful call needs exactly one Release.
int TcpSocket::Acquire(bool needConnected) {
    std::lock_guard lock(mutex_);
    if (closed_ || fd_ < 0 || (needConnected && !connected_)) return -1;
    ++users_;
    return fd_;
}

void TcpSocket::Release() {
    std::lock_guard lock(mutex_);
    --users_;
    // Completes a Close that found the descriptor in use. With one blocked Receive, Close sees a
    // count of 1 and only shuts down; this call brings it to 0 and closes.
    if (closed_ && users_ == 0 && fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

// Returns true only when all bytes were handed to the system. On failure part of the data may
// already have gone out, and the count isn't reported.
bool TcpSocket::Send(const std::uint8_t* data, std::size_t size, std::string* error) {
    const int fd = Acquire(true);
    if (fd < 0) {
        SetError(error, IsClosed() ? "socket closed" : "socket not connected");
        return false;
    }
    std::size_t sent = 0;
    bool ok = true;
    while (sent < size) {
        // send may accept only a part: if 600 of 1000 bytes go through, the next round sends 400
        // from offset 600. MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a
        // SIGPIPE that would end the process by default.
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, ErrnoText(errno));
            ok = false;
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    Release();
    return ok;
}

// Blocks until some bytes arrive and may return fewer than capacity. 0 means that the peer ended
// the stream, or that the socket is closed or not connected, with no error text; -1 means a
// receive error.
long TcpSocket::Receive(std::uint8_t* buffer, std::size_t capacity, std::string* error) {
    const int fd = Acquire(true);
    if (fd < 0) return 0;
    ssize_t n;
    do n = recv(fd, buffer, capacity, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) SetError(error, ErrnoText(errno));
    Release();
    return n < 0 ? -1 : static_cast<long>(n);
}

bool TcpSocket::HasPendingBytes() {
    const int fd = Acquire(true);
    if (fd < 0) return false;
    int available = 0;
    // The end of the stream leaves no bytes to count, so false doesn't tell a quiet peer from one
    // that has gone.
    const bool pending = ioctl(fd, FIONREAD, &available) == 0 && available > 0;
    Release();
    return pending;
}

// Further calls do nothing. It doesn't wait for users: if there are any, the last one closes the
// descriptor.
void TcpSocket::Close() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    connected_ = false;
    if (fd_ >= 0) {
        // Shut down first: that wakes a call blocked on the descriptor on another thread.
        shutdown(fd_, SHUT_RDWR);
        if (users_ == 0) {
            close(fd_);
            fd_ = -1;
        }
    }
}

bool TcpSocket::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool TcpSocket::Connected() const {
    std::lock_guard lock(mutex_);
    // Set by a successful Connect and cleared by Close. A peer that hangs up doesn't change it;
    // that shows only in Send or Receive.
    return connected_;
}

}  // namespace engine

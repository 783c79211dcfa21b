// A loopback port where connects are refused, for tests of failed connects: a socket bound to it that never
// listens. It holds the port for its whole life, so no other socket (another test's server, or a client's
// ephemeral port) can take it meanwhile, which a port bound and closed again cannot promise.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class RefusingPort {
public:
    // family AF_INET (127.0.0.1) or AF_INET6 (::1, IPv6 only); port 0 lets the kernel pick one.
    explicit RefusingPort(int family = AF_INET, int port = 0) {
        fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_storage ss{};
        socklen_t len;
        if (family == AF_INET6) {
            const int one = 1;
            setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(static_cast<uint16_t>(port));
            a->sin6_addr = in6addr_loopback;
            len = sizeof(sockaddr_in6);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            a->sin_port = htons(static_cast<uint16_t>(port));
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof(sockaddr_in);
        }
        if (bind(fd_, reinterpret_cast<sockaddr*>(&ss), len) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    bool ok() const { return fd_ >= 0; }
    int port() const { return port_; }  // 0 when the bind failed

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport

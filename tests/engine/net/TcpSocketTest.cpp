// TcpSocket against a plain loopback listener: both families, names, refusal, and a close that wakes a
// receive blocked on another thread.
#include "engine/net/TcpSocket.h"

#include "support/RefusingPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using engine::AddressFamily;
using engine::TcpSocket;

namespace {

// One listening socket on a loopback address, ephemeral port.
struct Listener {
    // Minus one means no descriptor, which is what the destructor tests before closing.
    int fd = -1;
    // Held in host byte order, ready to be passed to Connect.
    int port = 0;
    // Setup failures are reported with EXPECT because the fatal ASSERT macros return from the
    // function and can't be used in a constructor.
    explicit Listener(int af) {
        fd = socket(af, SOCK_STREAM, 0);
        // Zeroed storage leaves the port field at 0, which asks bind for any free port. It is also
        // large enough for both address families.
        sockaddr_storage ss{};
        socklen_t len;
        if (af == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&ss);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            len = sizeof(sockaddr_in);
        } else {
            auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
            len = sizeof(sockaddr_in6);
        }
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&ss), len), 0);
        // With a backlog, the kernel completes a connection before accept is called. That lets the
        // tests call Connect first and Accept afterwards on one thread.
        EXPECT_EQ(listen(fd, 8), 0);
        // getsockname reads this as the buffer size and overwrites it with the address length, so
        // it starts at the full storage size. The call is what reveals the port that bind picked.
        socklen_t l = sizeof ss;
        getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &l);
        port = ntohs(af == AF_INET ? reinterpret_cast<sockaddr_in*>(&ss)->sin_port
                                   : reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
    }
    ~Listener() {
        if (fd >= 0) close(fd);
    }
    // Blocks until a connection is waiting. The caller owns the returned descriptor and has to
    // close it; a negative value means failure.
    int Accept() const { return accept(fd, nullptr, nullptr); }
};

}  // namespace

TEST(TcpSocketTest, ConnectsSendsAndReceivesOverIPv4AndIPv6) {
    struct Case {
        int af;
        AddressFamily family;
        const char* host;
    };
    const Case cases[] = {{AF_INET, AddressFamily::InterNetwork, "127.0.0.1"},
                          {AF_INET6, AddressFamily::InterNetworkV6, "::1"},
                          {AF_INET, AddressFamily::InterNetwork, "localhost"}};
    for (const auto& c : cases) {
        Listener l(c.af);
        TcpSocket s(c.family);
        std::string error;
        ASSERT_TRUE(s.Connect(c.host, l.port, 5000, &error)) << c.host << ": " << error;
        const int peer = l.Accept();
        ASSERT_GE(peer, 0);
        const std::uint8_t out[] = {1, 2, 3};
        ASSERT_TRUE(s.Send(out, 3, &error));
        std::uint8_t got[3] = {};
        // TCP may deliver the three bytes in pieces, so MSG_WAITALL holds the call until all of
        // them are there.
        ASSERT_EQ(recv(peer, got, 3, MSG_WAITALL), 3);
        EXPECT_EQ(got[2], 3);
        ASSERT_EQ(send(peer, "xy", 2, 0), 2);
        std::uint8_t in[8];
        // Receive may hand over fewer bytes than were sent, so the loop adds up the pieces until
        // both have come. A result of 0 or less ends it early, and the total then fails the check.
        long n = 0, total = 0;
        while (total < 2 && (n = s.Receive(in + total, sizeof in - static_cast<std::size_t>(total), &error)) > 0) total += n;
        EXPECT_EQ(total, 2);
        // The peer has read everything it was sent, so this is an orderly shutdown and Receive
        // reports 0 for end of stream.
        close(peer);
        EXPECT_EQ(s.Receive(in, sizeof in, &error), 0) << "peer closed";
    }
}

TEST(TcpSocketTest, RefusedConnectAndBadArgumentsFailWithText) {
    const testsupport::RefusingPort refusing;
    ASSERT_TRUE(refusing.ok());
    const int port = refusing.port();
    // Each attempt gets its own socket, so no result depends on what an earlier failure left
    // behind.
    TcpSocket s;
    std::string error;
    EXPECT_FALSE(s.Connect("127.0.0.1", port, 2000, &error));
    EXPECT_FALSE(error.empty());
    TcpSocket t;
    EXPECT_FALSE(t.Connect("127.0.0.1", 0, 2000, &error));
    TcpSocket u;
    // The .invalid top-level domain is reserved and never resolves, so this fails in name lookup.
    EXPECT_FALSE(u.Connect("no-such-host.invalid", 80, 2000, &error));
    TcpSocket v;
    EXPECT_FALSE(v.Connect("localhost", port, 2000, &error, true)) << "numericOnly refuses names";
    std::uint8_t b = 0;
    // This socket never got a connection: Send returns false and Receive returns 0, the same value
    // as for a peer that has closed.
    EXPECT_FALSE(v.Send(&b, 1, &error));
    EXPECT_EQ(v.Receive(&b, 1, &error), 0);
}

TEST(TcpSocketTest, NumericAddressesAndResolve) {
    EXPECT_TRUE(TcpSocket::IsNumericAddress("127.0.0.1", AddressFamily::InterNetwork));
    EXPECT_FALSE(TcpSocket::IsNumericAddress("127.0.0.1", AddressFamily::InterNetworkV6));
    // Without a family argument an IPv6 literal is accepted too.
    EXPECT_TRUE(TcpSocket::IsNumericAddress("::1"));
    EXPECT_FALSE(TcpSocket::IsNumericAddress("1.2.3.4.5"));
    EXPECT_FALSE(TcpSocket::IsNumericAddress("localhost"));
    std::string error;
    auto v6 = TcpSocket::Resolve("::1", &error);
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0].family, AddressFamily::InterNetworkV6);
    EXPECT_EQ(v6[0].address, "::1");
    EXPECT_TRUE(TcpSocket::Resolve("no-such-host.invalid", &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(TcpSocketTest, CloseWakesAReceiveBlockedOnAnotherThread) {
    Listener l(AF_INET);
    TcpSocket s;
    std::string error;
    ASSERT_TRUE(s.Connect("127.0.0.1", l.port, 5000, &error));
    const int peer = l.Accept();
    // The explicit launch policy forces a real thread; a deferred task would not start until it
    // was waited on. The task has its own error string, so the two threads don't write to the same
    // one.
    auto receiving = std::async(std::launch::async, [&] {
        std::uint8_t b[16];
        std::string e;
        return s.Receive(b, sizeof b, &e);
    });
    EXPECT_EQ(receiving.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "it blocks";
    s.Close();
    ASSERT_EQ(receiving.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Either 0 or a negative value is accepted, as the test asks only that the blocked call ends
    // without data.
    EXPECT_LE(receiving.get(), 0);
    EXPECT_TRUE(s.IsClosed());
    EXPECT_FALSE(s.Connected());
    std::uint8_t b = 1;
    EXPECT_FALSE(s.Send(&b, 1, &error));
    s.Close();  // twice is harmless
    close(peer);
}

TEST(TcpSocketTest, CloseBeforeConnectMakesConnectFail) {
    // The listener is ready to accept, so a failed Connect can only come from the earlier Close.
    Listener l(AF_INET);
    TcpSocket s;
    s.Close();
    std::string error;
    EXPECT_FALSE(s.Connect("127.0.0.1", l.port, 1000, &error));
}

// engine::TcpSocket: a blocking TCP client socket over IPv4 or IPv6, by name or numeric address, whose
// Close wakes a send, receive or connect blocked on another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AddressFamily { Unspecified, InterNetwork, InterNetworkV6 };

const char* AddressFamilyName(AddressFamily family);  // "InterNetwork", "InterNetworkV6", "Unspecified"

struct ResolvedAddress {
    AddressFamily family = AddressFamily::Unspecified;
    std::string address;    // numeric text
    std::uint32_t scopeId = 0;  // IPv6 only
};

// Thread contract: Connect, Send and Receive may run on different threads at once (one receiver, one
// sender); Close may be called from any thread at any time and makes every blocked call return. The file
// descriptor is released only when no call is using it, so it is never reused under a running call.
class TcpSocket {
public:
    // A client of that address family; Unspecified takes whatever the name resolves to first.
    explicit TcpSocket(AddressFamily family = AddressFamily::InterNetwork);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // The system resolver's addresses for host, in its order. Empty with error text on failure.
    static std::vector<ResolvedAddress> Resolve(const std::string& host, std::string* error);
    // Whether text is a numeric address of the family (both families for Unspecified).
    static bool IsNumericAddress(const std::string& text, AddressFamily family = AddressFamily::Unspecified);
    static bool SupportsIPv4();
    static bool SupportsIPv6();

    // Connects by name (resolving it) or, with numericOnly, only when host is a numeric address of this
    // socket's family. Tries the addresses of the socket's family in order, each with the time-out.
    // False with error text on failure, on a port outside 1..65535, after Close, or while connecting or
    // connected. A failed attempt may be repeated on the same socket.
    bool Connect(const std::string& host, int port, int timeoutMs, std::string* error, bool numericOnly = false);

    // Writes all bytes (blocking). False with error text when not connected, closed or on a socket error.
    bool Send(const std::uint8_t* data, std::size_t size, std::string* error);
    // Blocking receive of at most capacity bytes: >0 bytes read, 0 when the peer closed its end or this
    // socket was closed, -1 on an error (error text set).
    long Receive(std::uint8_t* buffer, std::size_t capacity, std::string* error);
    // Whether bytes can be read at once without blocking.
    bool HasPendingBytes();

    // Shuts the socket down (waking blocked calls) and releases it. Idempotent; any thread.
    void Close();
    bool IsClosed() const;
    bool Connected() const;
    AddressFamily family() const { return family_; }

private:
    // Marks a call in progress and returns the descriptor, or -1 when closed / not connected.
    int Acquire(bool needConnected);
    void Release();

    const AddressFamily family_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    int users_ = 0;
    bool closed_ = false;
    bool connected_ = false;
    bool used_ = false;  // connecting or connected
};

}  // namespace engine

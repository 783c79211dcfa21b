// The AMQP 0-9-1 client the broker clients speak through, on librabbitmq: connection settings with TLS
// options and a certificate check, a connection to one of a list of hosts, channels, queue declare (named or
// named by the broker), bind, unbind, delete, publish with message properties, and event-driven consumers.
//
// librabbitmq is neither thread-safe per connection nor able to recover a lost one, so each Connection has one
// I/O thread that owns the library state. Every call from another thread becomes a command in that thread's
// queue: the RPCs (declare, bind, consume, ...) wait for their answer, publishes do not. A lost connection is
// opened again every NetworkRecoveryInterval while AutomaticRecoveryEnabled, with its channels, and with
// TopologyRecoveryEnabled the queues it declared, its bindings and its consumers (a broker-named queue gets a
// new name, which its bindings and consumers follow).
//
// Consumer events (delivery, shutdown, registered, unregistered) run on the I/O thread: a handler must hand
// its work to the main thread and must not call back into the same connection and wait.
#pragma once

#include "engine/core/Engine.h"
#include "engine/platform/Secret.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace bingo::amqp {

// An error of a call: not connected, refused by the broker (the channel is then closed), or a socket error.
class AmqpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Queue declare arguments ("x-message-ttl", ...).
using FieldValue = std::variant<bool, std::int64_t, double, std::string>;
using FieldTable = std::map<std::string, FieldValue>;

// What the certificate check was told about the server's certificate.
enum SslPolicyErrors : int {
    None = 0,
    RemoteCertificateNotAvailable = 1,
    RemoteCertificateNameMismatch = 2,
    RemoteCertificateChainErrors = 4,
};

enum class SslProtocols { Default, Tls12 };

struct SslOption {
    bool Enabled = false;
    // The name the certificate must carry; the connected host when empty.
    std::string ServerName;
    SslProtocols Version = SslProtocols::Default;
    // Kept for the scripts that set it; errors are never accepted (see Connection::Open).
    int AcceptablePolicyErrors = SslPolicyErrors::None;
    // Extra trust anchors (a PEM file); the system's store is always used besides.
    std::string CaFile;
    // Told the outcome of the platform's validation; a false answer refuses the connection.
    std::function<bool(int policyErrors)> CertificateValidationCallback;
};

struct ConnectionFactory {
    std::string HostName = "localhost";
    int Port = -1;  // -1: 5672, or 5671 with TLS
    std::string VirtualHost = "/";
    std::string UserName = "guest";
    engine::Secret Password{std::string("guest")};
    SslOption Ssl;
    bool AutomaticRecoveryEnabled = true;
    bool TopologyRecoveryEnabled = true;
    std::chrono::milliseconds NetworkRecoveryInterval{5000};
    std::uint16_t RequestedHeartbeat = 60;  // seconds
    std::chrono::milliseconds RequestedConnectionTimeout{10000};
    // Shown by the broker as the connection's name (client property "connection_name").
    std::string ClientProvidedName;

    int EffectivePort() const { return Port > 0 ? Port : (Ssl.Enabled ? 5671 : 5672); }
    // Every setting but the password, which prints as "***".
    std::string ToString() const;
};

struct BasicProperties {
    std::optional<std::uint8_t> DeliveryMode;  // 1 not persistent, 2 persistent
    std::string ToString() const;
};

struct Delivery {
    std::string ConsumerTag;
    std::uint64_t DeliveryTag = 0;
    bool Redelivered = false;
    std::string Exchange;
    std::string RoutingKey;
    BasicProperties Properties;
    std::string Body;
};

struct ShutdownEventArgs {
    std::string Initiator;  // "Application", "Peer" or "Library"
    int ReplyCode = 0;
    std::string ReplyText;
    std::string Cause;
    std::string ToString() const;
};

class Channel;

// The handlers of one consumer; each may be empty. They run on the connection's I/O thread.
struct EventingBasicConsumer {
    std::function<void(Channel&, const Delivery&)> Received;
    std::function<void(Channel&, const ShutdownEventArgs&)> Shutdown;
    std::function<void(Channel&, const std::string& consumerTag)> Registered;
    std::function<void(Channel&, const std::string& consumerTag)> Unregistered;
};

namespace detail {
class Engine;
}

// One channel of a connection. Any thread; the calls wait for the broker's answer unless said otherwise.
class Channel {
public:
    // Made by Connection::CreateModel.
    Channel(std::shared_ptr<detail::Engine> engine, std::uint16_t number, std::shared_ptr<std::atomic<bool>> open);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    std::uint16_t ChannelNumber() const { return number_; }
    // Open, and the connection with it (false during a recovery).
    bool IsOpen() const;
    bool IsClosed() const { return !IsOpen(); }

    // Exchanges are the deployment's: the clients declare none. For tools and tests; not recovered.
    void ExchangeDeclare(const std::string& exchange, const std::string& type, bool durable, bool autoDelete);
    void ExchangeDelete(const std::string& exchange);
    // An empty name asks the broker for one (then non-durable, exclusive, auto-delete). Returns the name.
    std::string QueueDeclare(const std::string& queue, bool durable, bool exclusive, bool autoDelete,
                             const FieldTable& arguments = {});
    std::string QueueDeclare();
    void QueueBind(const std::string& queue, const std::string& exchange, const std::string& routingKey,
                   const FieldTable& arguments = {});
    void QueueUnbind(const std::string& queue, const std::string& exchange, const std::string& routingKey,
                     const FieldTable& arguments = {});
    // Returns the number of messages deleted with the queue.
    std::uint32_t QueueDelete(const std::string& queue, bool ifUnused = false, bool ifEmpty = false);
    // Queued for the I/O thread; returns at once. Throws only when the channel is closed; a failure after
    // that is logged by the I/O thread.
    void BasicPublish(const std::string& exchange, const std::string& routingKey, bool mandatory,
                      const BasicProperties& properties, std::string body);
    // Starts a consumer; returns its tag. Registered runs (I/O thread) before this returns.
    std::string BasicConsume(const std::string& queue, bool autoAck, std::shared_ptr<EventingBasicConsumer> consumer);
    void BasicCancel(const std::string& consumerTag);
    void Close();

    std::string ToString() const;

private:
    std::shared_ptr<detail::Engine> engine_;
    std::uint16_t number_;
    std::shared_ptr<std::atomic<bool>> open_;
};

// One connection to the broker and its I/O thread.
class Connection {
public:
    // Connects to the first of hosts that answers (factory.HostName when hosts is empty), with the
    // factory's port, virtual host, user and password; blocks until open. Throws AmqpError on failure.
    // With TLS: version 1.2, the peer's certificate chain and name are always verified (whatever
    // AcceptablePolicyErrors or Version say), then CertificateValidationCallback, when set, is told the
    // outcome and may refuse. Credentials sent without TLS to a host other than loopback log a warning.
    static std::shared_ptr<Connection> Open(const ConnectionFactory& factory, const std::vector<std::string>& hosts = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::shared_ptr<Channel> CreateModel();
    bool IsOpen() const;
    // Closes the connection and stops its I/O thread (no recovery after this). Twice is harmless.
    void Close();
    // The host this connection (or its last recovery) reached.
    std::string Endpoint() const;
    // How often the connection has been recovered.
    int RecoveryCount() const;

    std::string ToString() const;

private:
    explicit Connection(std::shared_ptr<detail::Engine> engine);
    std::shared_ptr<detail::Engine> engine_;
};

// Whether a host name or address is this machine's loopback.
bool IsLoopbackHost(const std::string& host);

// Extra trust anchors (a PEM file, e.g. a development CA) for every TLS connection whose SslOption names no
// CaFile of its own; the system's store stays in use. Empty removes it. Any thread.
class TrustedCa {
public:
    static void SetExtraCaFile(std::string path);
    static std::string ExtraCaFile();
    static void ResetStatics() { SetExtraCaFile(""); }
};
ENGINE_RESET_HOOK(TrustedCa);

}  // namespace bingo::amqp

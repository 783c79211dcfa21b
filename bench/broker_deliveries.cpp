// Broker deliveries to the main thread: 10,000 chat lines published to the test broker and consumed by
// RabbitMQClient, from publish to the 5011 handler on the main thread (messages a second, median and 99th
// percentile delay), beside the same lines consumed by a plain librabbitmq loop in the same run. Also the
// delay to the client's delivery handler, before the hall queue's one-message-a-frame dispatch.
// Needs the test broker's environment (eval "$(scripts/broker.sh start)"); skipped without it.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "net/AmqpClient.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "net/RabbitMQClient.h"

#include <amqp.h>
#include <amqp_tcp_socket.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace bingo;
using Clock = std::chrono::steady_clock;

namespace {

// Both benchmarks leave their receive loop at this count, and the publisher sizes its time list by
// it, so the three must stay the same number.
constexpr int kLines = 10000;

struct Broker {
    int port = 0;
    std::string user, password;
};

// Returns nothing when the port is unset, which the benchmarks turn into a skip. A missing user
// becomes "guest", and a missing password file leaves the password empty.
std::optional<Broker> FromEnv() {
    const char* port = std::getenv("BINGO_AMQP_PORT");
    if (!port) return std::nullopt;
    Broker b;
    b.port = std::atoi(port);
    b.user = std::getenv("BINGO_AMQP_USER") ? std::getenv("BINGO_AMQP_USER") : "guest";
    if (const char* f = std::getenv("BINGO_AMQP_PASSWORD_FILE")) {
        std::ifstream in(f);
        // Reads the first line without its newline, which would otherwise become part of the
        // password.
        std::getline(in, b.password);
    }
    return b;
}

amqp::ConnectionFactory Factory(const Broker& b) {
    amqp::ConnectionFactory f;
    f.HostName = "127.0.0.1";
    f.Port = b.port;
    f.UserName = b.user;
    f.Password = engine::Secret(b.password);
    return f;
}

// Publishes the lines from a thread, noting each one's publish time.
struct Publisher {
    std::shared_ptr<amqp::Connection> conn;
    std::shared_ptr<amqp::Channel> ch;
    // Sized up front so that the writer thread assigns to existing elements and never reallocates.
    // Entry i belongs to "line i". Other threads may read it once the writer has been joined.
    std::vector<Clock::time_point> sent = std::vector<Clock::time_point>(kLines);
    std::string exchange;

    // The exchange is declared here, before a consumer is set up, because a queue can't be bound
    // to an exchange that doesn't exist yet.
    Publisher(const Broker& b, std::string ex) : exchange(std::move(ex)) {
        conn = amqp::Connection::Open(Factory(b));
        ch = conn->CreateModel();
        ch->ExchangeDeclare(exchange, "topic", false, true);
    }
    // The thread captures this, so the publisher must outlive it and the caller must join it.
    // Start it after the consumer's queue is bound: a topic exchange drops messages that match no
    // binding.
    std::thread Start() {
        return std::thread([this] {
            for (int i = 0; i < kLines; ++i) {
                // Taken before the publish call, so the time spent inside that call counts as part
                // of the delay.
                sent[i] = Clock::now();
                ch->BasicPublish(exchange, "global", false, amqp::BasicProperties{1}, "line " + std::to_string(i));
            }
        });
    }
};

// Pairs got[i] with sent[i] by position alone, so it relies on delivery in publish order with no
// line lost or repeated; one gap would shift the later delays. The list must not be empty, as its
// last entry is read. The prefix keeps the counters of two calls on one state apart.
void Report(benchmark::State& state, const std::vector<Clock::time_point>& sent, const std::vector<Clock::time_point>& got,
            const char* prefix = "") {
    std::vector<double> delays;
    delays.reserve(got.size());
    for (std::size_t i = 0; i < got.size(); ++i) delays.push_back(std::chrono::duration<double, std::milli>(got[i] - sent[i]).count());
    std::sort(delays.begin(), delays.end());
    // The rate spans the first publish to the last receipt, so it covers publishing as well as
    // consuming.
    const double seconds = std::chrono::duration<double>(got.back() - sent.front()).count();
    const std::string p = prefix;
    state.counters[p + "msgs_per_s"] = static_cast<double>(got.size()) / seconds;
    // With 10,000 sorted delays the median is the element at index 5000 and the 99th percentile
    // the one at 10000 * 99 / 100 = 9900.
    state.counters[p + "median_ms"] = delays[delays.size() / 2];
    state.counters[p + "p99_ms"] = delays[delays.size() * 99 / 100];
}

// Records when each delivery reached the client's handler on the main thread.
class TimedClient : public RabbitMQClient {
public:
    std::vector<Clock::time_point> handled;
    void ReceivedMsg(const std::string& key, const std::string& body) override {
        // The time is noted before the base class handles the message, so that work stays out of
        // this delay but counts in the one measured at the 5011 handler.
        handled.push_back(Clock::now());
        RabbitMQClient::ReceivedMsg(key, body);
    }
};

}  // namespace

static void BM_ChatClientToMainThreadHandler(benchmark::State& state) {
    auto broker = FromEnv();
    if (!broker) {
        state.SkipWithError("no test broker: BINGO_AMQP_PORT is unset");
        return;
    }
    for (auto _ : state) {
        engine::Engine::ResetStatics();
        engine::Log::SetEcho(false);
        // The process id keeps two runs on the same broker from receiving each other's lines.
        const std::string exchange = "bench-chat-" + std::to_string(::getpid());
        Publisher pub(*broker, exchange);
        engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
        std::vector<Clock::time_point> got;
        got.reserve(kLines);
        // The handler holds a reference to got, which lives for one pass of the loop, so it must
        // not be called after that pass.
        NetEventHandler::AddNetEvent(PackCommand::CC_GetAnyChatMsg,
                                     PackageEventHandler::Keyed(&got, 1, [&](const PackagePtr&) { got.push_back(Clock::now()); }));
        auto* client = engine::GameObject::Create("Chat")->AddComponent<TimedClient>();
        auto request = std::make_shared<ConsumerRequest>();
        // The routing key has to match the "global" that the publisher sends with, or the exchange
        // would route nothing to this client.
        request->texts = {{"routingKey", "global"}, {"exchangeName", exchange}};
        client->SetConsumer(request);
        client->init(Factory(*broker), exchange, false, {"127.0.0.1"}, "bench");
        while (client->EventingBasicConsumerDic.empty()) engine::Engine::Step(1.0f / 30.0f);
        auto writer = pub.Start();
        const auto start = Clock::now();
        while (got.size() < static_cast<std::size_t>(kLines)) engine::Engine::Step(1.0f / 30.0f);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // The join makes the writer's publish times visible to this thread before Report reads
        // them.
        writer.join();
        Report(state, pub.sent, got);
        // Read before the reset below, while the client is still in use.
        Report(state, pub.sent, client->handled, "to_delivery_handler_");
        engine::Engine::ResetStatics();
        pub.conn->Close();
    }
}
// Manual time reports what SetIterationTime was given, so connecting and declaring stay out of the
// figure.
BENCHMARK(BM_ChatClientToMainThreadHandler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PlainLibrabbitmqLoop(benchmark::State& state) {
    auto broker = FromEnv();
    if (!broker) {
        state.SkipWithError("no test broker: BINGO_AMQP_PORT is unset");
        return;
    }
    for (auto _ : state) {
        const std::string exchange = "bench-plain-" + std::to_string(::getpid());
        Publisher pub(*broker, exchange);
        amqp_connection_state_t c = amqp_new_connection();
        amqp_socket_t* s = amqp_tcp_socket_new(c);
        amqp_socket_open(s, "127.0.0.1", broker->port);
        amqp_login(c, "/", 0, 131072, 60, AMQP_SASL_METHOD_PLAIN, broker->user.c_str(), broker->password.c_str());
        amqp_channel_open(c, 1);
        // The flags ask for an exclusive, auto-delete queue, so the broker drops it with this
        // connection. Its generated name comes back in the reply.
        auto* q = amqp_queue_declare(c, 1, amqp_empty_bytes, 0, 0, 1, 1, amqp_empty_table);
        // The reply's memory belongs to the connection and may be recycled by the buffer release
        // in the loop, so the name is copied; amqp_bytes_free gives the copy back.
        amqp_bytes_t queue = amqp_bytes_malloc_dup(q->queue);
        amqp_queue_bind(c, 1, queue, amqp_cstring_bytes(exchange.c_str()), amqp_cstring_bytes("global"), amqp_empty_table);
        // The second flag set is no-ack, so the loop has no acknowledgements to send.
        amqp_basic_consume(c, 1, queue, amqp_empty_bytes, 0, 1, 0, amqp_empty_table);
        std::vector<Clock::time_point> got;
        got.reserve(kLines);
        auto writer = pub.Start();
        const auto start = Clock::now();
        while (got.size() < static_cast<std::size_t>(kLines)) {
            amqp_envelope_t env;
            // Lets the library reuse the memory of messages already handled; without it the
            // connection's buffers would grow over the run.
            amqp_maybe_release_buffers(c);
            amqp_rpc_reply_t r = amqp_consume_message(c, &env, nullptr, 0);
            // With no timeout the call blocks until a message or a failure. A failure leaves got
            // short, which the size check below turns into an error instead of a report on partial
            // data.
            if (r.reply_type != AMQP_RESPONSE_NORMAL) break;
            got.push_back(Clock::now());
            amqp_destroy_envelope(&env);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        writer.join();
        if (got.size() == static_cast<std::size_t>(kLines)) Report(state, pub.sent, got);
        else state.SkipWithError("the plain loop lost its connection");
        amqp_bytes_free(queue);
        amqp_connection_close(c, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(c);
        pub.conn->Close();
    }
}
BENCHMARK(BM_PlainLibrabbitmqLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

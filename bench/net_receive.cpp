// Receive throughput on loopback: a server writes 100,000 small frames; the connection's receive thread
// cuts and queues them (timed from the first byte written to the last package queued), compared with a
// plain read loop that only counts the bytes, in the same run.
#include "Compare.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "net/CryptologyHelper.h"
#include "net/NetBase.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace bingo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 100000;

std::vector<std::uint8_t> Stream() {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < kFrames; ++i) {
        Package p(PackCommand::SC_BroadCast);
        p.Write(std::int32_t{i});
        p.Write(std::int32_t{7});
        auto f = p.GetBuffer();
        CryptologyHelper::EncryptByteArr(f);
        all.insert(all.end(), f.begin(), f.end());
    }
    return all;
}

struct Listener {
    int fd = -1, port = 0;
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 4);
        socklen_t l = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace

static void BM_ReceiveThread(benchmark::State& state) {
    const auto stream = Stream();
    for (auto _ : state) {
        engine::Engine::ResetStatics();
        Listener l;
        auto* net = engine::GameObject::Create("net")->AddComponent<NetBase>();
        net->ConnectServer("127.0.0.1", l.port);
        const int peer = accept(l.fd, nullptr, nullptr);
        while (net->QueueCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));  // open message
        net->UpdatePackage();
        const auto start = Clock::now();
        std::thread writer([&] { WriteAll(peer, stream); });
        // The main thread looks now and then, as the frame loop would, not in a tight loop on the queue lock.
        while (net->QueueCount() < static_cast<std::size_t>(kFrames)) std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto end = Clock::now();
        writer.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        net->Destory();
        close(peer);
        engine::Engine::ResetStatics();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceiveThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_PlainReadLoop(benchmark::State& state) {
    const auto stream = Stream();
    for (auto _ : state) {
        Listener l;
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(l.port));
        connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
        const int peer = accept(l.fd, nullptr, nullptr);
        std::vector<std::uint8_t> buf(10240);
        const auto start = Clock::now();
        std::thread writer([&] { WriteAll(peer, stream); });
        std::size_t got = 0;
        while (got < stream.size()) {
            const ssize_t n = recv(client, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        const auto end = Clock::now();
        writer.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        close(client);
        close(peer);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainReadLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    benchcompare::Reporter reporter("frames_per_s");
    const int rc = benchcompare::Run(argc, argv, reporter);
    reporter.Compare("BM_ReceiveThread", "BM_PlainReadLoop");
    return rc;
}

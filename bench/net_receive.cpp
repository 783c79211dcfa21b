// Receive throughput on loopback: a server writes 100,000 small frames; the connection's receive thread
// cuts, unscrambles and queues them (timed from the first byte written to the last frame queued),
// compared with a plain read loop that only counts the bytes, in the same run. Beside the wall-clock rate,
// busy_frames_per_s divides by the reading thread's own processor time: the receive loop pauses 1 ms each
// time it has caught up with the sender, which the wall clock counts and the processor time does not.
// Two ways of the main thread: it leaves every frame in the queue (all 100,000 waiting at once), or every
// 100 us it takes what is queued, one package at a time as the pump does, and drops it, so the queue's
// memory is reused while the receive thread fills it. A pair without
// a socket cuts one receive cache again and again, the packages taken on the cutting thread or on another.
#include "Compare.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "net/CryptologyHelper.h"
#include "net/NetBase.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <pthread.h>
#include <time.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bingo {
struct NetBaseProbe {
    // Puts bytes into the receive cache as the socket would, and cuts them.
    static void Receive(NetBase& net, const std::vector<std::uint8_t>& bytes) {
        std::memcpy(net.cacheBuff.data() + net.cacheBuffLen, bytes.data(), bytes.size());
        net.cacheBuffLen += static_cast<int>(bytes.size());
        net.CutFrames();
    }
    // Processor time the receive thread has used so far, in seconds.
    static double ThreadSeconds(NetBase& net) {
        clockid_t id;
        if (pthread_getcpuclockid(net.thread.native_handle(), &id) != 0) return 0;
        return ClockSeconds(id);
    }
    static double ClockSeconds(clockid_t id) {
        timespec t{};
        clock_gettime(id, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    static void ClearQueue(NetBase& net) {
        std::lock_guard lock(net.queueMutex_);
        net.packQueue.clear();
    }
    // Takes the packages queued when it starts, one by one, each under the queue's lock as the pump takes
    // it, and drops each once taken, as a handler that is done with it.
    static std::size_t DropQueued(NetBase& net) {
        const std::size_t waiting = net.QueueCount();
        std::size_t n = 0;
        while (n < waiting) {
            PackagePtr p;
            {
                std::lock_guard lock(net.queueMutex_);
                p = net.packQueue.take_front();
            }
            if (!p) break;
            ++n;
        }
        return n;
    }
};
}  // namespace bingo

using namespace bingo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 100000;

std::vector<std::uint8_t> Stream(int frames = kFrames) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < frames; ++i) {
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

// drop: the main thread takes and drops the queued packages every 100 us; else it leaves them queued.
static void ReceiveThread(benchmark::State& state, bool drop) {
    const auto stream = Stream();
    double busy = 0;
    for (auto _ : state) {
        engine::Engine::ResetStatics();
        Listener l;
        auto* net = engine::GameObject::Create("net")->AddComponent<NetBase>();
        net->ConnectServer("127.0.0.1", l.port);
        const int peer = accept(l.fd, nullptr, nullptr);
        while (net->QueueCount() == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));  // open message
        net->UpdatePackage();
        const double busyStart = NetBaseProbe::ThreadSeconds(*net);
        const auto start = Clock::now();
        std::thread writer([&] { WriteAll(peer, stream); });
        // The main thread looks now and then, as the frame loop would, not in a tight loop on the queue lock.
        std::size_t taken = 0;
        while (true) {
            if (drop) taken += NetBaseProbe::DropQueued(*net);
            if (taken + net->QueueCount() >= static_cast<std::size_t>(kFrames)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto end = Clock::now();
        if (drop) NetBaseProbe::DropQueued(*net);
        busy += NetBaseProbe::ThreadSeconds(*net) - busyStart;
        writer.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        net->Destory();
        close(peer);
        engine::Engine::ResetStatics();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["busy_frames_per_s"] = static_cast<double>(kFrames) * static_cast<double>(state.iterations()) / busy;
}

static void BM_ReceiveThread(benchmark::State& state) { ReceiveThread(state, false); }
BENCHMARK(BM_ReceiveThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_ReceiveThreadDropped(benchmark::State& state) { ReceiveThread(state, true); }
BENCHMARK(BM_ReceiveThreadDropped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Without a socket: one receive cache full of frames (640) cut again and again. The packages are taken
// and dropped on the cutting thread itself, or every 100 us by another one as the main thread does; or
// the queued frames are dropped without being made into packages, which leaves the cut alone.
enum class Taker { Here, Elsewhere, Nobody };
static void CutOnly(benchmark::State& state, Taker taker) {
    engine::Engine::ResetStatics();
    const auto cache = Stream(NetBase::kCacheSize / 16);
    auto* net = engine::GameObject::Create("net")->AddComponent<NetBase>();
    std::atomic<bool> stop{false};
    std::thread consumer([&] {
        while (taker == Taker::Elsewhere && !stop) {
            NetBaseProbe::DropQueued(*net);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (auto _ : state) {
        NetBaseProbe::Receive(*net, cache);
        if (taker == Taker::Here) NetBaseProbe::DropQueued(*net);
        if (taker == Taker::Nobody) NetBaseProbe::ClearQueue(*net);
    }
    stop = true;
    consumer.join();
    NetBaseProbe::DropQueued(*net);
    engine::Engine::ResetStatics();
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(NetBase::kCacheSize / 16) *
                                                            static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

static void BM_CutDroppedHere(benchmark::State& state) { CutOnly(state, Taker::Here); }
BENCHMARK(BM_CutDroppedHere);
static void BM_CutDroppedElsewhere(benchmark::State& state) { CutOnly(state, Taker::Elsewhere); }
BENCHMARK(BM_CutDroppedElsewhere);
static void BM_CutNeverTaken(benchmark::State& state) { CutOnly(state, Taker::Nobody); }
BENCHMARK(BM_CutNeverTaken);

static void BM_PlainReadLoop(benchmark::State& state) {
    const auto stream = Stream();
    double busy = 0;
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
        const double busyStart = NetBaseProbe::ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Clock::now();
        std::thread writer([&] { WriteAll(peer, stream); });
        std::size_t got = 0;
        while (got < stream.size()) {
            const ssize_t n = recv(client, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        const auto end = Clock::now();
        busy += NetBaseProbe::ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - busyStart;
        writer.join();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        close(client);
        close(peer);
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["busy_frames_per_s"] = static_cast<double>(kFrames) * static_cast<double>(state.iterations()) / busy;
}
BENCHMARK(BM_PlainReadLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    benchcompare::Reporter reporter("frames_per_s");
    const int rc = benchcompare::Run(argc, argv, reporter);
    reporter.Compare("BM_ReceiveThread", "BM_PlainReadLoop");
    reporter.Compare("BM_ReceiveThreadDropped", "BM_PlainReadLoop");
    reporter.Compare("BM_ReceiveThread", "BM_PlainReadLoop", "busy_frames_per_s");
    reporter.Compare("BM_ReceiveThreadDropped", "BM_PlainReadLoop", "busy_frames_per_s");
    reporter.Compare("BM_CutDroppedElsewhere", "BM_CutDroppedHere");
    reporter.Compare("BM_CutNeverTaken", "BM_CutDroppedHere");
    return rc;
}

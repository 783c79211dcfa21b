// Download throughput of WebRequest against the curl command-line tool: 200 MB from the loopback server.
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/web/WebRequest.h"
#include "support/web/LoopbackHttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kBytes = 200u * 1024 * 1024;

testsupport::LoopbackHttpServer& Server() {
    static testsupport::LoopbackHttpServer server;
    return server;
}

std::string Url() { return Server().Url("/bytes/" + std::to_string(kBytes)); }

void BM_WebRequestDownload(benchmark::State& state) {
    engine::MainThread::BindToCurrentThread();
    for (auto _ : state) {
        auto r = engine::WebRequest::Get(Url());
        r->Send();
        while (!r->isDone()) {
            engine::MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (r->isError() || r->data().size() != kBytes) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_CurlToolDownload(benchmark::State& state) {
    const std::string cmd = "curl -s -f -o /dev/null '" + Url() + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_CurlToolDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WebRequestDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

// Download throughput of WebRequest against the curl command-line tool: 200 MiB from the loopback server, into
// memory and, as packages are fetched, streamed to a file (with the client's resident memory above idle); to a
// file also against the tool followed by a flush of its file, since the client flushes before its rename.
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/web/WebRequest.h"
#include "support/web/LoopbackHttpServer.h"

#include "Compare.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t kBytes = 200u * 1024 * 1024;

testsupport::LoopbackHttpServer& Server() {
    static testsupport::LoopbackHttpServer server;
    return server;
}

std::string Url() { return Server().Url("/bytes/" + std::to_string(kBytes)); }

// Bytes per second, also as the counter the comparison at the end reads.
void Rate(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
    state.counters["bytes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBytes), benchmark::Counter::kIsRate);
}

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
    Rate(state);
}

void BM_CurlToolDownload(benchmark::State& state) {
    const std::string cmd = "curl -s -f -o /dev/null '" + Url() + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    Rate(state);
}

std::string TargetFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("bingo-bench-") + std::to_string(::getpid()) + name))
        .string();
}

// Resident memory of this process in bytes.
std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}

void BM_CurlToolDownloadToFile(benchmark::State& state) {
    const std::string target = TargetFile("-curl.bin");
    const std::string cmd = "curl -s -f -o '" + target + "' '" + Url() + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    std::filesystem::remove(target);
    Rate(state);
}

// The same, with the file flushed to the disk before the tool returns, as the client does before its rename.
void BM_CurlToolDownloadToFileSynced(benchmark::State& state) {
    const std::string target = TargetFile("-curl-synced.bin");
    const std::string cmd = "curl -s -f -o '" + target + "' '" + Url() + "' && sync '" + target + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl or sync failed");
    }
    std::filesystem::remove(target);
    Rate(state);
}

void BM_WebRequestDownloadToFile(benchmark::State& state) {
    engine::MainThread::BindToCurrentThread();
    const std::string target = TargetFile("-client.bin");
    std::int64_t peakAboveIdle = 0;
    for (auto _ : state) {
        const std::int64_t idle = ResidentBytes();
        auto r = engine::WebRequest::Download(Url(), target);
        r->Send();
        while (!r->isDone()) {
            engine::MainThread::Drain();
            peakAboveIdle = std::max(peakAboveIdle, ResidentBytes() - idle);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (r->isError() || std::filesystem::file_size(target) != kBytes) state.SkipWithError("download failed");
    }
    std::filesystem::remove(target);
    state.counters["peak_rss_above_idle_MiB"] = static_cast<double>(peakAboveIdle) / (1024.0 * 1024.0);
    Rate(state);
}

BENCHMARK(BM_CurlToolDownloadToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlToolDownloadToFileSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WebRequestDownloadToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlToolDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WebRequestDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchcompare::Reporter reporter("bytes_per_s");
    const int rc = benchcompare::Run(argc, argv, reporter);
    reporter.Compare("BM_WebRequestDownloadToFile/", "BM_CurlToolDownloadToFile/");
    reporter.Compare("BM_WebRequestDownloadToFile/", "BM_CurlToolDownloadToFileSynced/");
    reporter.Compare("BM_WebRequestDownload/", "BM_CurlToolDownload/");
    return rc;
}

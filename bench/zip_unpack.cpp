// Unpacking a 100 MB archive of 2,000 files with MyIO.Zip against the unzip command-line tool.
#include "content/MyIO.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Times two ways of unpacking the same generated zip: the MyIO.Zip library call and an external
// unzip process. Both benchmarks take the archive from TheArchive, which builds it on first use
// and keeps it until exit, and each writes to its own output folder inside the archive's temporary
// directory. The constants fix both the archive's content and the byte count behind the reported
// throughput, so they must change together.
constexpr int kFiles = 2000;
constexpr std::size_t kFileBytes = 50 * 1024;  // 2,000 x 50 KiB = 100 MiB

struct Archive {
    testsupport::TempDir dir;
    std::string path = dir.str() + "/content.zip";
    std::vector<std::string> data;

    Archive() {
        // A fixed seed gives the same noise bytes on every run, which keeps timings comparable.
        std::mt19937 rng(7);
        int err = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        data.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            // Half noise, half text: compresses about like scripts and pictures mixed.
            std::string bytes(kFileBytes, '\0');
            for (std::size_t j = 0; j < kFileBytes; ++j) {
                bytes[j] = j % 2 == 0 ? static_cast<char>(rng()) : static_cast<char>('a' + (j / 7) % 26);
            }
            data.push_back(std::move(bytes));
            const std::string name = "LuaScript/folder" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".lua.txt";
            // The source borrows the string's bytes, and the final 0 tells libzip not to free
            // them. They are read only in zip_close, so data must hold them unchanged until then.
            zip_file_add(za, name.c_str(), zip_source_buffer(za, data.back().data(), data.back().size(), 0),
                         ZIP_FL_ENC_UTF_8);
        }
        zip_close(za);
    }
};

Archive& TheArchive() {
    static Archive archive;
    return archive;
}

void BM_MyIOZipDecompression(benchmark::State& state) {
    engine::Log::SetEcho(false);
    auto& a = TheArchive();
    const std::string out = a.dir.str() + "/out-myio";
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing the old output is untimed, and each pass then creates its files afresh instead
        // of overwriting.
        fs::remove_all(out);
        state.ResumeTiming();
        std::string error;
        if (!bingo::MyIO::Zip::Decompression(a.path, out, {}, &error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
}

void BM_UnzipTool(benchmark::State& state) {
    auto& a = TheArchive();
    const std::string out = a.dir.str() + "/out-unzip";
    const std::string cmd = "unzip -q -o '" + a.path + "' -d '" + out + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFiles * kFileBytes));
}

// Wall time is needed because unzip works in a child process, whose CPU time is not counted here.
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MyIOZipDecompression)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

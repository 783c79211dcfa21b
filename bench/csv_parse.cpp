// CSV parse speed on a generated 20 MB table of 20 columns (numbers, texts with "###", Chinese text), with
// Python's csv module timed on the same file in the same run for comparison.
#include "config/CsvMgr.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Appends whole rows until the target is reached, so the text may exceed it by part of a row. The
// fixed seed gives repeated runs of one build the same table.
std::string MakeTable(std::size_t targetBytes) {
    std::mt19937 rng(12345);
    const char* chinese[] = {"中文文本", "配置表格", "每日礼包", "限时活动", "宾果大厅"};
    std::string text;
    // The extra room takes the last row's overshoot without a reallocation.
    text.reserve(targetBytes + 4096);
    for (int c = 0; c < 20; ++c) text += (c ? ",Col" : "Col") + std::to_string(c);
    text += "\r\n";
    for (int row = 1; text.size() < targetBytes; ++row) {
        for (int c = 0; c < 20; ++c) {
            if (c) text += ',';
            // Four kinds of cell take turns, five columns of each. Kind 0 holds a number that
            // doesn't repeat in the table: row 1 has 20 in column 0 and 24 in column 4, row 2
            // starts at 40.
            switch (c % 4) {
                case 0: text += std::to_string(row * 20 + c); break;
                case 1: text += std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100); break;
                case 2: text += "item" + std::to_string(rng() % 1000) + "###name#" + std::to_string(c); break;
                default: text += chinese[rng() % 5]; text += std::to_string(rng() % 10); break;
            }
        }
        text += "\r\n";
    }
    return text;
}

struct Fixture {
    std::string text;
    std::filesystem::path file;
    // Stays negative when Python gives no usable result; SetCounters then leaves the comparison
    // out.
    double pythonSeconds = -1;

    Fixture() {
        text = MakeTable(20u * 1024u * 1024u);
        file = std::filesystem::temp_directory_path() / ("bench-csv-" + std::to_string(::getpid()) + ".csv");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Python opens it. Binary mode keeps the row ends as written.
        std::ofstream(file, std::ios::binary) << text;
        const std::string script = std::string(BINGO_SOURCE_DIR) + "/bench/csv_python.py";
        const std::string command = "python3 '" + script + "' '" + file.string() + "' 3";
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            double seconds = 0;
            long rows = 0;
            // Both numbers must be read. If python3 or the script fails and prints nothing, the
            // benchmarks still run without the comparison.
            if (std::fscanf(pipe, "%lf %ld", &seconds, &rows) == 2) pythonSeconds = seconds;
            ::pclose(pipe);
        }
    }
    // Runs at process exit, as the fixture is a static; the error code overload keeps a failed
    // removal from throwing there.
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

// Call it after the timing loop, when the iteration count is final.
void SetCounters(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // A rate counter is divided by the run's CPU time here: 20 MB over 10 iterations in 2 s gives
    // 100 MB/s.
    state.counters["MB/s"] = benchmark::Counter(mb * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (Data().pythonSeconds > 0) {
        state.counters["python_MB/s"] = mb / Data().pythonSeconds;
        // Seconds Python takes for one parse over seconds we take.
        state.counters["x_python"] = benchmark::Counter(Data().pythonSeconds * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    }
}

void BM_CsvParseText(benchmark::State& state) {
    const std::string& text = Data().text;
    std::size_t rows = 0;
    for (auto _ : state) {
        // The table is released at the end of the pass, so freeing it is timed along with the
        // parse.
        auto table = bingo::CsvMgr::GetData("bench", text);
        rows = table->size();
        benchmark::DoNotOptimize(table);
    }
    state.counters["rows"] = static_cast<double>(rows);
    SetCounters(state, text.size());
}
BENCHMARK(BM_CsvParseText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CsvReadFile(benchmark::State& state) {
    const std::string path = Data().file.string();
    for (auto _ : state) {
        auto table = bingo::CsvMgr::ReadCsv_WithPath(path);
        benchmark::DoNotOptimize(table);
    }
    // The file holds the same bytes as the text in memory, so its size serves for both.
    SetCounters(state, Data().text.size());
}
BENCHMARK(BM_CsvReadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEcho(false);
    // Builds the fixture before any benchmark starts; otherwise the first one to ask for it would
    // set it up within its own function.
    Data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

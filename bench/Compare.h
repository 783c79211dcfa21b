// A console reporter that also keeps the counters of each benchmark, so that a benchmark's main can print
// the comparison of two runs of the same process: both rates and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace benchcompare {

class Reporter : public benchmark::ConsoleReporter {
public:
    explicit Reporter(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            for (const auto& [name, counter] : run.counters) rates_[name][run.benchmark_name()] = counter.value;
    }

    // Prints "name: rate" for both and "ratio" of the first to the second; a missing one is said so. With
    // repetitions, the medians are compared.
    void Compare(const std::string& a, const std::string& b) const { Compare(a, b, counter_); }
    // The same for another counter than the reporter's own.
    void Compare(const std::string& a, const std::string& b, const std::string& counter) const {
        const auto ia = Find(a, counter), ib = Find(b, counter);
        if (!ia || !ib) {
            std::printf("comparison %s vs %s: one side did not run\n", a.c_str(), b.c_str());
            return;
        }
        std::printf("comparison: %s %.3fM %s, %s %.3fM %s, ratio %.2f\n", a.c_str(), *ia / 1e6, counter.c_str(),
                    b.c_str(), *ib / 1e6, counter.c_str(), *ia / *ib);
    }

private:
    const double* Find(const std::string& prefix, const std::string& counter) const {
        const auto of = rates_.find(counter);
        if (of == rates_.end()) return nullptr;
        const double* first = nullptr;
        for (const auto& [name, rate] : of->second) {
            if (name.rfind(prefix, 0) != 0) continue;
            // A longer name that only begins like the prefix is another benchmark.
            const char next = name.size() > prefix.size() ? name[prefix.size()] : '/';
            if (prefix.back() != '/' && next != '/' && next != '_') continue;
            if (name.size() >= 7 && name.compare(name.size() - 7, 7, "_median") == 0) return &rate;
            if (!first) first = &rate;
        }
        return first;
    }

    std::string counter_;
    std::map<std::string, std::map<std::string, double>> rates_;  // counter, benchmark, value
};

// Runs the benchmarks the command line selects with the reporter; returns the reporter for the comparison.
inline int Run(int argc, char** argv, Reporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchcompare

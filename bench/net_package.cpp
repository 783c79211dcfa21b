// Wire format round trip of a typical 200-byte message: build, frame, scramble, unscramble, parse, read.
#include "net/CryptologyHelper.h"
#include "net/Package.h"

#include <benchmark/benchmark.h>

using namespace bingo;

static void BM_PackageRoundTrip(benchmark::State& state) {
    CryptologyHelper::FrameScrambleByte();  // settings read once, outside the loop
    const std::string name(40, 'n'), icon(60, 'i');
    std::int64_t sum = 0;
    for (auto _ : state) {
        Package out(PackCommand::CG_SelectCardAndMult);
        out.Write(std::int64_t{123456789});
        for (int i = 0; i < 20; ++i) out.Write(std::int32_t{i});
        out.Write(std::int16_t{3});
        out.Write(name);
        out.Write(icon);
        auto frame = out.GetBuffer();  // 4 + 200 bytes
        CryptologyHelper::EncryptByteArr(frame);
        CryptologyHelper::DecryptByteArr(frame);
        Package in(frame, static_cast<int>(frame.size()));
        in.Reset();
        sum += in.ReadLong();
        for (int i = 0; i < 20; ++i) sum += in.ReadInt();
        sum += in.ReadShort();
        sum += static_cast<std::int64_t>(in.ReadString().size() + in.ReadString().size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackageRoundTrip);

BENCHMARK_MAIN();

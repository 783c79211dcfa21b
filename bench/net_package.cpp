// Wire format round trip of a typical 200-byte message: build, frame, scramble, unscramble, cut into a
// received package, read. Compared in one run with the same trip through a fresh frame vector a send and a
// received package built from a copied frame, the way a send and a receive went before frames were reused.
#include "Compare.h"
#include "net/CryptologyHelper.h"
#include "net/Package.h"
#include "net/PackagePool.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace bingo;

namespace {

const std::string kName(40, 'n'), kIcon(60, 'i');

void Fill(Package& out) {
    out.Write(std::int64_t{123456789});
    for (int i = 0; i < 20; ++i) out.Write(std::int32_t{i});
    out.Write(std::int16_t{3});
    out.Write(kName);
    out.Write(kIcon);
}

std::int64_t Read(Package& in) {
    std::int64_t sum = in.ReadLong();
    for (int i = 0; i < 20; ++i) sum += in.ReadInt();
    sum += in.ReadShort();
    sum += static_cast<std::int64_t>(in.ReadString().size() + in.ReadString().size());
    return sum;
}

}  // namespace

// The connection's path: one reused frame buffer a connection, the received package made once.
static void BM_PackageRoundTrip(benchmark::State& state) {
    CryptologyHelper::FrameScrambleByte();  // settings read once, outside the loop
    std::vector<std::uint8_t> frame;
    std::int64_t sum = 0;
    for (auto _ : state) {
        Package out(PackCommand::CG_SelectCardAndMult);
        Fill(out);
        out.FrameInto(frame);  // 4 + 200 bytes
        CryptologyHelper::EncryptByteArr(frame);
        CryptologyHelper::DecryptByteArr(frame);
        auto in = MakeReceivedPackage(frame, static_cast<int>(frame.size()));
        sum += Read(*in);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackageRoundTrip);

// A fresh frame vector a send and a copy of the frame before the received package is made.
static void BM_PackageRoundTripFreshBuffers(benchmark::State& state) {
    CryptologyHelper::FrameScrambleByte();
    std::int64_t sum = 0;
    for (auto _ : state) {
        Package out(PackCommand::CG_SelectCardAndMult);
        Fill(out);
        auto frame = out.GetBuffer();
        CryptologyHelper::EncryptByteArr(frame);
        std::vector<std::uint8_t> received(frame);
        CryptologyHelper::DecryptByteArr(received);
        auto in = std::make_shared<Package>(received, static_cast<int>(received.size()));
        sum += Read(*in);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackageRoundTripFreshBuffers);

int main(int argc, char** argv) {
    benchcompare::Reporter reporter("msgs_per_s");
    const int rc = benchcompare::Run(argc, argv, reporter);
    reporter.Compare("BM_PackageRoundTrip", "BM_PackageRoundTripFreshBuffers");
    return rc;
}

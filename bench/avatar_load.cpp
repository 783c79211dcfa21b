// Main-thread time per avatar shown by the loader: a 2000 x 1500 JPEG downloaded from a loopback HTTPS avatar
// server, scaled, cached and shown, and one read back from the disk cache; each beside the one-frame budget.
// Only the frames' own time counts (the transfer and the decoding run on the transfer thread meanwhile).
#include "accounts/LoadHeadIcon.h"
#include "config/csvIpModel.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/WebRequest.h"
#include "support/TempDir.h"
#include "support/web/LoopbackHttpServer.h"
#include "support/web/TestCertificates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAvatars = 20;
constexpr double kDownloadBudgetMs = 1000.0 / 30.0;  // one frame
constexpr double kCacheBudgetMs = 3.0;

std::string Jpeg(int w, int h) {
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y, {static_cast<std::uint8_t>(x * 255 / (w - 1)), static_cast<std::uint8_t>(y * 255 / (h - 1)),
                              static_cast<std::uint8_t>((x ^ y) & 0xff), 255});
    const auto bytes = t.EncodeToJPG(90);
    return std::string(bytes.begin(), bytes.end());
}

// The avatar server, its certificates and the client's folders, made once for both benchmarks.
struct World {
    testsupport::TempDir root;
    testsupport::CertificateFiles certs;
    std::unique_ptr<testsupport::LoopbackHttpServer> server;
    std::string persistent;

    World() {
        certs = testsupport::MakeTestCertificates((root.path() / "certs").string(), {"DNS:localhost", "IP:127.0.0.1"});
        const std::string big = Jpeg(2000, 1500);
        const std::string small = Jpeg(256, 192);
        for (int i = 0; i < kAvatars; ++i) {
            root.Write("served/icon/d" + std::to_string(i) + "_1.jpg", big);
            root.Write("persistent/ImageCache/c" + std::to_string(i) + "_1.jpg", small);
        }
        server = std::make_unique<testsupport::LoopbackHttpServer>((root.path() / "served").string(), certs.certFile,
                                                                    certs.keyFile);
        persistent = (root.path() / "persistent").string();
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// A fresh client: engine statics reset, the address table's first row naming the server, one loader.
bingo::LoadHeadIcon* StartClient(World& w) {
    engine::Log::SetEcho(false);
    engine::Engine::ResetStatics();
    engine::Application::SetPersistentDataPath(w.persistent);
    engine::WebRequest::SetExtraCaFile(w.certs.caFile);
    auto row = std::make_shared<bingo::IpModel>();
    row->Id = 1;
    row->HeadIconUrl = w.server->Url("/files/icon/");
    row->GameManagerHostUrl = w.server->Url("/files/host");
    bingo::csvIpModel::dict.InsertOrAssign(1, row);
    auto* loader = engine::GameObject::Create("LoadHeadIcon")->AddComponent<bingo::LoadHeadIcon>();
    engine::Engine::Step(1.0f / 30);
    return loader;
}

// Shows one avatar and steps frames until its picture is on the image; the main thread's busy time is the
// request call plus every frame, the longest frame kept apart.
void ShowOne(benchmark::State& state, bingo::LoadHeadIcon* loader, const std::string& playerId, double& totalMs,
             double& longestMs) {
    auto* icon = engine::GameObject::CreateWith<engine::RectTransform>(playerId);
    auto* image = icon->AddComponent<engine::Image>();
    double busy = 0;
    auto t0 = Clock::now();
    loader->LoadIconFun(icon, playerId, "1", "", false, nullptr);
    busy += std::chrono::duration<double>(Clock::now() - t0).count();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!loader->LoadIconQuene.empty() || loader->IsStartQuene) {
        if (Clock::now() > deadline) {
            state.SkipWithError("avatar never arrived");
            return;
        }
        t0 = Clock::now();
        engine::Engine::Step(1.0f / 30);
        const double frame = std::chrono::duration<double>(Clock::now() - t0).count();
        busy += frame;
        longestMs = std::max(longestMs, frame * 1000.0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!image->sprite() || image->sprite() == loader->placeholder) state.SkipWithError("avatar not shown");
    state.SetIterationTime(busy);
    totalMs += busy * 1000.0;
}

// The mean main-thread time per avatar and the longest frame, each beside the budget.
void Report(benchmark::State& state, double totalMs, double longestMs, double budgetMs) {
    const double meanMs = state.iterations() ? totalMs / static_cast<double>(state.iterations()) : 0;
    state.counters["mean_ms"] = meanMs;
    state.counters["budget_ms"] = budgetMs;
    state.counters["mean_over_budget"] = meanMs / budgetMs;
    state.counters["longest_frame_ms"] = longestMs;
}

void BM_AvatarDownloadedScaledCachedShown(benchmark::State& state) {
    World& w = TheWorld();
    auto* loader = StartClient(w);
    double totalMs = 0, longestMs = 0;
    int i = 0;
    for (auto _ : state) ShowOne(state, loader, "d" + std::to_string(i++), totalMs, longestMs);
    Report(state, totalMs, longestMs, kDownloadBudgetMs);
    if (w.server->fileRequests() < kAvatars) state.SkipWithError("not every avatar was downloaded");
    for (int k = 0; k < kAvatars; ++k) std::filesystem::remove(w.persistent + "/ImageCache/d" + std::to_string(k) + "_1.jpg");
    engine::Engine::ResetStatics();
}

void BM_AvatarFromTheDiskCache(benchmark::State& state) {
    World& w = TheWorld();
    auto* loader = StartClient(w);
    const int before = w.server->fileRequests();
    double totalMs = 0, longestMs = 0;
    int i = 0;
    for (auto _ : state) ShowOne(state, loader, "c" + std::to_string(i++), totalMs, longestMs);
    Report(state, totalMs, longestMs, kCacheBudgetMs);
    if (w.server->fileRequests() != before) state.SkipWithError("a cached avatar was downloaded");
    engine::Engine::ResetStatics();
}

BENCHMARK(BM_AvatarDownloadedScaledCachedShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kAvatars);
BENCHMARK(BM_AvatarFromTheDiskCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kAvatars);

}  // namespace

BENCHMARK_MAIN();

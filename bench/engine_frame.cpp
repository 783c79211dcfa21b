// Frame cost of the engine's per-frame paths: component updates and routine steps.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

namespace {

class Empty : public engine::Component {
public:
    void Update() override {}
};

class Waiter : public engine::Component {
public:
    static engine::Routine EveryFrame() {
        for (;;) co_await engine::NextFrame;
    }
};

void Reset() {
    engine::Log::SetEcho(false);
    engine::Engine::ResetStatics();
}

// One frame with N active components whose Update is empty; reported per component.
void BM_FrameOfEmptyUpdates(benchmark::State& state) {
    Reset();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("o")->AddComponent<Empty>();
    engine::Engine::Step(1.0f / 30);  // Start runs once
    for (auto _ : state) engine::Engine::Step(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Reset();
}
BENCHMARK(BM_FrameOfEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame with N routines each waiting one frame; reported per routine step.
void BM_FrameOfRoutineSteps(benchmark::State& state) {
    Reset();
    const auto count = static_cast<int>(state.range(0));
    auto* host = engine::GameObject::Create("host")->AddComponent<Waiter>();
    host->SetEnabled(false);  // keep the component's own Update out of the figure
    for (int i = 0; i < count; ++i) host->StartRoutine(Waiter::EveryFrame());
    engine::Engine::Step(1.0f / 30);
    for (auto _ : state) engine::Engine::Step(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Reset();
}
BENCHMARK(BM_FrameOfRoutineSteps)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

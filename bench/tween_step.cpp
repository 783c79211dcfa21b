// Tween stepping: 1,000 running tweens and 500 sequences (two tweens and a callback each) on 250 UI
// objects, stepped for 300 frames of 1/30 s. Reports the time per frame.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The sequences keep a reference to callbacks, so the caller's counter must outlive them. Every
// tween and sequence loops without end, which keeps the load the same however long the benchmark
// runs.
void BuildTweens(std::vector<engine::GameObject*>& objects, int& callbacks) {
    using engine::Tweens;
    Tweens::SetCapacity(1000, 500);
    for (int i = 0; i < 250; ++i) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Item" + std::to_string(i));
        go->AddComponent<engine::CanvasGroup>();
        objects.push_back(go);
    }
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* go = objects[static_cast<std::size_t>(i % 250)];
        // Since 250 leaves 2 when divided by 4, each object gets two kinds, twice each: even ones
        // move and fade, odd ones scale and move their anchor. Each kind comes to 250 tweens.
        switch (i % 4) {
            case 0: Tweens::LocalMove(go->transform(), {100, 50, 0}, 2.0f).SetLoops(-1, engine::LoopType::Yoyo); break;
            case 1: Tweens::Scale(go->transform(), 1.5f, 1.5f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::OutBack); break;
            case 2: Tweens::Fade(go->GetComponent<engine::CanvasGroup>(), 0.2f, 3.0f).SetLoops(-1, engine::LoopType::Yoyo); break;
            default:
                Tweens::AnchorPos(static_cast<engine::RectTransform*>(go->transform()), {10, 20}, 2.5f)
                    .SetLoops(-1, engine::LoopType::Restart)
                    .SetEase(engine::Ease::InOutSine);
        }
    }
    // The sequences' nested tweens come on top of the 1,000: raise the capacity to fit them.
    Tweens::SetCapacity(2000, 500);
    // 500 sequences with two tweens each add 1,000 to the 1,000 above, which gives the 2,000 of
    // the capacity. Each object gets two sequences.
    for (int i = 0; i < 500; ++i) {
        engine::GameObject* go = objects[static_cast<std::size_t>(i % 250)];
        auto seq = Tweens::CreateSequence();
        // Move and turn run side by side for 0.5 s, then the callback fires and 0.25 s of waiting
        // follows, so a loop lasts 0.75 s. The 300 frames make 10 s, a little over 13 loops.
        seq.Append(Tweens::LocalMoveY(go->transform(), 30, 0.5f))
            .Join(Tweens::Rotate(go->transform(), {0, 0, 90}, 0.5f))
            .AppendCallback([&callbacks] { ++callbacks; })
            .AppendInterval(0.25f)
            .SetLoops(-1, engine::LoopType::Restart);
    }
}

void BM_TweenFrame(benchmark::State& state) {
    engine::Engine::ResetStatics();
    std::vector<engine::GameObject*> objects;
    int callbacks = 0;
    BuildTweens(objects, callbacks);
    // One frame is stepped before the timed loop, so the work of the tweens' first step stays out
    // of the figure.
    engine::Engine::Step(1.0f / 30);
    for (auto _ : state) {
        for (int frame = 0; frame < 300; ++frame) engine::Engine::Step(1.0f / 30);
    }
    // Seconds per frame, printed with its prefix ("126us").
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 300,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The live counts have to be read before the reset below.
    state.counters["tweens"] = engine::Tweens::liveTweens();
    state.counters["sequences"] = engine::Tweens::liveSequences();
    benchmark::DoNotOptimize(callbacks);
    // The reset comes while callbacks is still in scope, as the sequences refer to it.
    engine::Engine::ResetStatics();
}

BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMillisecond);

// The empty frame, for comparison.
void BM_EmptyFrame(benchmark::State& state) {
    // Nothing is created after the reset, so this is the cost of the frame itself, over the same
    // 300 steps, to set against the tween figure.
    engine::Engine::ResetStatics();
    for (auto _ : state) {
        for (int frame = 0; frame < 300; ++frame) engine::Engine::Step(1.0f / 30);
    }
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 300,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Rich text and the effect pool: parse and mesh rebuild of an emoji-and-link line of 200 characters with
// 7 tags (aim under 50 us) and of 10,000 characters with 500 tags (aim under 5 ms), and 100,000 pop and
// push pairs on one effect path (aim: one object created). Each prints its figure beside its aim.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/image/SpriteAtlas.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"
#include "ui/EffectPool.h"
#include "ui/EmojiText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using engine::GameObject;

// The line object carries the text component and gets two child layers, one holding the emoji
// atlas and one the link component. The tags that Line writes name only "smile"; "star" takes the
// other half of the 64 by 32 texture.
bingo::EmojiText* MakeLine(float width) {
    GameObject* go = GameObject::CreateWith<engine::RectTransform>("ChatLine");
    static_cast<engine::RectTransform*>(go->transform())->SetSizeDelta({width, 100});
    auto* text = go->AddComponent<bingo::EmojiText>();
    text->SetFontSize(20);
    GameObject* layer = GameObject::CreateWith<engine::RectTransform>("Sprites", go->transform());
    auto* sprites = layer->AddComponent<bingo::EmojiTextSprite>();
    auto atlas = std::make_shared<engine::SpriteAtlas>();
    auto texture = std::make_shared<engine::Texture2D>(64, 32);
    atlas->Add("smile", engine::Sprite::Create(texture, {0, 0, 32, 32}));
    atlas->Add("star", engine::Sprite::Create(texture, {32, 0, 32, 32}));
    sprites->EmojiAtlas = atlas;
    sprites->AnySpriteName = "smile";
    GameObject::CreateWith<engine::RectTransform>("Underlines", go->transform())->AddComponent<bingo::EmojiTextHref>();
    return text;
}

// A chat line of about `chars` characters with `tags` emoji and link tags in turn, some bold.
std::string Line(int chars, int tags, char variant) {
    std::string out;
    // Each tag has a share of gap characters, 14 of them set aside for the tag itself, so chars /
    // tags must be at least 14: below that the count goes negative and the cast makes a huge
    // length of it. With 200 and 7 the gap is 28 and each piece has 14 letters; 3 bold pairs, 4
    // emoji tags of 13 and 3 link tags of 11 bring the line to 204 characters.
    const int gap = chars / tags;
    for (int i = 0; i < tags; ++i) {
        std::string words(static_cast<std::size_t>(gap - 14), variant);
        // A piece of 14 letters gets its spaces at 5 and 11, which cuts it into words.
        for (std::size_t k = 5; k < words.size(); k += 6) words[k] = ' ';
        out += i % 3 == 0 ? "<b>" + words + "</b>" : words;
        out += i % 2 == 0 ? "<#E&24&smile>" : "<#H&link&7>";
    }
    return out;
}

void RunLine(benchmark::State& state, int chars, int tags, double aimMicros) {
    engine::Engine::ResetStatics();
    bingo::EmojiText* line = MakeLine(chars > 1000 ? 2000.0f : 600.0f);
    // Both texts have the same length and tags and differ only in their letter, so every pass does
    // like work while no two passes in a row set the same text.
    const std::string a = Line(chars, tags, 'a'), b = Line(chars, tags, 'b');
    bool flip = false;
    for (auto _ : state) {
        line->SetText((flip = !flip) ? a : b);  // a new text each time: parsed again
        line->Rebuild();
        benchmark::DoNotOptimize(line->mesh().vertices.size());
    }
    // Inverting the rate turns passes per second into seconds per pass: 20,000 a second is shown
    // as 50u, to be read against aim_us.
    state.counters["per_line"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["aim_us"] = aimMicros;
    state.counters["chars"] = static_cast<double>(a.size());
    state.counters["glyph_verts"] = static_cast<double>(line->mesh().vertices.size());
    state.counters["links"] = static_cast<double>(line->currentTagParser()->HrefInfos().size());
}

void BM_EmojiLine200Chars7Tags(benchmark::State& state) { RunLine(state, 200, 7, 50); }
void BM_EmojiLine10000Chars500Tags(benchmark::State& state) { RunLine(state, 10000, 500, 5000); }

void BM_PoolPopPush100000(benchmark::State& state) {
    testsupport::TempDir dir;
    dir.Write("shipped/Resources/effect/2021/nengliangcao.view.json",
              R"({"name": "nengliangcao", "transform": {"type": "Transform"}})");
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a reset engine, with the timer stopped, so the first pop has to
        // build its object from the view file written above.
        engine::Engine::ResetStatics();
        engine::Application::SetStreamingAssetsPath((dir.path() / "shipped").string());
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            GameObject* go = bingo::EffectPool::PopPool("effect/2021/nengliangcao", nullptr);
            bingo::EffectPool::PushPool(go);
        }
        // Idle and used objects are added up, so the figure shows how many the pool holds after
        // 100,000 pairs: 1 if each pop got back the object just pushed.
        const bingo::PoolObj& pool = *bingo::EffectPool::objDict.at("effect/2021/nengliangcao");
        created = static_cast<int>(pool.idleList.size() + pool.useList.size());
    }
    state.counters["objects_created"] = created;
    state.counters["aim_objects"] = 1;
}

BENCHMARK(BM_EmojiLine200Chars7Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmojiLine10000Chars500Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolPopPush100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

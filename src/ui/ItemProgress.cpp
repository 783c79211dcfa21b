// The progress bar's animation and its spark.
#include "ui/ItemProgress.h"

#include "ui/EffectPool.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Tweens.h"

namespace bingo {

// Builds one tween sequence per activation from the marker, its destination and the bar, and
// leaves the closing steps to completion callbacks: the move's places the effect, the turn's
// fetches the spark from the pool. Without any of the three objects it logs an error and starts
// nothing; the effect is optional.
void ItemProgress::OnEnable() {
    engine::Transform* marker = MoveImgObj.get();
    engine::Transform* target = MoveTargetPosObj.get();
    engine::Image* bar = ProgressBgImg.get();
    if (!marker || !target || !bar) {
        engine::Log::Error("ItemProgress " + gameObject()->name() + ": the marker, its destination or the bar is not set");
        return;
    }
    // The callbacks run seconds later, when the component may be gone, so they hold a Ref and
    // check it instead of using a bare pointer.
    const engine::Ref<ItemProgress> self(this);
    // The end point is a local position, so the marker lands on the target only if both parents
    // share the same frame.
    engine::Tween move = engine::Tweens::LocalMove(marker, target->localPosition(), kDuration);
    move.OnComplete([self] {
        ItemProgress* p = self.get();
        if (!p) return;
        engine::Transform* m = p->MoveImgObj.get();
        if (engine::Transform* effect = p->EffectObj.get(); effect && m) effect->SetPosition(m->position());
    });
    engine::Tween turn = engine::Tweens::Rotate(marker, {0, 0, 0}, kDuration, engine::RotateMode::Fast);
    turn.OnComplete([self] {
        ItemProgress* p = self.get();
        if (!p) return;
        engine::GameObject* spark = EffectPool::PopPool(kSparkPath, p->transform());
        if (spark) spark->SetName(kSparkName);
    });
    // Append places the move after the 4.5 s wait and Join starts the others alongside it, so all
    // three run from 4.5 s to 6.5 s.
    engine::Tweens::CreateSequence()
        .AppendInterval(kDelay)
        .Append(move)
        .Join(engine::Tweens::Fill(bar, 1, kDuration))
        .Join(turn)
        .SetTarget(this);
}

[[maybe_unused]] const bool kItemProgressType = engine::ComponentTypes::Define<ItemProgress>("ItemProgress", [](auto& t) {
    t.template Reference<engine::Transform>("MoveImgObj", &ItemProgress::MoveImgObj);
    t.template Reference<engine::Transform>("MoveTargetPosObj", &ItemProgress::MoveTargetPosObj);
    t.template Reference<engine::Image>("ProgressBgImg", &ItemProgress::ProgressBgImg);
    t.template Reference<engine::Transform>("EffectObj", &ItemProgress::EffectObj);
});

}  // namespace bingo

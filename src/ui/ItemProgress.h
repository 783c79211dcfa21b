// ItemProgress: the fill-and-move animation of a progress bar, once per activation of its object: after
// 4.5 s the marker moves to its destination, the bar fills and the marker turns upright, over 2 s; then
// the effect follows the marker and a spark from the effect pool appears under the bar. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace bingo {

class ItemProgress : public engine::Cloneable<ItemProgress> {
public:
    ItemProgress() { SetReceivesUpdates(false); }
    ItemProgress(const ItemProgress&) = default;

    engine::Ref<engine::Transform> MoveImgObj;
    engine::Ref<engine::Transform> MoveTargetPosObj;
    engine::Ref<engine::Image> ProgressBgImg;
    engine::Ref<engine::Transform> EffectObj;

    static constexpr const char* kSparkPath = "effect/2021/nengliangcao";
    static constexpr const char* kSparkName = "nengliangcao";
    static constexpr float kDelay = 4.5f;
    static constexpr float kDuration = 2.0f;

protected:
    void OnEnable() override;
};

}  // namespace bingo

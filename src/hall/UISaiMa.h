// The horse race: UISaiMa, its screen, built up block by block with four buttons and slid away on close;
// BuildSaima, the horse-race building's button in the hall, which fades in, reacts to a press and, when
// the scripts switch it on, wobbles every 4 to 7 s. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class RectTransform;
class Transform;
}  // namespace engine

namespace bingo {

class UISaiMa : public engine::Cloneable<UISaiMa> {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Transform> info;
    engine::Ref<engine::Transform> tf_top1, tf_top2, tf_top3;
    engine::Ref<engine::Transform> tf_center;
    engine::Ref<engine::Transform> tf_bottom;
    engine::Ref<engine::Button> btn1, btn2, btn3, btn4;
    engine::Ref<engine::Transform> tf_1, tf_2, tf_3, tf_4;
    engine::Ref<engine::RectTransform> bgImg;
    engine::Vector3 init_top1_pos{}, init_top2_pos{}, init_top3_pos{}, init_bottom_pos{};

    void UIShowIn();
    void OnClickCloseBtn();
    void UIShowOut();
    void OnClickEffect();
    void Out1();
    void Out2();
    void Out3();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void FinishIn(const engine::Ref<engine::Button>& button, bool sound);
};

class BuildSaima : public engine::Cloneable<BuildSaima> {
public:
    engine::Ref<UISaiMa> uisaima;
    engine::Ref<engine::Button> btn;
    float offset_time = 0;
    float diff_time = 0;
    engine::Vector3 init_scale_btn{1, 1, 1};

    void InAni();
    void onClickBtn();

protected:
    void Start() override;
    void Update() override;
};

}  // namespace bingo

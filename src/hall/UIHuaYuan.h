// The garden's last tutorial step (UIHuaYuan): the bubble, the circle on the build button, the gate that
// shows up, the circle on the gate, the built gate and the award popup. RoleAni walks a character along a
// fixed loop of positions with pauses of random length, playing the walk of each direction. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Button;
class Image;
class RectTransform;
class Transform;
}  // namespace engine

namespace bingo {

class UIHuaYuan : public engine::Cloneable<UIHuaYuan> {
public:
    static constexpr const char* kTalk = "Just one more step to finish the garden.";

    engine::Ref<engine::Button> btn;
    engine::Ref<engine::RectTransform> bgImg;
    engine::Ref<engine::Transform> tf_up;
    engine::Ref<engine::Button> btn_men;
    engine::Ref<engine::Image> img_kuang, img_sanjiao, img_buildmen;
    engine::Ref<engine::GameObject> particleObj;
    engine::Ref<engine::GameObject> uiAward;  // holds UIAward

    void ShowIn();
    void FinishGuid();
    void onClickBtn1();
    void onClickBtnMen();
    void ShowAward();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool WithGuide() const;
};

enum class AniDirection { LeftTop = 0, RightTop = 1, RightBottom = 2, LeftBottom = 3 };

struct AniStrcut {
    AniDirection dir = AniDirection::LeftTop;
    engine::Vector3 targetPos{};
    float time = 0;
};

class RoleAni : public engine::Cloneable<RoleAni> {
public:
    std::vector<AniStrcut> aniConfig;
    engine::Ref<engine::Animator> ani;
    std::string aniName;
    AniDirection cur_dire = AniDirection::LeftBottom;
    std::int32_t index = 0;

    void PlayeAni(const std::string& name, AniDirection dire);
    void CallBack(std::int32_t) {}

protected:
    void Start() override;

private:
    void Walk();
};

}  // namespace bingo

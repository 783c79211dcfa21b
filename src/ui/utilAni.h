// utilAni: the catalogue of short screen animations (press bounces, squash-and-stretch entrances, panel
// entrances and exits, the hall's entrance and exit, number rolls and curved reward flights). Every effect
// starts tweens on the given object and returns at once; some return a sequence to extend, some a routine
// for the caller to run on one of its own components. Animators: the animation-event hooks of animated
// objects. Main thread only.
//
// A null transform (or text) is ignored: the effect does nothing and returns an inactive handle or an
// empty routine. Routines hold weak handles and end when their object is destroyed.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>

namespace engine {
class Animator;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class utilAni {
public:
    // Time (engine::Time::time) of the last press bounce ButtonClickEffect accepted; shared by all buttons.
    static inline float btnClickTime = 0;
    static constexpr float kButtonClickInterval = 0.5f;

    // Squash-and-stretch entrances. "wait" is skipped unless waitTime is above 0.
    static void JellyEffectY(engine::Transform* tf, float waitTime, engine::Vector3 init_scale);
    static engine::Routine ImageInEffect_Y(engine::Transform* tf, float waitTime, engine::Vector3 init_scale);
    static engine::Routine ImageInEffect1(engine::Transform* tf, float waitTime, engine::Vector3 init_scale,
                                          float ratio1, float ratio2);
    static engine::Routine ImageInEffectWithOutAlpha(engine::Transform* tf, float waitTime,
                                                     engine::Vector3 init_scale);
    static void ImageInEffectWithOutAlpha_Seq(engine::Transform* tf, engine::Vector3 init_scale);
    static engine::Routine ImageInEffect2(engine::Transform* tf, float waitTime, engine::Vector3 init_scale);
    static void ImageInEffect2_Seq(engine::Transform* tf, float waitTime, engine::Vector3 init_scale);

    // Press bounce, ignored within 0.5 s of the last accepted one (of any button).
    static void ButtonClickEffect(engine::Transform* tf, engine::Vector3 init_scale);
    static void ButtonEffect1(engine::Transform* tf, engine::Vector3 init_scale);
    static void ImageSpecialEffect1(engine::Transform* tf, engine::Vector3 initScale, engine::Vector3 initPos,
                                    float waitTime);
    // Panel entrance: invisible for delay, then shown at once and bounced over 3 × 0.2 × timeScale s.
    static void UIInEffect(engine::Transform* tf, engine::Vector3 initScale, std::function<void()> callback,
                           float timeScale, float delay);
    static engine::Routine UIInEffect2(engine::Transform* tf, float waitTime, engine::Vector3 init_scale);
    // Panel exit: fade and shrink to 0.8 over 0.3 × timeScale s after delay; callBack when the shrink ends.
    static void UIOutEffect(engine::Transform* tf, engine::Vector3 initScale, std::function<void()> callBack,
                            float timeScale, float delay);
    static void MainInAni(engine::Transform* tf_leftTop, engine::Vector3 left_top_pos, engine::Transform* tf_rightTop,
                          engine::Vector3 right_top_pos, engine::Transform* tf_playButton, engine::Vector3 buttom_pos,
                          std::function<void()> callback, std::function<void()> callback2);
    static void MainOutAni(engine::Transform* tf_leftTop, engine::Transform* tf_rightTop,
                           engine::Transform* tf_playButton, std::function<void()> finish_callback);

    // Turns auto-kill off on the caller's sequence and appends a 1 s roll from first to second (head +
    // value rounded down); the text shows first + second at once.
    static void num_rollWithMainSeq(engine::Sequence& mScoreSequence, int first, int second, engine::Text* text,
                                    const std::string& head);
    // The text shows first + second; the returned sequence (auto-kill off) holds a paused 1 s roll from
    // first to second (head + value + end) that plays only when the caller plays it.
    static engine::Sequence num_roll(int first, int second, engine::Text* text, const std::string& head,
                                     const std::string& end);

    // A three-point curved local path from sendPos to endP over time; returns time, 0 for a null tf.
    static float Bezier(engine::Transform* tf, engine::Vector3 sendPos, engine::Vector3 endP, float fHeight,
                        float time);
    // Reward flight along a curve bent to one side (dirState 1: +v, 2: -v, 0: at random), growing to a
    // peak and shrinking to an end scale, turning by -Rotate. seq may be inactive: a new one is made.
    static engine::Sequence CommonFlyAni(engine::Transform* flyTrans, engine::Vector3 startPos, engine::Vector3 endPos,
                                         float time, engine::Sequence seq, float HeightScaleForFlyWay,
                                         float maxScaleForDefault, float endPosScale, int dirState, float Rotate,
                                         bool isScaleChangeForDefaultScale);
    static engine::Sequence EnergyFly(engine::Transform* flyTrans, engine::Vector3 startPos, engine::Vector3 endPos,
                                      float time, engine::Sequence seq, float HeightScaleForFlyWay,
                                      float maxScaleForDefault, float endPosScale);
    // A unit vector perpendicular to _dir in the x-y plane.
    static engine::Vector3 GetVerticalDir(engine::Vector3 _dir);

    static void ResetStatics();

private:
    static inline bool pressAccepted_ = false;
};
ENGINE_RESET_HOOK(utilAni);

// Animation-event hooks of an animated object; the events run the named operations "DestroyAnimator" and
// "Switchover".
class Animators : public engine::Cloneable<Animators> {
public:
    engine::Ref<engine::Animator> animator;

    // Disables the animator and destroys this object.
    void DestroyAnimator();
    // Sets the animator's "Blend" to 0.
    void Switchover();

protected:
    void Awake() override;
};

}  // namespace bingo

// The tween effect catalogue and the animation-event hooks.
#include "ui/utilAni.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace bingo {

// Plays short screen animations by starting tweens on a caller's Transform, in two styles:
// sequences queued in one go, and coroutines that start a tween, wait, and look the object up
// again through a Ref. The public functions check for null before using the helpers of the unnamed
// namespace, and the squash entrances share one step table. The only state kept between calls is
// the time and flag of the last accepted press, both used by ButtonClickEffect. Animators stands
// apart: its Awake registers two operations by name, while this constant's initializer registers
// the type itself.
[[maybe_unused]] const bool kAnimatorsType = engine::ComponentTypes::Define<Animators>("Animators", [](auto&) {});

namespace {

using engine::Ease;
using engine::Ref;
using engine::Transform;
using engine::Tweens;
using engine::Vector3;

// The squash-and-stretch steps shared by the entrances: x and y factors and the fast and slow timings.
struct SquashStep {
    // x and y multiply the object's initial scale; fast and slow are alternative lengths of the
    // same step in seconds.
    float x, y, fast, slow;
};
// Rows alternate between wide-and-flat and narrow-and-tall with shrinking swings, and the last row
// returns to 1. The fast column adds up to 1.05 s and the slow one to 1.7 s. The routines loop to
// 7 and treat index 6 as the final step, so a change in row count must be made there too.
constexpr SquashStep kSteps[7] = {
    {1.1f, 0.8f, 0.05f, 0.2f},  {0.8f, 1.1f, 0.1f, 0.2f},   {1.07f, 0.85f, 0.1f, 0.2f}, {0.85f, 1.07f, 0.15f, 0.3f},
    {1.05f, 0.9f, 0.2f, 0.25f}, {0.95f, 1.035f, 0.2f, 0.25f}, {1.0f, 1.0f, 0.25f, 0.3f},
};

Vector3 Factors(Vector3 s, float fx, float fy) { return {s.x * fx, s.y * fy, s.z}; }

engine::Image* ImageOf(Transform* t) { return t ? t->GetComponent<engine::Image>() : nullptr; }
engine::CanvasGroup* GroupOf(Transform* t) { return t ? t->GetComponent<engine::CanvasGroup>() : nullptr; }

// A fade of the canvas group, else of the image; an inactive handle when the object has neither.
engine::Tween FadeGroupOrImage(Transform* t, float alpha, float duration) {
    // The group wins when the object has both. UIInEffect hides in the same order, so what it hid
    // is what this shows again.
    if (auto* group = GroupOf(t)) return Tweens::Fade(group, alpha, duration);
    if (auto* image = ImageOf(t)) return Tweens::Fade(image, alpha, duration);
    return {};
}

// Filters out the empty handle of FadeGroupOrImage, so an object with nothing to fade adds no step
// to the sequence.
void AppendIfActive(engine::Sequence& seq, const engine::Tween& tween) {
    if (tween) seq.Append(tween);
}

// One step per table row, scale tween then a wait of its length; the last step is started and not waited.
engine::Routine SquashRoutine(Ref<Transform> tf, float waitTime, Vector3 init, float ratio1, float ratio2, bool slow,
                              int fade) {
    // The object may be destroyed during any wait, so the handle is resolved again after each one;
    // a raw pointer kept across co_await could dangle.
    if (waitTime > 0) co_await engine::Seconds(waitTime);
    Transform* t = tf.get();
    if (!t) co_return;
    if (fade != 0) {
        if (auto* image = ImageOf(t)) {
            // fade 0 leaves the image alone, 1 starts it from transparent, and 2 starts from
            // whatever alpha it has now. The half-second fade runs alongside the first squash
            // steps because it is not awaited.
            if (fade == 1) {
                engine::Color c = image->color();
                c.a = 0;
                image->SetColor(c);
            }
            Tweens::Fade(image, 1.0f, 0.5f);
        }
    }
    for (int i = 0; i < 7; ++i) {
        t = tf.get();
        if (!t) co_return;
        const SquashStep& s = kSteps[i];
        // ratio1 scales only the factors above 1 and ratio2 only those below, while a factor of
        // exactly 1 is kept. With ratios 1.2 and 0.5 the first row's 1.1 and 0.8 become 1.32 and
        // 0.4. Ratios of 1 play the table as it stands.
        const float fx = s.x > 1 ? s.x * ratio1 : (s.x < 1 ? s.x * ratio2 : s.x);
        const float fy = s.y > 1 ? s.y * ratio1 : (s.y < 1 ? s.y * ratio2 : s.y);
        const float d = slow ? s.slow : s.fast;
        // The last step targets init itself, so the object ends on its exact scale whatever the
        // ratios are.
        Tweens::Scale(t, i == 6 ? init : Factors(init, fx, fy), d);
        if (i < 6) co_await engine::Seconds(d);
    }
}

// Squashes the height only: x and z are written as init's values at each step, unlike
// JellyEffectY, which tweens y alone.
engine::Routine JellyYRoutine(Ref<Transform> tf, float waitTime, Vector3 init) {
    if (waitTime > 0) co_await engine::Seconds(waitTime);
    for (int i = 0; i < 7; ++i) {
        Transform* t = tf.get();
        if (!t) co_return;
        Tweens::Scale(t, Vector3(init.x, kSteps[i].y * init.y, init.z), kSteps[i].fast);
        if (i < 6) co_await engine::Seconds(kSteps[i].fast);
    }
}

// The squash steps appended to a sequence.
void AppendSquash(engine::Sequence& seq, Transform* t, Vector3 init, bool slow) {
    // Takes no ratios, and the last row's factors of 1 bring the scale back to init.
    for (const SquashStep& s : kSteps) seq.Append(Tweens::Scale(t, Factors(init, s.x, s.y), slow ? s.slow : s.fast));
}

// Alpha and scale are set before the wait, so the object is already visible at its normal size
// during it. The second wait is 0.05 s longer than its tween, which holds the tall pose briefly;
// the whole bounce takes 0.35 s after waitTime.
engine::Routine UIIn2Routine(Ref<Transform> tf, float waitTime, Vector3 init) {
    if (Transform* t = tf.get()) {
        if (auto* group = GroupOf(t)) group->SetAlpha(1.0f);
        t->SetLocalScale(init);
    }
    if (waitTime > 0) co_await engine::Seconds(waitTime);
    if (!tf) co_return;
    Tweens::Scale(tf.get(), Factors(init, 1.05f, 0.95f), 0.1f);
    co_await engine::Seconds(0.1f);
    if (!tf) co_return;
    Tweens::Scale(tf.get(), Factors(init, 0.95f, 1.05f), 0.1f);
    co_await engine::Seconds(0.15f);
    if (!tf) co_return;
    Tweens::Scale(tf.get(), init, 0.1f);
}

// Gives callers a routine that ends at once, so a null transform needs no special case where the
// result is run.
engine::Routine Nothing() { co_return; }

// Rounds towards minus infinity, so 3.9 shows 3 and -0.5 shows -1.
std::string RollText(const std::string& head, float v, const std::string& end) {
    const std::string number = std::to_string(static_cast<long long>(std::floor(v)));
    return head.empty() ? number + end : head + number + end;
}

// The callback owns copies of head and end and holds the text through a Ref, because it runs long
// after this call returns and the text may be gone by then.
engine::Tween RollTween(int first, int second, engine::Text* text, const std::string& head, const std::string& end) {
    Ref<engine::Text> view = text;
    auto tween = Tweens::Value(static_cast<float>(first), static_cast<float>(second), 1.0f,
                               [view, head, end](float v) {
                                   if (engine::Text* t = view.get()) t->SetText(RollText(head, v, end));
                               });
    if (text) tween.SetTarget(text);
    return tween;
}

float DistanceXY(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Picks 0 or 1.
int CoinFlip() { return engine::Random::Range(0, 2); }

}  // namespace

// Clearing the flag lets the next press through. A stamp kept while the clock restarted would make
// the elapsed time negative, and presses would be ignored until the clock caught up.
void utilAni::ResetStatics() {
    btnClickTime = 0;
    pressAccepted_ = false;
}

// The delay is an interval inside the sequence, so there is nothing for the caller to run, unlike
// ImageInEffect_Y.
void utilAni::JellyEffectY(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return;
    engine::Sequence seq = Tweens::CreateSequence();
    if (waitTime > 0) seq.AppendInterval(waitTime);
    for (const SquashStep& s : kSteps) seq.Append(Tweens::ScaleY(tf, s.y * init_scale.y, s.fast));
    seq.SetTarget(tf);
}

// This is a plain function, not a coroutine: null is handled right away, and the pointer becomes a
// Ref as it is passed on.
engine::Routine utilAni::ImageInEffect_Y(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return Nothing();
    return JellyYRoutine(tf, waitTime, init_scale);
}

engine::Routine utilAni::ImageInEffect1(Transform* tf, float waitTime, Vector3 init_scale, float ratio1, float ratio2) {
    if (!tf) return Nothing();
    return SquashRoutine(tf, waitTime, init_scale, ratio1, ratio2, false, 1);
}

// Mode 2 still fades the image up to full alpha, but from its current value instead of from zero.
engine::Routine utilAni::ImageInEffectWithOutAlpha(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return Nothing();
    return SquashRoutine(tf, waitTime, init_scale, 1, 1, false, 2);
}

void utilAni::ImageInEffectWithOutAlpha_Seq(Transform* tf, Vector3 init_scale) {
    if (!tf) return;
    engine::Sequence seq = Tweens::CreateSequence();
    // A fade of zero length makes the image opaque as the first step, without delaying the squash.
    if (auto* image = ImageOf(tf)) seq.Append(Tweens::Fade(image, 1.0f, 0.0f));
    AppendSquash(seq, tf, init_scale, false);
    seq.SetTarget(tf);
}

engine::Routine utilAni::ImageInEffect2(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return Nothing();
    return SquashRoutine(tf, waitTime, init_scale, 1, 1, true, 0);
}

void utilAni::ImageInEffect2_Seq(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return;
    engine::Sequence seq = Tweens::CreateSequence();
    if (waitTime > 0) seq.AppendInterval(waitTime);
    AppendSquash(seq, tf, init_scale, true);
    seq.SetTarget(tf);
}

// The stamp moves only on accepted presses, so rapid tapping cannot extend the block. After a
// press accepted at 10.0 s, one at 10.3 is ignored and one at 10.5 plays, since 0.5 is not below
// the interval. A null tf returns before the stamp is touched.
void utilAni::ButtonClickEffect(Transform* tf, Vector3 init_scale) {
    if (!tf) return;
    const float now = static_cast<float>(engine::Time::time());
    // The first press of the run is never ignored, however soon after the start it comes.
    if (pressAccepted_ && now - btnClickTime < kButtonClickInterval) return;
    engine::Sequence seq = Tweens::CreateSequence();
    seq.Append(Tweens::Scale(tf, Factors(init_scale, 0.7f, 0.7f), 0.1f));
    seq.Append(Tweens::Scale(tf, Factors(init_scale, 1.2f, 1.2f), 0.1f));
    seq.Append(Tweens::Scale(tf, init_scale, 0.1f));
    seq.SetTarget(tf);
    btnClickTime = now;
    pressAccepted_ = true;
}

// Neither reads nor sets the shared press time, so it plays on each call and never blocks
// ButtonClickEffect.
void utilAni::ButtonEffect1(Transform* tf, Vector3 init_scale) {
    if (!tf) return;
    engine::Sequence seq = Tweens::CreateSequence();
    seq.Append(Tweens::Scale(tf, Factors(init_scale, 1.2f, 1.2f), 0.2f));
    seq.Append(Tweens::Scale(tf, init_scale, 0.2f));
    seq.SetTarget(tf);
}

// Rises 20 units, widens by 1.3, holds, drops back and narrows, one after another at 0.05 s each:
// 0.25 s after the wait. The scale is reset at the start but the position is not, so the rise
// begins wherever the object is.
void utilAni::ImageSpecialEffect1(Transform* tf, Vector3 initScale, Vector3 initPos, float waitTime) {
    if (!tf) return;
    tf->SetLocalScale(initScale);
    engine::Sequence seq = Tweens::CreateSequence();
    if (waitTime > 0) seq.AppendInterval(waitTime);
    seq.Append(Tweens::LocalMove(tf, initPos + Vector3(0, 20, 0), 0.05f).SetEase(Ease::OutCubic));
    seq.Append(Tweens::Scale(tf, Vector3(initScale.x * 1.3f, initScale.y, initScale.z), 0.05f).SetEase(Ease::OutCubic));
    seq.AppendInterval(0.05f);
    seq.Append(Tweens::LocalMove(tf, initPos, 0.05f).SetEase(Ease::InCubic));
    seq.Append(Tweens::Scale(tf, initScale, 0.05f).SetEase(Ease::InCubic));
    seq.SetTarget(tf);
}

void utilAni::UIInEffect(Transform* tf, Vector3 initScale, std::function<void()> callback, float timeScale,
                         float delay) {
    if (!tf) return;
    // Hiding through the image also replaces its tint with white, and the later fade restores only
    // alpha.
    if (auto* group = GroupOf(tf)) group->SetAlpha(0);
    else if (auto* image = ImageOf(tf)) image->SetColor(engine::Color(1, 1, 1, 0));
    tf->SetLocalScale(initScale);
    const float d = timeScale * 0.2f;
    engine::Sequence seq = Tweens::CreateSequence();
    if (delay > 0) seq.AppendInterval(delay);
    // The zero-length fade comes after the delay interval, which is what keeps the panel hidden
    // until then. An object with neither group nor image stays visible throughout.
    AppendIfActive(seq, FadeGroupOrImage(tf, 1.0f, 0.0f));
    seq.Append(Tweens::Scale(tf, Vector3(initScale.x * 1.03f, initScale.y * 1.01f, initScale.z), d).SetEase(Ease::InCubic));
    seq.Append(Tweens::Scale(tf, Vector3(initScale.x * 0.97f, initScale.y * 0.99f, initScale.z), d).SetEase(Ease::OutCubic));
    seq.Append(Tweens::Scale(tf, initScale, d).SetEase(Ease::Linear));
    seq.SetTarget(tf);
    // A null tf returns earlier, so the callback is then never called.
    if (callback) seq.OnComplete(std::move(callback));
}

engine::Routine utilAni::UIInEffect2(Transform* tf, float waitTime, Vector3 init_scale) {
    if (!tf) return Nothing();
    return UIIn2Routine(tf, waitTime, init_scale);
}

// Fade and shrink are separate sequences so that they overlap; appended to one, they would run in
// turn. With timeScale 1 and delay 0.5 both end at 0.8 s. The object is neither hidden nor
// destroyed here, which is left to callBack.
void utilAni::UIOutEffect(Transform* tf, Vector3 initScale, std::function<void()> callBack, float timeScale,
                          float delay) {
    if (!tf) return;
    const float d = timeScale * 0.3f;
    engine::Sequence fade = Tweens::CreateSequence();
    if (delay > 0) fade.AppendInterval(delay);
    AppendIfActive(fade, FadeGroupOrImage(tf, 0.0f, d));
    fade.SetTarget(tf);
    engine::Sequence scale = Tweens::CreateSequence();
    if (delay > 0) scale.AppendInterval(delay);
    scale.Append(Tweens::Scale(tf, initScale * 0.8f, d));
    scale.SetTarget(tf);
    // Attached to the shrink because that sequence always has a tween, while the fade may have
    // none.
    if (callBack) scale.OnComplete(std::move(callBack));
}

// Three independent moves of 0.8 s to absolute local positions. callback belongs to the left-top
// object and callback2 to the play button, so a null transform means its callback is never called.
void utilAni::MainInAni(Transform* tf_leftTop, Vector3 left_top_pos, Transform* tf_rightTop, Vector3 right_top_pos,
                        Transform* tf_playButton, Vector3 buttom_pos, std::function<void()> callback,
                        std::function<void()> callback2) {
    if (tf_leftTop) {
        auto t = Tweens::LocalMove(tf_leftTop, left_top_pos, 0.8f).SetEase(Ease::InOutBack);
        if (callback) t.OnComplete(std::move(callback));
    }
    if (tf_rightTop) Tweens::LocalMove(tf_rightTop, right_top_pos, 0.8f).SetEase(Ease::InOutBack);
    if (tf_playButton) {
        auto t = Tweens::LocalMove(tf_playButton, buttom_pos, 0.8f);
        if (callback2) t.OnComplete(std::move(callback2));
    }
}

// Targets are offsets from the current positions, so a second call without MainInAni in between
// pushes the objects further out. finish_callback runs only if there is a play button.
void utilAni::MainOutAni(Transform* tf_leftTop, Transform* tf_rightTop, Transform* tf_playButton,
                         std::function<void()> finish_callback) {
    if (tf_leftTop)
        Tweens::LocalMoveY(tf_leftTop, tf_leftTop->localPosition().y + 180, 0.5f).SetEase(Ease::InOutBack);
    if (tf_rightTop)
        Tweens::LocalMoveY(tf_rightTop, tf_rightTop->localPosition().y + 180, 0.5f).SetEase(Ease::InOutBack);
    if (tf_playButton) {
        auto t = Tweens::LocalMoveY(tf_playButton, tf_playButton->localPosition().y - 220, 0.5f);
        if (finish_callback) t.OnComplete(std::move(finish_callback));
    }
}

// The roll is appended to the caller's own sequence, so it starts after whatever is already queued
// there.
void utilAni::num_rollWithMainSeq(engine::Sequence& mScoreSequence, int first, int second, engine::Text* text,
                                  const std::string& head) {
    if (!text) return;
    mScoreSequence.SetAutoKill(false);
    mScoreSequence.Append(RollTween(first, second, text, head, {}));
    // Widened before adding, so two values of 2,000,000,000 give 4,000,000,000 instead of
    // overflowing int.
    text->SetText(std::to_string(static_cast<long long>(first) + second));
}

// A null text still returns a live, paused sequence, only without a roll in it.
engine::Sequence utilAni::num_roll(int first, int second, engine::Text* text, const std::string& head,
                                   const std::string& end) {
    engine::Sequence seq = Tweens::CreateSequence();
    seq.SetAutoKill(false);
    if (text) {
        seq.Append(RollTween(first, second, text, head, end));
        text->SetText(std::to_string(static_cast<long long>(first) + second));
    }
    seq.Pause();
    return seq;
}

float utilAni::Bezier(Transform* tf, Vector3 sendPos, Vector3 endP, float fHeight, float time) {
    if (!tf) return 0;
    tf->SetPosition(sendPos);
    // The smaller coordinate plus half the distance is the midpoint, whichever way the path runs.
    const Vector3 m(std::min(sendPos.x, endP.x) + std::abs(sendPos.x - endP.x) * 0.5f,
                    std::min(sendPos.y, endP.y) + std::abs(sendPos.y - endP.y) * 0.5f, 0);
    const float c = DistanceXY(sendPos, m);
    // Coinciding points give no curve: the control point then lies on the straight way.
    const float k = c > 0 ? fHeight / c : 0.0f;
    // The control point lies on a side of the box spanned by the two ends. From (0,0) to (6,8) the
    // midpoint is (3,4) and c is 5; with fHeight 2.5, k is 0.5, giving (4.5,8) or (6,6) at random.
    const Vector3 control = CoinFlip() == 1 ? Vector3(m.x + k * (endP.x - m.x), endP.y, sendPos.z)
                                            : Vector3(endP.x, m.y + k * (endP.y - m.y), sendPos.z);
    Tweens::LocalPath(tf, {sendPos, control, endP}, time, engine::PathType::CatmullRom, 10).SetEase(Ease::Linear);
    return time;
}

// The slope form divides by x, so both axis cases are taken out first; a zero vector falls into
// the first and yields (0,-1,0). For (3,4) it gives (-4/3,1), normalised to (-0.8,0.6). On sloped
// directions the result always points up, whichever way _dir runs.
engine::Vector3 utilAni::GetVerticalDir(Vector3 _dir) {
    if (_dir.y == 0) return {0, -1, 0};
    if (_dir.x == 0) return {-1, 0, 0};
    const Vector3 v(-_dir.y / _dir.x, 1, 0);
    return v / v.magnitude();
}

engine::Sequence utilAni::CommonFlyAni(Transform* flyTrans, Vector3 startPos, Vector3 endPos, float time,
                                       engine::Sequence seq, float HeightScaleForFlyWay, float maxScaleForDefault,
                                       float endPosScale, int dirState, float Rotate,
                                       bool isScaleChangeForDefaultScale) {
    // Hands the sequence back untouched, so it is still inactive if the caller passed an inactive
    // one.
    if (!flyTrans) return seq;
    flyTrans->SetPosition(startPos);
    const Vector3 d = endPos - startPos;
    const Vector3 v = GetVerticalDir(d);
    const Vector3 p = startPos + d / 3.0f;
    // The bend sits a third of the way along and grows with distance. From (0,0) to (30,40) that
    // point is about (10,13.3), 16.7 from the start; a height scale of 0.3 gives h = 5, and side 1
    // puts the middle near (6,16.3).
    const float h = DistanceXY(startPos, p) * HeightScaleForFlyWay;
    if (dirState == 0) dirState = CoinFlip();
    // Any value other than 1 takes the minus side, including the 0 a coin flip can leave.
    const Vector3 middle = dirState == 1 ? p + v * h : p - v * h;
    if (!seq) seq = Tweens::CreateSequence();
    // The path is appended before the joins, so the scaling and turning run alongside the flight.
    seq.Append(Tweens::Path(flyTrans, {startPos, middle, endPos}, time, engine::PathType::CatmullRom, 10)
                   .SetEase(Ease::InCubic));
    const Vector3 s = flyTrans->localScale();
    // An object whose x and y scale are both 0 would stay invisible if multiplied, so it uses the
    // factors as absolute scales.
    const bool relative = isScaleChangeForDefaultScale && !(s.x == 0 && s.y == 0);
    const Vector3 peak = relative ? s * maxScaleForDefault : Vector3(maxScaleForDefault, maxScaleForDefault, maxScaleForDefault);
    const Vector3 last = relative ? s * endPosScale : Vector3(endPosScale, endPosScale, endPosScale);
    Ref<Transform> target = flyTrans;
    // Growing takes 0.3 of the time and shrinking 0.7, so both end with the flight. The shrink is
    // started from the callback as a tween of its own, outside seq, and the Ref covers an object
    // destroyed meanwhile.
    seq.Join(Tweens::Scale(flyTrans, peak, time * 0.3f).SetEase(Ease::OutSine).OnComplete([target, last, time] {
        if (Transform* t = target.get()) Tweens::Scale(t, last, time * 0.7f).SetEase(Ease::InSine);
    }));
    seq.Join(Tweens::LocalRotate(flyTrans, Vector3(0, 0, -Rotate), time, engine::RotateMode::LocalAxisAdd));
    return seq;
}

// Shares CommonFlyAni's path geometry, but the side is always random, the speed even, and the
// scales always relative to the current one, so a scale of 0 stays 0.
engine::Sequence utilAni::EnergyFly(Transform* flyTrans, Vector3 startPos, Vector3 endPos, float time,
                                    engine::Sequence seq, float HeightScaleForFlyWay, float maxScaleForDefault,
                                    float endPosScale) {
    if (!flyTrans) return seq;
    flyTrans->SetPosition(startPos);
    const Vector3 d = endPos - startPos;
    const Vector3 v = GetVerticalDir(d);
    const Vector3 p = startPos + d / 3.0f;
    const float h = DistanceXY(startPos, p) * HeightScaleForFlyWay;
    const Vector3 middle = CoinFlip() == 1 ? p + v * h : p - v * h;
    if (!seq) seq = Tweens::CreateSequence();
    seq.Append(Tweens::Path(flyTrans, {startPos, middle, endPos}, time, engine::PathType::CatmullRom, 10)
                   .SetEase(Ease::Linear));
    const Vector3 s = flyTrans->localScale();
    const Vector3 last = s * endPosScale;
    Ref<Transform> target = flyTrans;
    seq.Join(Tweens::Scale(flyTrans, s * maxScaleForDefault, time * 0.4f).SetEase(Ease::OutSine).OnComplete([target, last, time] {
        if (Transform* t = target.get()) Tweens::Scale(t, last, time * 0.7f).SetEase(Ease::InSine);
    }));
    seq.Join(Tweens::LocalRotate(flyTrans, Vector3(0, 0, -360), time, engine::RotateMode::FastBeyond360));
    return seq;
}

// Events find these operations by name, so the strings must match the names used in the
// animations. The animator may be absent, and both handlers check for that.
void Animators::Awake() {
    animator = GetComponent<engine::Animator>();
    RegisterOperation("DestroyAnimator", [this] { DestroyAnimator(); });
    RegisterOperation("Switchover", [this] { Switchover(); });
}

// The object is destroyed even when it has no animator.
void Animators::DestroyAnimator() {
    if (auto* a = animator.get()) a->SetEnabled(false);
    engine::Destroy(gameObject());
}

void Animators::Switchover() {
    if (auto* a = animator.get()) a->SetFloat("Blend", 0);
}

}  // namespace bingo

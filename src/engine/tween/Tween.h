// Tween and sequence handles. A tween animates one value over time with an ease; a sequence runs tweens,
// intervals and callbacks on one timeline. Both belong to the tween manager (Tweens.h): the handles only
// steer them, and a handle that outlives its tween is harmless (every call on it does nothing).
//
// Rules: tweens start playing at once and advance in the frame's tween phase (scaled time unless
// SetUpdate(true)); start values are read when a tween first leaves its delay (inside a sequence: when the
// sequence reaches it); a completed tween is killed unless SetAutoKill(false). Kill() fires OnKill;
// Kill(true) first jumps to the end and fires OnComplete. A tween whose target is destroyed dies silently,
// and so does a sequence holding it. An exception escaping a callback is logged and play goes on.
// Main thread only.
#pragma once

#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Object;

// Incremental: each loop goes on from where the last one ended (a value tween adds its change again);
// sequences loop it as Restart.
enum class LoopType { Restart, Yoyo, Incremental };

namespace detail {
class TweenCore;
}

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // Live: created and not killed yet.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;
    bool IsComplete() const;
    // One loop without delay, or every loop with the delay (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;  // without the delay
    int CompletedLoops() const;
    int Loops() const;

    Tween& SetEase(Ease ease);
    // amplitude: back overshoot or elastic amplitude; period: elastic period. 0 keeps the curve's default.
    Tween& SetEase(Ease ease, float amplitude, float period = 0.0f);
    Tween& SetDelay(float seconds);
    // loops: -1 endless (not inside a sequence), 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTimeScale(float scale);  // this tween's own speed; negative counts as 0
    // The object this tween animates: Tweens::Kill(target) finds it, and its destruction kills the tween
    // silently. Shortcuts set it.
    Tween& SetTarget(const Object* target);
    Tween& SetId(std::string id);
    // Tweeners only (ignored for sequences): the end value is added to the start value.
    Tween& SetRelative(bool relative = true);
    // Tweeners only: play from the given value to the present one; the target jumps there at once.
    Tween& From();

    Tween& OnStart(std::function<void()> fn);
    Tween& OnPlay(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // A tween inside a sequence can't be steered on its own: these log a warning and do nothing there.
    void Kill(bool complete = false);
    void Complete();  // jumps to the end, fires OnComplete; killed after unless auto-kill is off
    void Pause();
    void Play();
    void TogglePause();
    void Restart();  // back to the start (delay included) and play
    void Rewind();   // back to the start and pause
    void Goto(float seconds, bool andPlay = false);  // seconds from the start, delay included

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    std::shared_ptr<detail::TweenCore> core_;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

    // Adding to a sequence that has started playing, adding a sequence to itself, a killed tween or a tween
    // already in a sequence is refused with an error log (a refused tween plays on its own). The added tween
    // leaves the manager's list and plays on the sequence's timeline.
    Sequence& Append(const Tween& tween);
    Sequence& Prepend(const Tween& tween);
    Sequence& Join(const Tween& tween);  // at the start of the last added item
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

    // The common settings, returning the sequence for chaining. A sequence's own ease is linear unless set.
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return *this; }
    Sequence& SetAutoKill(bool autoKill) { Tween::SetAutoKill(autoKill); return *this; }
    Sequence& SetTarget(const Object* target) { Tween::SetTarget(target); return *this; }
    Sequence& SetId(std::string id) { Tween::SetId(std::move(id)); return *this; }
    Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }
};

}  // namespace engine

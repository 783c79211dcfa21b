// Engine-internal: the state and timeline of one tween or sequence, behind the Tween handles.
#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

class SequenceCore;

class TweenCore {
public:
    explicit TweenCore(bool sequence) : isSequence(sequence) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // Settings.
    const bool isSequence;
    float delay = 0;
    float duration = 0;  // one loop
    int loops = 1;       // -1 endless
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    EaseShape shape;
    bool unscaled = false;
    bool autoKill = true;
    float timeScale = 1;
    bool relative = false;
    std::string id;

    // Target: identity for kill-by-target, liveness for silent death, name for logs.
    const void* targetKey = nullptr;
    const Object* targetObject = nullptr;
    std::shared_ptr<Life> targetLife;

    std::function<void()> onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool killed = false;
    bool playing = true;
    bool started = false;  // left its delay once: start values read, OnStart fired
    bool completed = false;
    bool playFired = false;
    SequenceCore* parent = nullptr;  // set while inside a sequence
    double position = 0;             // seconds from the start, delay included, 0..FullDuration()
    int completedLoops = 0;

    double FullDuration() const;  // infinity for endless loops
    bool infinite() const { return loops < 0; }
    // Moves to position `to` (clamped), applying values and, when fire is set, the callbacks on the way.
    // Returns false when the tween was killed by one of its callbacks.
    bool Goto(double to, bool fire);
    // Back to the very start without callbacks (values of the first frame), for restart loops and Restart().
    void ResetToStart();
    // True when this tween's target, or inside a sequence any nested target, has been destroyed.
    virtual bool TargetDead() const;
    // Fires a callback unless killed, logging an escaping exception; returns false when it killed this tween.
    bool Fire(const std::function<void()>& fn, const char* what);
    // Calls fn even on a killed tween (OnKill), logging an escaping exception.
    void Invoke(const std::function<void()>& fn, const char* what);
    std::string Describe() const;

protected:
    // Reads the start values (tweeners) when first leaving the delay.
    virtual void Startup() {}
    // Applies the value at `t` seconds into the loop `cycle` (0-based), moving from the previous applied
    // time of this tween. For sequences this runs the items, firing their callbacks when fire is set.
    virtual bool ApplyCycle(int cycle, double t, bool fire) = 0;
    // Restart loops of sequences rewind their items before the next loop begins.
    virtual void BeginCycle(int /*cycle*/) {}

    friend class SequenceCore;
};

// A value tween: start and end read through getter and setter, eased.
class TweenerCore : public TweenCore {
public:
    TweenerCore() : TweenCore(false) {}
    bool from = false;
    // Jumps to the "from" value at once (From()).
    virtual void ApplyFromNow() = 0;
    // The eased fraction 0..1 (or beyond, for overshooting eases) at t seconds into loop `cycle`.
    float EasedFraction(int cycle, double t) const;
};

class SequenceCore : public TweenCore {
public:
    SequenceCore() : TweenCore(true) { ease = Ease::Linear; }
    // Nested tweens may outlive their sequence through their handles: they stop pointing at it.
    ~SequenceCore() override;

    struct Item {
        double start = 0;
        double end = 0;
        std::shared_ptr<TweenCore> tween;  // null for callbacks and intervals
        std::function<void()> callback;
        bool isCallback = false;
    };
    std::vector<Item> items;
    double lastStart = 0;  // where Join adds

    bool TargetDead() const override;
    bool Add(double at, std::shared_ptr<TweenCore> tween, bool prepend);
    void AddCallback(double at, std::function<void()> fn);
    void AddInterval(double seconds, bool prepend);

protected:
    bool ApplyCycle(int cycle, double t, bool fire) override;
    void BeginCycle(int cycle) override;

private:
    bool MoveTo(double to, bool fire);
    void Prepare();
    std::vector<double> boundaries_;
    double current_ = 0;  // sequence time last applied, within one loop
    bool fresh_ = true;   // at the start of a loop: callbacks at 0 still to fire
    bool prepared_ = false;
};

// Owner of every live top-level tween; Tweens.cpp.
void RegisterTween(const std::shared_ptr<TweenCore>& core);
void OnCoreKilled(TweenCore& core);
Ease DefaultEase();

}  // namespace engine::detail

// Timelines of tweens and sequences: delay, loops (restart and yoyo), start-up, callbacks in time order.
#include "engine/tween/TweenCore.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace engine::detail {

namespace {
// Stepped clocks add float frame times; a hair below a boundary counts as reaching it.
constexpr double kEpsilon = 1e-6;
}  // namespace

// The delay counts once, not per loop, and a loop count of 0 plays as one: delay 0.5, duration 2
// and 3 loops give 6.5 seconds.
double TweenCore::FullDuration() const {
    if (infinite()) return std::numeric_limits<double>::infinity();
    return static_cast<double>(delay) + static_cast<double>(duration) * std::max(loops, 1);
}

std::string TweenCore::Describe() const {
    std::string text = isSequence ? "sequence" : "tween";
    if (!id.empty()) text += " '" + id + "'";
    // targetObject is a bare pointer, so it is dereferenced only while targetLife says the object
    // still exists; otherwise the text leaves the target out.
    if (targetObject && targetLife && targetLife->alive) {
        text += " on '" + targetObject->name() + "'";
        if (const auto* c = dynamic_cast<const Component*>(targetObject)) text += " (" + c->TypeName() + ")";
    }
    return text;
}

bool TweenCore::Fire(const std::function<void()>& fn, const char* what) {
    if (!fn || killed) return !killed;
    Invoke(fn, what);
    return !killed;
}

void TweenCore::Invoke(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    // A copy, so that a callback may replace or clear the callbacks of its own tween.
    const std::function<void()> call = fn;
    // An exception stops here, so a throwing callback cannot unwind Goto halfway through a move.
    try {
        call();
    } catch (const std::exception& e) {
        Log::Exception(std::string("Exception in ") + what + " of " + Describe() + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string("Exception in ") + what + " of " + Describe());
    }
}

float TweenerCore::EasedFraction(int cycle, double t) const {
    double f = duration > 0 ? t / duration : 1.0;
    // Yoyo mirrors the fraction before easing: 0.5 s into an odd loop of 2 s turns 0.25 into 0.75.
    // Incremental adds the loop number after easing, so an eased 0.5 in loop 2 yields 2.5.
    if (loopType == LoopType::Yoyo && cycle % 2 == 1) f = 1.0 - f;
    const float eased = Evaluate(ease == Ease::Unset ? DefaultEase() : ease, static_cast<float>(f), shape);
    return loopType == LoopType::Incremental ? static_cast<float>(cycle) + eased : eased;
}

bool TweenCore::TargetDead() const { return targetLife && !targetLife->alive; }

void TweenCore::ResetToStart() {
    position = 0;
    completedLoops = 0;
    completed = false;
    // Before Startup there are no start values to apply. started itself stays set, so a restarted
    // tween neither rereads them nor fires OnStart again.
    if (started) ApplyCycle(0, 0, false);
    BeginCycle(0);
}

bool TweenCore::Goto(double to, bool fire) {
    if (killed) return false;
    if (infinite() && duration <= 0) loops = 1;  // an endless loop of nothing would never end a frame
    const double full = FullDuration();
    // Written as a negation so that NaN also becomes 0. A time within kEpsilon of the end then
    // snaps to exactly full, which the later tests against full rely on.
    if (!(to > 0)) to = 0;
    if (to >= full - kEpsilon) to = full;
    const double from = position;
    position = to;
    if (to < delay - kEpsilon) {
        // Moving back into the delay shows the first value again. Once a loop has been counted,
        // the counters must be rewound too, which ResetToStart does without callbacks.
        if (started && from > to) {
            completed = false;
            if (completedLoops > 0) {
                ResetToStart();
                position = to;
            } else if (!ApplyCycle(0, 0, fire)) {
                return false;
            }
        }
        return !killed;
    }
    if (!started) {
        started = true;
        Startup();
        if (fire && !Fire(onStart, "OnStart")) return false;
    }

    const double q = std::max(0.0, to - delay);
    const int lastLoop = infinite() ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;
    int cycle;
    double t;
    if (to >= full) {
        cycle = lastLoop;
        t = duration;
    } else if (duration <= 0) {
        cycle = 0;
        t = 0;
    } else {
        // With delay 0.5, duration 2 and 3 loops, time 3.5 gives q = 3, so cycle 1 and t = 1. The
        // very end is handled above as cycle 2 with t = 2, because a cycle 3 at t = 0 would show
        // the start again.
        const double loopsDone = std::floor(q / duration + kEpsilon);
        cycle = static_cast<int>(std::min<double>(loopsDone, lastLoop));
        t = std::clamp(q - cycle * static_cast<double>(duration), 0.0, static_cast<double>(duration));
    }

    // A finished tween has completedLoops at lastLoop + 1, so every move of it that still reaches
    // this point, even within its last loop, takes this path.
    if (cycle < completedLoops) {  // backwards across loops: replay from the start, silently
        ResetToStart();
        position = to;
        fire = false;
    }
    // Each skipped loop is played to its end and counted before the next begins, so one long frame
    // still fires OnStepComplete for every loop. The last loop is never counted here, only at
    // completion below.
    while (completedLoops < cycle) {
        if (!ApplyCycle(completedLoops, duration, fire)) return false;
        ++completedLoops;
        if (fire && !Fire(onStepComplete, "OnStepComplete")) return false;
        BeginCycle(completedLoops);
    }
    if (!ApplyCycle(cycle, t, fire)) return false;
    if (fire && to != from && !Fire(onUpdate, "OnUpdate")) return false;
    if (to >= full) {
        // The flag is set before the callbacks and keeps OnComplete to one call per run; moving
        // back from the end clears it.
        if (!completed) {
            completed = true;
            completedLoops = lastLoop + 1;
            if (fire && !Fire(onStepComplete, "OnStepComplete")) return false;
            if (fire && !Fire(onComplete, "OnComplete")) return false;
        }
    } else {
        completed = false;
    }
    return !killed;
}

SequenceCore::~SequenceCore() {
    // Items share ownership of their tweens while parent is a bare pointer, so it has to be
    // cleared before this object goes.
    for (Item& item : items) {
        if (item.tween) item.tween->parent = nullptr;
    }
}

bool SequenceCore::TargetDead() const {
    if (TweenCore::TargetDead()) return true;
    for (const Item& item : items) {
        if (item.tween && item.tween->TargetDead()) return true;
    }
    return false;
}

bool SequenceCore::Add(double at, std::shared_ptr<TweenCore> tween, bool prepend) {
    if (tween->infinite()) {
        Log::Warning("An endless tween inside a sequence plays one loop");
        // Must happen before FullDuration is read, or the item would get an infinite span and push
        // the sequence's own duration to infinity.
        tween->loops = 1;
    }
    tween->parent = this;
    const double span = tween->FullDuration();
    if (prepend) {
        // Existing items shift later by the whole span to make room at 0, while an inserted tween
        // leaves them in place and may overlap them.
        for (Item& item : items) {
            item.start += span;
            item.end += span;
        }
        duration = static_cast<float>(duration + span);
        items.insert(items.begin(), Item{0, span, std::move(tween), {}, false});
        lastStart = 0;
    } else {
        at = std::max(0.0, at);
        items.push_back(Item{at, at + span, std::move(tween), {}, false});
        duration = std::max(duration, static_cast<float>(at + span));
        lastStart = at;
    }
    prepared_ = false;
    return true;
}

void SequenceCore::AddCallback(double at, std::function<void()> fn) {
    at = std::max(0.0, at);
    // A callback is an item of zero length. It still extends the duration when placed past the
    // end, as the timeline would otherwise stop before reaching it.
    items.push_back(Item{at, at, nullptr, std::move(fn), true});
    duration = std::max(duration, static_cast<float>(at));
    lastStart = at;
    prepared_ = false;
}

void SequenceCore::AddInterval(double seconds, bool prepend) {
    seconds = std::max(0.0, seconds);
    if (prepend) {
        for (Item& item : items) {
            item.start += seconds;
            item.end += seconds;
        }
        lastStart = 0;
    } else {
        // The gap is stored only as extra duration, without an item, and lastStart is taken before
        // it is added.
        lastStart = duration;
    }
    duration = static_cast<float>(duration + seconds);
    prepared_ = false;
}

// Collects the distinct times at which an item starts or ends, for MoveTo to stop at. Items at
// 0..1 and 0.5..2 give 0, 0.5, 1, 2. Every edit of the items must clear prepared_ to have this
// rebuilt.
void SequenceCore::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    boundaries_.clear();
    for (const Item& item : items) {
        boundaries_.push_back(item.start);
        boundaries_.push_back(item.end);
    }
    boundaries_.push_back(duration);
    std::sort(boundaries_.begin(), boundaries_.end());
    boundaries_.erase(std::unique(boundaries_.begin(), boundaries_.end(),
                                  [](double a, double b) { return std::fabs(a - b) < kEpsilon; }),
                      boundaries_.end());
}

bool SequenceCore::ApplyCycle(int cycle, double t, bool fire) {
    // On an odd yoyo loop the time runs down from duration, which makes MoveTo play the items
    // backwards. The ease bends the time of the whole sequence, and the clamp holds overshooting
    // eases inside it.
    double u = (loopType == LoopType::Yoyo && cycle % 2 == 1) ? duration - t : t;
    if (duration > 0 && ease != Ease::Linear) {
        u = duration * static_cast<double>(Evaluate(ease, static_cast<float>(u / duration), shape));
        u = std::clamp(u, 0.0, static_cast<double>(duration));
    }
    return MoveTo(u, fire);
}

void SequenceCore::BeginCycle(int cycle) {
    // A later yoyo loop starts where the previous one ended, so a rewind would make it jump. In
    // other modes the items go back silently and fresh_ lets callbacks at 0 fire again.
    if (cycle == 0 || loopType != LoopType::Yoyo) {
        MoveTo(0, false);
        fresh_ = true;
    }
}

bool SequenceCore::MoveTo(double to, bool fire) {
    Prepare();
    if (to > current_ || (fresh_ && to >= current_)) {
        double prev = current_;
        auto next = std::upper_bound(boundaries_.begin(), boundaries_.end(), current_ + kEpsilon);
        for (;;) {
            // The move is cut at each boundary so that items run in time order even in a long
            // frame: with boundaries 0, 0.5, 1, 2, going from 0.2 to 1.3 stops at 0.5, 1 and 1.3.
            const double p = (next != boundaries_.end() && *next < to - kEpsilon) ? *next : to;
            for (std::size_t i = 0; i < items.size(); ++i) {
                Item& item = items[i];
                if (item.isCallback) {
                    // A callback fires when its time lies after prev and up to p, so adjoining
                    // steps never fire it twice. Only the first step of a fresh loop includes prev
                    // itself.
                    const bool crossed = item.start <= p + kEpsilon &&
                                         (item.start > prev + kEpsilon || (fresh_ && item.start >= prev - kEpsilon));
                    if (crossed && fire && !Fire(item.callback, "a sequence callback")) return false;
                    continue;
                }
                if (!item.tween || p < item.start - kEpsilon || item.tween->completed) continue;
                item.tween->Goto(p - item.start, fire);
                if (killed) return false;
            }
            fresh_ = false;
            current_ = p;
            prev = p;
            if (p >= to) break;
            ++next;
        }
        return !killed;
    }
    if (to < current_) {
        double prev = current_;
        // The mirror of the forward walk: from 1.3 to 0.2 it stops at 1, 0.5 and 0.2, and items
        // are visited last to first so that later ones are undone before earlier ones.
        auto next = std::lower_bound(boundaries_.begin(), boundaries_.end(), current_ - kEpsilon);
        for (;;) {
            const bool more = next != boundaries_.begin() && *(next - 1) > to + kEpsilon;
            const double p = more ? *(next - 1) : to;
            for (std::size_t i = items.size(); i-- > 0;) {
                Item& item = items[i];
                if (item.isCallback) {
                    const bool crossed = item.start >= p - kEpsilon && item.start < prev - kEpsilon;
                    if (crossed && fire && !Fire(item.callback, "a sequence callback")) return false;
                    continue;
                }
                // Tweens that never started, or that end before p, have nothing to undo. Those p
                // has already passed going back are clamped to local time 0, their own start.
                if (!item.tween || !item.tween->started || p > item.end + kEpsilon) continue;
                const double local = std::max(0.0, p - item.start);
                if (item.tween->position <= local) continue;
                item.tween->Goto(local, fire);
                if (killed) return false;
            }
            current_ = p;
            prev = p;
            if (!more) break;
            --next;
        }
    }
    return !killed;
}

}  // namespace engine::detail

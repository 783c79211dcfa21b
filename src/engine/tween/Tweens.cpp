// The tween manager (the flat list of live top-level tweens, capacity, kill by target) and the handles.
#include "engine/tween/Tweens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/ValueTweener.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace engine {

namespace {

using detail::SequenceCore;
using detail::TweenCore;

// Steps, steers and kills tweens held in one flat list. A new core enters through RegisterTween,
// which also hooks the manager into the engine's frame, and Tweens::Update then moves each playing
// top-level core forward by calling its Goto. Killing only sets flags and adjusts the live counts;
// the entry stays in the list until Compact sweeps it at the end of an Update, so callbacks can
// kill tweens while the list is being walked. A tween added to a sequence has a parent, which
// makes the list walks skip it and the handles refuse to steer it. Handles share ownership of
// their core, so they can still be queried after the kill.
constexpr int kDefaultTweenCapacity = 200;
constexpr int kDefaultSequenceCapacity = 50;

struct Manager {
    std::vector<std::shared_ptr<TweenCore>> list;
    int tweenCapacity = kDefaultTweenCapacity;
    int sequenceCapacity = kDefaultSequenceCapacity;
    // Raised in RegisterTween and lowered in OnCoreKilled, so both counts follow the killed flag
    // and not the length of the list, which may still hold dead entries.
    int liveTweens = 0;
    int liveSequences = 0;
    Ease defaultEase = Ease::OutQuad;
    bool installed = false;
};

Manager& M() {
    // Built on first use, so a tween made during static initialisation still finds a ready
    // manager.
    static Manager manager;
    return manager;
}

void GrowIfNeeded() {
    Manager& m = M();
    // Being exactly at capacity is fine; only going past it grows anything.
    if (m.liveTweens <= m.tweenCapacity && m.liveSequences <= m.sequenceCapacity) return;
    // Only the side that overflowed doubles: with 201 live tweens and 10 sequences at the
    // defaults, this gives 400 tweens and leaves 50 sequences.
    m.tweenCapacity = std::max(m.tweenCapacity, m.liveTweens > m.tweenCapacity ? m.tweenCapacity * 2 : 0);
    m.sequenceCapacity =
        std::max(m.sequenceCapacity, m.liveSequences > m.sequenceCapacity ? m.sequenceCapacity * 2 : 0);
    // Doubling may not be enough after SetCapacity has lowered the limit: with 35 live tweens and
    // a capacity of 10, doubling gives 20 and this line lifts it to 35.
    m.tweenCapacity = std::max(m.tweenCapacity, m.liveTweens);
    m.sequenceCapacity = std::max(m.sequenceCapacity, m.liveSequences);
    m.list.reserve(static_cast<std::size_t>(m.tweenCapacity + m.sequenceCapacity));
    Log::Warning("Tween capacity exceeded: raised to " + std::to_string(m.tweenCapacity) + " tweens and " +
                 std::to_string(m.sequenceCapacity) + " sequences");
}

// Marks a core and everything nested in it killed, without callbacks.
void MarkKilled(TweenCore& core) {
    // This guard makes the live counts drop once per core, however many paths lead to the kill.
    if (core.killed) return;
    core.killed = true;
    core.playing = false;
    detail::OnCoreKilled(core);
    if (core.isSequence) {
        // Nested cores were counted when they were registered, so they have to be walked here for
        // the counts to come back down.
        for (auto& item : static_cast<SequenceCore&>(core).items) {
            if (item.tween) MarkKilled(*item.tween);
        }
    }
}

// Ends a top-level core and reports it through OnKill. With complete set, it is first driven to
// its end so that the final value is written. Nested cores are only marked, so their own OnKill
// doesn't run.
void KillCore(TweenCore& core, bool complete) {
    if (core.killed) return;
    if (complete && !core.completed) {
        // An endless tween has no final end, so the end of its current loop is used: delay 1,
        // duration 2 and 3 completed loops give 1 + 2 * 4 = 9.
        const double end = core.infinite()
                               ? core.delay + static_cast<double>(core.duration) * (core.completedLoops + 1)
                               : core.FullDuration();
        core.Goto(end, true);
        // The jump can run user code that kills this same core; going on would run OnKill a second
        // time.
        if (core.killed) return;
        if (core.infinite()) core.Invoke(core.onComplete, "OnComplete");
        if (core.killed) return;
    }
    // Marked before OnKill runs, so a Kill call made inside that callback returns at the first
    // check instead of recursing.
    MarkKilled(core);
    core.Invoke(core.onKill, "OnKill");
}

// A callback may capture a handle to its own tween, which makes the core own itself through the
// closure. Emptying the functions breaks that cycle so the core can be freed.
void ReleaseCallbacks(TweenCore& core) {
    core.onStart = core.onPlay = core.onUpdate = core.onStepComplete = core.onComplete = core.onKill = nullptr;
    if (core.isSequence) {
        for (auto& item : static_cast<SequenceCore&>(core).items) {
            item.callback = nullptr;
            if (item.tween) ReleaseCallbacks(*item.tween);
        }
    }
}

// Drops killed entries, and also live ones that have moved into a sequence, whose items refer to
// them from then on. Erasing shifts the list, so this runs after the loop in Update and not from
// the kill functions.
void Compact() {
    auto& list = M().list;
    std::erase_if(list, [](const std::shared_ptr<TweenCore>& c) {
        if (c->killed) ReleaseCallbacks(*c);
        return c->killed || c->parent != nullptr;
    });
}

// Steering calls on a tween inside a sequence are refused: the sequence owns its timeline.
TweenCore* Steerable(const std::shared_ptr<TweenCore>& core, const char* what) {
    if (!core || core->killed) return nullptr;
    if (core->parent) {
        Log::Warning(std::string("A tween inside a sequence can't be steered on its own (") + what + ")");
        return nullptr;
    }
    return core.get();
}

// Timing settings of a nested tween are fixed once it is in its sequence.
TweenCore* Settable(const std::shared_ptr<TweenCore>& core, const char* what) {
    if (!core || core->killed) return nullptr;
    if (core->parent) {
        Log::Warning(std::string("A tween inside a sequence keeps its timing (") + what + ")");
        return nullptr;
    }
    return core.get();
}

}  // namespace

namespace detail {

// The core joins the top-level list even if it is about to be put in a sequence; setting its
// parent later is what takes it out of the walks. Growing comes before the push so that the
// reserved space is there for it.
void RegisterTween(const std::shared_ptr<TweenCore>& core) {
    Manager& m = M();
    Tweens::Install();
    if (core->isSequence) {
        ++m.liveSequences;
    } else {
        ++m.liveTweens;
    }
    GrowIfNeeded();
    m.list.push_back(core);
}

// Expects to be called once for each registered core; MarkKilled ensures this for its own calls by
// testing the killed flag first.
void OnCoreKilled(TweenCore& core) {
    Manager& m = M();
    if (core.isSequence) {
        --m.liveSequences;
    } else {
        --m.liveTweens;
    }
}

Ease DefaultEase() { return M().defaultEase; }

}  // namespace detail

// ---- Handles -------------------------------------------------------------------------------------------

bool Tween::IsActive() const { return core_ && !core_->killed; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing && !core_->completed; }
// Doesn't ask for a live core, so a tween that completed and was then killed automatically still
// reports true.
bool Tween::IsComplete() const { return core_ && core_->completed; }

float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    if (!includeLoops) return core_->duration;
    return static_cast<float>(core_->FullDuration());
}

float Tween::Elapsed(bool includeLoops) const {
    if (!core_) return 0;
    // Position counts from the start of the delay, so during the delay this would be negative and
    // is held at 0.
    const double q = std::max(0.0, core_->position - core_->delay);
    if (includeLoops || core_->duration <= 0) return static_cast<float>(q);
    // Takes off the finished loops, but not the last one. With duration 2 and 3 loops, 5 seconds
    // in gives 5 - 2 * 2 = 1; at the end, 6 seconds gives 6 - 2 * 2 = 2, a full loop instead of 0.
    return static_cast<float>(q - core_->duration * std::min(core_->completedLoops, std::max(core_->loops, 1) - 1));
}

int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
int Tween::Loops() const { return core_ ? core_->loops : 0; }

Tween& Tween::SetEase(Ease ease) {
    // Checks only that the core is live, so unlike the delay and the loops, the ease of a nested
    // tween can still be changed.
    if (IsActive()) core_->ease = ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    if (IsActive()) {
        core_->ease = ease;
        core_->shape = EaseShape{amplitude, period};
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The comparison also turns NaN into 0, since it is false for NaN.
    if (TweenCore* c = Settable(core_, "SetDelay")) c->delay = seconds > 0 ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenCore* c = Settable(core_, "SetLoops")) {
        // Any negative count is stored as -1, and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (IsActive()) core_->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (IsActive()) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    // At 0 the tween stays in the playing state but its steps have no length; negative scales are
    // held at 0, so time doesn't run backwards.
    if (IsActive()) core_->timeScale = scale > 0 ? scale : 0.0f;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (!IsActive()) return *this;
    // The key is only compared by address, in Kill, Pause, Play and IsTweening. The life token is
    // stored beside it because an address alone can't show whether the object still exists.
    core_->targetKey = target;
    core_->targetObject = target;
    core_->targetLife = target ? target->life() : nullptr;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (IsActive()) core_->id = std::move(id);
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (IsActive() && !core_->isSequence) core_->relative = relative;
    return *this;
}

// Swaps the two ends and writes the new start value at once, without waiting for the next frame: a
// value of 3 tweened to 10 jumps to 10 now and then runs back to 3. The ends are captured here and
// not read again at start-up, so SetRelative has to be called before this.
Tween& Tween::From() {
    if (!IsActive() || core_->isSequence) return *this;
    if (core_->started) {
        Log::Warning("From() on a tween that has already started is ignored");
        return *this;
    }
    // The cast relies on each core that isn't a sequence being a TweenerCore.
    static_cast<detail::TweenerCore&>(*core_).ApplyFromNow();
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    if (IsActive()) core_->onStart = std::move(fn);
    return *this;
}
Tween& Tween::OnPlay(std::function<void()> fn) {
    if (IsActive()) core_->onPlay = std::move(fn);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (IsActive()) core_->onUpdate = std::move(fn);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (IsActive()) core_->onStepComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
    if (IsActive()) core_->onComplete = std::move(fn);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
    if (IsActive()) core_->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (TweenCore* c = Steerable(core_, "Kill")) KillCore(*c, complete);
}

void Tween::Complete() {
    TweenCore* c = Steerable(core_, "Complete");
    if (!c || c->completed) return;
    if (c->infinite()) {
        // There is no last loop to stop at, so completing an endless tween finishes its current
        // loop and kills it, whatever its autoKill setting.
        KillCore(*c, true);
        return;
    }
    c->Goto(c->FullDuration(), true);
    // Checked again after the jump, since a callback may have killed the tween or changed
    // autoKill.
    if (!c->killed && c->completed && c->autoKill) KillCore(*c, false);
}

void Tween::Pause() {
    if (TweenCore* c = Steerable(core_, "Pause")) {
        c->playing = false;
        // Clearing this makes OnPlay fire again on the first step after the tween resumes.
        c->playFired = false;
    }
}

void Tween::Play() {
    // Only sets the flag; OnPlay itself fires from the next Update that steps the tween.
    if (TweenCore* c = Steerable(core_, "Play")) c->playing = true;
}

void Tween::TogglePause() {
    if (TweenCore* c = Steerable(core_, "TogglePause")) {
        if (c->playing) {
            Pause();
        } else {
            Play();
        }
    }
}

void Tween::Restart() {
    if (TweenCore* c = Steerable(core_, "Restart")) {
        c->ResetToStart();
        c->playing = true;
    }
}

void Tween::Rewind() {
    if (TweenCore* c = Steerable(core_, "Rewind")) {
        c->ResetToStart();
        c->playing = false;
    }
}

// Seconds are measured on the same timeline as position, delay included: with a delay of 1, going
// to 1.5 lands half a second into the first loop.
void Tween::Goto(float seconds, bool andPlay) {
    if (TweenCore* c = Steerable(core_, "Goto")) {
        c->Goto(seconds, false);
        // The jump writes values through user setters, which may kill the tween; a dead core must
        // not be set playing again.
        if (!c->killed) c->playing = andPlay;
    }
}

namespace {

// Gatekeeper for the calls that add to a sequence. An empty or killed sequence is refused without
// a log, other misuse with an error. Intervals and callbacks pass needTween as false, so their
// empty Tween isn't examined.
bool CanAdd(const std::shared_ptr<TweenCore>& seq, const Tween& tween, bool needTween) {
    if (!seq || seq->killed) return false;
    auto& s = static_cast<SequenceCore&>(*seq);
    // Items have to be in place before the first step, because a running sequence has already
    // passed part of its timeline.
    if (s.started || s.position > 0) {
        Log::Error("A sequence that has started playing can't take more items");
        return false;
    }
    if (!needTween) return true;
    const auto& core = tween.core();
    if (!core || core->killed) {
        Log::Error("A killed or empty tween can't be added to a sequence");
        return false;
    }
    if (core.get() == seq.get() || core->parent) {
        Log::Error("A tween can be in one sequence only, and a sequence not in itself");
        return false;
    }
    // Walks up from this sequence to refuse a cycle: if A holds B, adding A to B finds A as B's
    // parent. Without this, the recursion in MarkKilled and ReleaseCallbacks would follow a loop
    // of owners.
    for (const SequenceCore* p = s.parent; p; p = p->parent) {
        if (p == core.get()) {
            Log::Error("A sequence can't take a sequence that holds it");
            return false;
        }
    }
    return true;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    if (CanAdd(core_, tween, true)) {
        auto& s = static_cast<SequenceCore&>(*core_);
        // Starts the item at the present end: a sequence 3 seconds long gets it at 3.
        s.Add(s.duration, tween.core(), false);
    }
    return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
    if (CanAdd(core_, tween, true)) static_cast<SequenceCore&>(*core_).Add(0, tween.core(), true);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (CanAdd(core_, tween, true)) {
        auto& s = static_cast<SequenceCore&>(*core_);
        // Starts at lastStart and not at the end, so the order of Append and Join calls matters.
        s.Add(s.lastStart, tween.core(), false);
    }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (CanAdd(core_, tween, true)) static_cast<SequenceCore&>(*core_).Add(atSeconds, tween.core(), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (CanAdd(core_, Tween(), false)) static_cast<SequenceCore&>(*core_).AddInterval(seconds, false);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (CanAdd(core_, Tween(), false)) static_cast<SequenceCore&>(*core_).AddInterval(seconds, true);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (CanAdd(core_, Tween(), false)) {
        auto& s = static_cast<SequenceCore&>(*core_);
        s.AddCallback(s.duration, std::move(fn));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (CanAdd(core_, Tween(), false)) static_cast<SequenceCore&>(*core_).AddCallback(atSeconds, std::move(fn));
    return *this;
}

// ---- Manager -------------------------------------------------------------------------------------------

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
    // Nothing is read here: the getter runs at start-up, or in From(), so the tween starts from
    // the value found then. MakeTween turns a negative duration into 0.
    return detail::MakeTween(
        std::make_shared<detail::ValueTweener<float>>(std::move(getter), std::move(setter), end), duration);
}

Tween Tweens::To(std::function<int()> getter, std::function<void(int)> setter, int end, float duration) {
    return detail::MakeTween(std::make_shared<detail::ValueTweener<int>>(std::move(getter), std::move(setter), end),
                             duration);
}

Tween Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end,
                 float duration) {
    return detail::MakeTween(
        std::make_shared<detail::ValueTweener<Vector2>>(std::move(getter), std::move(setter), end), duration);
}

Tween Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                 float duration) {
    return detail::MakeTween(
        std::make_shared<detail::ValueTweener<Vector3>>(std::move(getter), std::move(setter), end), duration);
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
    return detail::MakeTween(
        std::make_shared<detail::ValueTweener<Color>>(std::move(getter), std::move(setter), end), duration);
}

Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    return To([from] { return from; }, std::move(onValue), to, duration);
}

Tween Tweens::Value(int from, int to, float duration, std::function<void(int)> onValue) {
    // The constant getter makes the start independent of any outside state. Values are rounded to
    // the nearest whole number: from 0 to 10 at an eased fraction of 0.25 is 2.5, which reaches
    // onValue as 3.
    return To([from] { return from; }, std::move(onValue), to, duration);
}

Sequence Tweens::CreateSequence() {
    auto core = std::make_shared<SequenceCore>();
    // Registered while still empty and already subject to the frame step, so it should be filled
    // before the next Update; after it has started, CanAdd refuses more items.
    detail::RegisterTween(core);
    return Sequence(std::move(core));
}

namespace {

template <class Match>
int KillMatching(Match match, bool complete) {
    // Callbacks may create or kill tweens: walk a snapshot.
    const std::vector<std::shared_ptr<TweenCore>> snapshot = M().list;
    int count = 0;
    for (const auto& c : snapshot) {
        // The flags are read again at each turn, because a callback of an earlier tween may have
        // killed this one; it is then not counted.
        if (c->killed || c->parent || !match(*c)) continue;
        KillCore(*c, complete);
        ++count;
    }
    return count;
}

}  // namespace

int Tweens::Kill(const Object* target, bool complete) {
    // Tweens without a target have a null key, so without this check a null argument would kill
    // them all.
    if (!target) return 0;
    return KillMatching([target](const TweenCore& c) { return c.targetKey == target; }, complete);
}

int Tweens::Kill(std::string_view id, bool complete) {
    // Tweens that were given no id don't match, even when the id asked for is empty.
    return KillMatching([id](const TweenCore& c) { return !c.id.empty() && c.id == id; }, complete);
}

int Tweens::KillAll(bool complete) {
    return KillMatching([](const TweenCore&) { return true; }, complete);
}

int Tweens::Pause(const Object* target) {
    int count = 0;
    // Runs no callbacks, so the list can be walked directly without a snapshot. The result counts
    // only tweens that changed state, not ones already paused.
    for (const auto& c : M().list) {
        if (!c->killed && !c->parent && target && c->targetKey == target && c->playing) {
            c->playing = false;
            c->playFired = false;
            ++count;
        }
    }
    return count;
}

int Tweens::Play(const Object* target) {
    int count = 0;
    for (const auto& c : M().list) {
        if (!c->killed && !c->parent && target && c->targetKey == target && !c->playing) {
            c->playing = true;
            ++count;
        }
    }
    return count;
}

bool Tweens::IsTweening(const Object* target) {
    if (!target) return false;
    return std::any_of(M().list.begin(), M().list.end(), [target](const std::shared_ptr<TweenCore>& c) {
        // A tween still waiting out its delay counts as tweening; a paused one, or one nested in a
        // sequence, doesn't.
        return !c->killed && !c->parent && c->targetKey == target && c->playing && !c->completed;
    });
}

void Tweens::SetCapacity(int tweens, int sequences) {
    Manager& m = M();
    m.tweenCapacity = std::max(tweens, 1);
    m.sequenceCapacity = std::max(sequences, 1);
    m.list.reserve(static_cast<std::size_t>(m.tweenCapacity + m.sequenceCapacity));
    // If more are already live than the new limits allow, this raises them again at once and logs
    // the warning.
    GrowIfNeeded();
}

int Tweens::tweenCapacity() { return M().tweenCapacity; }
int Tweens::sequenceCapacity() { return M().sequenceCapacity; }
int Tweens::liveTweens() { return M().liveTweens; }
int Tweens::liveSequences() { return M().liveSequences; }

int Tweens::TotalActive() {
    // Paused tweens and completed ones kept by autoKill being off are counted too. A sequence is
    // one entry here, whatever it holds.
    return static_cast<int>(std::count_if(M().list.begin(), M().list.end(), [](const std::shared_ptr<TweenCore>& c) {
        return !c->killed && !c->parent;
    }));
}

// Unset can't serve as the default itself, so it falls back to OutQuad.
void Tweens::SetDefaultEase(Ease ease) { M().defaultEase = ease == Ease::Unset ? Ease::OutQuad : ease; }
Ease Tweens::defaultEase() { return M().defaultEase; }

// Steps the list by index, since a callback that creates a tween may reallocate the vector and
// would invalidate iterators. Dead and nested entries are only noted on the way and swept once at
// the end.
void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    auto& list = M().list;
    const std::size_t count = list.size();  // tweens made by callbacks start with the next frame
    bool anyDead = false;
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore* c = list[i].get();
        if (c->killed || c->parent) {
            anyDead = true;
            continue;
        }
        if (c->TargetDead()) {
            MarkKilled(*c);  // silently: no callback may touch the dead target
            anyDead = true;
            continue;
        }
        if (!c->playing || c->completed) continue;
        // Keep the core alive through its callbacks even if they drop every other reference.
        const std::shared_ptr<TweenCore> hold = list[i];
        // Each tween picks its clock and then applies its own scale: a frame of 0.02 seconds at
        // scale 0.5 moves it by 0.01.
        const float dt = (c->unscaled ? unscaledDeltaTime : deltaTime) * c->timeScale;
        try {
            if (!c->playFired) {
                // Set before the callback runs, so a Pause made inside OnPlay can clear it again
                // and isn't overwritten.
                c->playFired = true;
                if (!c->Fire(c->onPlay, "OnPlay")) {
                    anyDead = true;
                    continue;
                }
            }
            c->Goto(c->position + dt, true);
        } catch (const std::exception& e) {
            Log::Exception("Exception while stepping " + c->Describe() + ": " + e.what() + "; the tween is killed");
            // One throwing callback or setter ends only its own tween and the loop goes on. The
            // kill is silent, so OnKill doesn't run after an exception.
            MarkKilled(*c);
        } catch (...) {
            Log::Exception("Exception while stepping " + c->Describe() + "; the tween is killed");
            MarkKilled(*c);
        }
        // Kept after the step so that the last value is written before the kill. The end has
        // already been reached, so complete is false.
        if (!c->killed && c->completed && c->autoKill) KillCore(*c, false);
        anyDead = anyDead || c->killed;
    }
    if (anyDead) Compact();
}

void Tweens::Update() { Update(Time::deltaTime(), Time::unscaledDeltaTime()); }

void Tweens::Install() {
    Manager& m = M();
    // RegisterTween calls this for each new tween; the flag keeps the hooks from being added a
    // second time.
    if (m.installed) return;
    m.installed = true;
    Engine::AddFrameHook(FramePhase::Tweens, [] { Tweens::Update(); }, "tweens");
    Engine::AddResetHook([] { Tweens::ResetStatics(); });
}

// Silent teardown: OnKill isn't called for anything. Callbacks are released before the list is
// cleared, because a closure holding its own handle would otherwise keep its core alive past the
// clear.
void Tweens::ResetStatics() {
    Manager& m = M();
    for (const auto& c : m.list) {
        MarkKilled(*c);
        ReleaseCallbacks(*c);
    }
    m.list.clear();
    m.tweenCapacity = kDefaultTweenCapacity;
    m.sequenceCapacity = kDefaultSequenceCapacity;
    m.liveTweens = 0;
    m.liveSequences = 0;
    m.defaultEase = Ease::OutQuad;
}

}  // namespace engine

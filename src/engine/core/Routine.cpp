// The routine scheduler: a flat list of running routines, resumed by the frame loop when their wait is over.
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <exception>

namespace engine {
namespace {

// Waits are compared against accumulated float deltas; this absorbs their rounding.
constexpr double kTimeEpsilon = 1e-5;

// A routine's slot is its index in list. A finished routine leaves a null entry there, so the
// others keep their slots while a pass is walking the list; holes counts these entries until
// ResumeEndOfFrame removes them.
struct Scheduler {
    std::vector<std::shared_ptr<detail::RoutineCore>> list;
    std::size_t holes = 0;
    std::uint64_t epoch = 0;  // end-of-frame passes so far
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

std::string Describe(const detail::RoutineCore* core) {
    if (!core || !core->owner) return "routine";
    const Component* owner = core->owner;
    return owner->TypeName() + " routine on '" + (owner->gameObject() ? World::PathOf(owner->gameObject()) : owner->name()) + "'";
}

// The bare throw rethrows the exception being handled, so this may be called only from inside a
// catch block; elsewhere it would terminate the program. LogRoutineException passes the same
// condition on to its callers.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void Routines::Finish(detail::RoutineCore* core) {
    if (core->finished) return;
    // Marked finished, with the handle cleared, before the frame is destroyed: destructors of the
    // routine's locals may call Stop on it again, which must then do nothing.
    core->finished = true;
    auto handle = core->handle;
    core->handle = {};
    if (Component* owner = core->owner) std::erase(owner->routines_, core);
    auto& s = S();
    // Holds the list's reference until the function ends, since it may be the last one and the
    // promise still has a raw pointer to core while the frame is destroyed.
    std::shared_ptr<detail::RoutineCore> keep;
    if (core->slot < s.list.size() && s.list[core->slot].get() == core) {
        keep = std::move(s.list[core->slot]);
        ++s.holes;
    }
    if (handle) handle.destroy();
}

void Routines::Resume(detail::RoutineCore* core) {
    if (core->kind == detail::WaitKind::Condition) core->condition = nullptr;
    // Cleared before the resume, because a wait set by SetWait while the body runs would be lost
    // if this came after.
    core->kind = detail::WaitKind::None;
    // While this is set, Stop only leaves a request, as a coroutine frame must not be destroyed
    // while it executes. The passes also skip the routine.
    core->running = true;
    World::EnterCallback();
    core->handle.resume();
    World::LeaveCallback();
    core->running = false;
    if (core->handle.done() || core->stopRequested) Finish(core);
}

namespace detail {

// Runs the body up to its first suspension before returning, so the returned core may already be
// finished. An invalid routine gives null silently; an owner that is missing, dying or inactive
// gives null with a warning.
std::shared_ptr<RoutineCore> StartOn(Component* owner, Routine routine, bool isInvoke, std::string invokeName) {
    if (!routine.valid()) return nullptr;
    if (!owner || !owner->alive() || owner->dying_ || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + (owner ? owner->name() : std::string("?")) +
                     "' is inactive!");
        return nullptr;
    }
    auto handle = routine.Release();
    auto core = std::make_shared<RoutineCore>();
    core->handle = handle;
    core->owner = owner;
    core->isInvoke = isInvoke;
    core->invokeName = std::move(invokeName);
    handle.promise().core = core.get();
    auto& s = S();
    core->slot = s.list.size();
    // Entered in both lists before the first Resume, because a body that ends at once goes
    // straight to Finish, which takes it out of both.
    s.list.push_back(core);
    owner->routines_.push_back(core.get());
    Routines::Resume(core.get());
    return core;
}

void SetWait(RoutineCore* core, Wait wait) {
    core->kind = wait.kind;
    // ResumeFrame passes over waits set in the current frame, so even a wait of zero seconds lasts
    // until a later frame.
    core->frame = Time::frameCount();
    core->epoch = S().epoch;
    switch (wait.kind) {
        // The duration becomes a point in time: 0.5 seconds requested at 12.0 is due at 12.5.
        case WaitKind::ScaledTime: core->until = Time::time() + wait.until; break;
        case WaitKind::RealTime: core->until = Time::unscaledTime() + wait.until; break;
        case WaitKind::Condition: core->condition = std::move(wait.condition); break;
        default: break;
    }
}

void LogRoutineException(RoutineCore* core) {
    Log::Exception("Exception in " + Describe(core) + ": " + CurrentExceptionText());
}

}  // namespace detail

void Routines::ResumeFrame() {
    auto& s = S();
    // The size is fixed up front, so routines started during the pass are not visited in it.
    // Indexing is needed because starting one can reallocate the list.
    const std::size_t n = s.list.size();
    const auto frame = Time::frameCount();
    const double scaled = Time::time() + kTimeEpsilon;
    const double real = Time::unscaledTime() + kTimeEpsilon;
    for (std::size_t i = 0; i < n; ++i) {
        detail::RoutineCore* c = s.list[i].get();
        if (!c || c->running || c->frame >= frame) continue;
        bool ready = false;
        switch (c->kind) {
            case detail::WaitKind::NextFrame: ready = true; break;
            case detail::WaitKind::ScaledTime: ready = scaled >= c->until; break;
            case detail::WaitKind::RealTime: ready = real >= c->until; break;
            case detail::WaitKind::Condition:
                try {
                    // An empty condition counts as met, so it cannot hold the routine forever.
                    ready = !c->condition || c->condition();
                } catch (...) {
                    Log::Exception("Exception in the wait condition of " + Describe(c) + ": " + CurrentExceptionText());
                    // Stopped so that the failing condition is not evaluated and logged again
                    // every frame; the other routines carry on.
                    Stop(c);
                    continue;
                }
                break;
            default: break;
        }
        if (ready) Resume(c);
    }
}

void Routines::ResumeEndOfFrame() {
    auto& s = S();
    // Raised before the loop, so a wait set during this pass carries the new number and is left
    // for the next one: in pass 5, waits stamped 4 resume and those stamped 5 do not.
    const std::uint64_t epoch = ++s.epoch;
    const std::size_t n = s.list.size();
    for (std::size_t i = 0; i < n; ++i) {
        detail::RoutineCore* c = s.list[i].get();
        if (c && !c->running && c->kind == detail::WaitKind::EndOfFrame && c->epoch < epoch) Resume(c);
    }
    // Compacts only after the loop, when indexes may shift. With 100 holes, a list of 300 is
    // compacted and one of 500 is not.
    if (s.holes > 64 && s.holes * 4 > s.list.size()) {
        std::erase(s.list, nullptr);
        // Finish finds entries by slot, so the slots must follow the move.
        for (std::size_t i = 0; i < s.list.size(); ++i) s.list[i]->slot = i;
        s.holes = 0;
    }
}

void Routines::StopAllOf(Component* owner, StopKind which) {
    if (!owner || owner->routines_.empty()) return;
    // A copy, because Finish erases from the owner's list during the loop.
    auto list = owner->routines_;
    for (auto* core : list) {
        if (which == StopKind::RoutinesOnly && core->isInvoke) continue;
        if (which == StopKind::InvokesOnly && !core->isInvoke) continue;
        Stop(core);
    }
}

void Routines::Stop(detail::RoutineCore* core) {
    if (!core || core->finished) return;
    if (core->running) {
        core->stopRequested = true;  // finished when it next suspends
        return;
    }
    Finish(core);
}

std::size_t Routines::runningCount() { return S().list.size() - S().holes; }

void Routines::ResetStatics() {
    auto& s = S();
    // Moved out and replaced by an empty scheduler first, so code run by the destroyed frames sees
    // the new list and not the one being walked.
    auto list = std::move(s.list);
    s = Scheduler{};
    for (auto& core : list) {
        if (!core) continue;
        core->finished = true;
        if (core->owner) core->owner->routines_.clear();
        if (core->handle) core->handle.destroy();
        core->handle = {};
    }
}

}  // namespace engine

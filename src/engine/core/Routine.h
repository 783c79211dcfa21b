// Frame-driven routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Blink(Foo* self) {
//       for (;;) { self->Toggle(); co_await engine::Seconds(0.5f); }
//   }
//   StartRoutine(Blink(this));
//
// Starting a routine runs it at once up to its first wait. Waits: Seconds (scaled time, paused while the time
// scale is 0), RealSeconds, NextFrame, EndOfFrame, WaitUntil/WaitWhile(predicate), another routine (a
// Routine value or the RoutineHandle StartRoutine returned), and any operation with isDone() held in a
// std::shared_ptr or living in the routine's own frame. Every wait except a finished operation or routine
// resumes at the earliest in the next frame. A routine stops when its owner is destroyed, its object is
// deactivated, or StopRoutine/StopAllRoutines is called; an exception escaping it is logged with the owner's
// object name and component type and ends that routine only. Main thread only.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Component;
class Routine;

namespace detail {

enum class WaitKind : std::uint8_t { None, NextFrame, ScaledTime, RealTime, EndOfFrame, Condition };

struct RoutineCore;

struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;  // Condition: resume when true
};

// One running routine; owned by the routine scheduler.
struct RoutineCore {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;    // frame count when the wait began
    std::uint64_t epoch = 0;   // end-of-frame pass when the wait began
    std::function<bool()> condition;
    std::string invokeName;    // set for Invoke routines
    bool isInvoke = false;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    std::size_t slot = 0;
};

// Starts a routine on owner and returns its core (null when refused or when it already finished).
std::shared_ptr<RoutineCore> StartOn(Component* owner, Routine routine, bool isInvoke = false, std::string invokeName = {});
void SetWait(RoutineCore* core, Wait wait);
void LogRoutineException(RoutineCore* core);

struct WaitAwaiter {
    RoutineCore* core;
    Wait wait;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) { SetWait(core, std::move(wait)); }
    void await_resume() const noexcept {}
};

}  // namespace detail

// Wait for this many seconds of scaled time.
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
};
// Wait for this many seconds of unscaled time.
struct RealSeconds {
    explicit RealSeconds(float s) : seconds(s) {}
    float seconds;
};
struct NextFrameWait {};
struct EndOfFrameWait {};
inline constexpr NextFrameWait NextFrame{};
inline constexpr EndOfFrameWait EndOfFrame{};

// GCC 12 destroys a lambda temporary written inside a co_await operand twice. Name a capturing condition
// first (auto ready = [p] { ... }; co_await engine::WaitUntil(ready);), never pass it inline.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

// Anything that reports completion can be awaited.
template <class T>
concept Completable = requires(const T& op) {
    { op.isDone() } -> std::convertible_to<bool>;
};

// A handle to a started routine: tells whether it still runs, stops it, and can be awaited.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineCore> core) : core_(std::move(core)) {}
    bool running() const {
        auto c = core_.lock();
        return c && !c->finished && !c->stopRequested;
    }
    bool isDone() const { return !running(); }
    const std::weak_ptr<detail::RoutineCore>& core() const { return core_; }

private:
    std::weak_ptr<detail::RoutineCore> core_;
};

class Routine {
public:
    struct promise_type {
        detail::RoutineCore* core = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { detail::LogRoutineException(core); }

        detail::WaitAwaiter await_transform(Seconds s) {
            return {core, {detail::WaitKind::ScaledTime, static_cast<double>(s.seconds), {}}};
        }
        detail::WaitAwaiter await_transform(RealSeconds s) {
            return {core, {detail::WaitKind::RealTime, static_cast<double>(s.seconds), {}}};
        }
        detail::WaitAwaiter await_transform(NextFrameWait) { return {core, {detail::WaitKind::NextFrame, 0, {}}}; }
        detail::WaitAwaiter await_transform(EndOfFrameWait) { return {core, {detail::WaitKind::EndOfFrame, 0, {}}}; }
        detail::WaitAwaiter await_transform(WaitUntil w) {
            return {core, {detail::WaitKind::Condition, 0, std::move(w.predicate)}};
        }
        detail::WaitAwaiter await_transform(WaitWhile w) {
            auto p = std::move(w.predicate);
            return {core, {detail::WaitKind::Condition, 0, [p = std::move(p)] { return !p || !p(); }}};
        }
        detail::WaitAwaiter await_transform(RoutineHandle h) {
            if (!h.running()) return {core, {}, true};
            return {core, {detail::WaitKind::Condition, 0, [h] { return !h.running(); }}};
        }
        detail::WaitAwaiter await_transform(Routine&& child);
        template <Completable Op>
        detail::WaitAwaiter await_transform(std::shared_ptr<Op> op) {
            if (!op || op->isDone()) return {core, {}, true};
            return {core, {detail::WaitKind::Condition, 0, [op] { return static_cast<bool>(op->isDone()); }}};
        }
        // The operation must outlive the wait (a local of the routine does).
        template <Completable Op>
        detail::WaitAwaiter await_transform(Op& op) {
            if (op.isDone()) return {core, {}, true};
            return {core, {detail::WaitKind::Condition, 0, [p = &op] { return static_cast<bool>(p->isDone()); }}};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

inline detail::WaitAwaiter Routine::promise_type::await_transform(Routine&& child) {
    auto started = detail::StartOn(core->owner, std::move(child));
    RoutineHandle h(started);
    if (!h.running()) return {core, {}, true};
    return {core, {detail::WaitKind::Condition, 0, [h] { return !h.running(); }}};
}

// The scheduler, driven by the frame loop.
enum class StopKind { Everything, RoutinesOnly, InvokesOnly };

class Routines {
public:
    static void ResumeFrame();      // after Update: time, frame and condition waits
    static void ResumeEndOfFrame();  // end-of-frame waits
    static void StopAllOf(Component* owner, StopKind which);
    static void Stop(detail::RoutineCore* core);
    static std::size_t runningCount();
    static void ResetStatics();     // destroys every routine frame without resuming it

private:
    friend std::shared_ptr<detail::RoutineCore> detail::StartOn(Component*, Routine, bool, std::string);
    static void Finish(detail::RoutineCore* core);
    static void Resume(detail::RoutineCore* core);
};

}  // namespace engine

// engine::Engine: one frame of the whole engine, in a fixed order, and the hooks through which later
// systems (input, connection queues, web completions, tweens, layout) take part in it.
//
// Frame order of Step(dt):
//   1. Time advances by dt (scaled by the time scale).
//   2. MainThread posts run.
//   3. FramePhase::Input hooks: input, events, connection queues, web completions.
//   4. Start of components that have not started, then Update of every active, enabled component.
//   5. Routines whose wait is over resume (time, next frame, conditions, awaited operations).
//   6. FramePhase::Tweens hooks.
//   7. LateUpdate of every active, enabled component.
//   8. FramePhase::AfterLateUpdate hooks (layout, canvas refresh).
//   9. End-of-frame routines resume.
//  10. Deferred destroys, then a pending scene switch.
//  11. FramePhase::FrameEnd hooks.
// An exception escaping any callback or hook is logged and the frame goes on. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace engine {

enum class FramePhase { Input, Tweens, AfterLateUpdate, FrameEnd };

class Engine {
public:
    // One frame of dt seconds (unscaled). Refused (error log) from inside a frame.
    static void Step(float deltaTime);
    static bool inFrame();

    // A hook runs every frame in its phase, by ascending order, then by registration. Hooks are for
    // process-wide systems: they survive ResetStatics; remove a hook that captures short-lived state.
    // Adding or removing during a frame takes effect from the next run of that phase.
    static std::uint64_t AddFrameHook(FramePhase phase, std::function<void()> hook, std::string name = {},
                                      int order = 0);
    static void RemoveFrameHook(std::uint64_t id);

    // Systems with static state register their reset here once; ResetStatics runs it.
    static void AddResetHook(std::function<void()> reset);

    // Application events, sent to every component of every active object.
    static void SendApplicationFocus(bool hasFocus);
    static void SendApplicationPause(bool paused);
    // OnApplicationQuit to every component of every active object, then every object is destroyed (with
    // OnDisable and OnDestroy).
    static void Shutdown();

    // The scene tree: objects with their active flags and components (with their Dump text).
    static void DumpTree(std::ostream& out);

    // Destroys every object and routine without callbacks and resets every engine static: time, the
    // main-thread queue, random, the wall clock, scenes, platform facts and stores, and the registered
    // reset hooks. Log subscribers and frame hooks are kept.
    static void ResetStatics();
};

// Removes its frame hook when it goes out of scope (tests, objects with a lifetime).
class ScopedFrameHook {
public:
    ScopedFrameHook(FramePhase phase, std::function<void()> hook, std::string name = {}, int order = 0)
        : id_(Engine::AddFrameHook(phase, std::move(hook), std::move(name), order)) {}
    ~ScopedFrameHook() { Engine::RemoveFrameHook(id_); }
    ScopedFrameHook(const ScopedFrameHook&) = delete;
    ScopedFrameHook& operator=(const ScopedFrameHook&) = delete;

private:
    std::uint64_t id_;
};

}  // namespace engine

// Registers Class::ResetStatics with Engine::AddResetHook once per program. Put it after the class, in the
// class's header and namespace, so that every program that uses the class also resets it.
#define ENGINE_RESET_HOOK(Class)                                                                  \
    inline const bool kResetHook_##Class = (::engine::Engine::AddResetHook([] { Class::ResetStatics(); }), true)

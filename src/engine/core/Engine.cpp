// The frame loop's single step and the frame hooks.
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/RunLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

namespace engine {
namespace {

// Must equal the number of FramePhase values, because a phase's numeric value indexes the hooks
// array; a fifth phase needs 5 here.
constexpr std::size_t kPhaseCount = 4;

// An empty fn marks a hook as removed: RunHooks skips it and erases it after the walk, so a
// removal never shifts a list in use.
struct Hook {
    std::uint64_t id = 0;
    int order = 0;
    std::string name;
    std::function<void()> fn;
};

// Each list in hooks stays sorted by order. ResetStatics clears only inFrame here, so hooks,
// registered resets and the id counter outlive a reset.
struct EngineState {
    std::array<std::vector<Hook>, kPhaseCount> hooks;
    std::vector<std::pair<FramePhase, Hook>> added;  // while a phase runs
    std::uint64_t nextHookId = 1;
    bool runningHooks = false;
    bool inFrame = false;
    std::vector<std::function<void()>> resets;
};

// Built on first use, so ENGINE_RESET_HOOK can register a reset during static initialisation,
// whichever source file is initialised first.
EngineState& E() {
    static EngineState state;
    return state;
}

// upper_bound finds the first hook with a greater order, so equal orders keep registration order:
// with orders 0, 0, 5, a new 0 goes to index 2, before the 5.
void Insert(FramePhase phase, Hook hook) {
    auto& list = E().hooks[static_cast<std::size_t>(phase)];
    auto at = std::upper_bound(list.begin(), list.end(), hook.order,
                               [](int order, const Hook& h) { return order < h.order; });
    list.insert(at, std::move(hook));
}

void RunHooks(FramePhase phase) {
    auto& e = E();
    auto& list = e.hooks[static_cast<std::size_t>(phase)];
    if (list.empty()) return;
    e.runningHooks = true;
    // The list can't grow during this walk, because AddFrameHook diverts new hooks to added while
    // runningHooks is set; the reference h therefore stays valid.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Hook& h = list[i];
        if (!h.fn) continue;
        try {
            h.fn();
        } catch (const std::exception& ex) {
            Log::Exception("Exception in frame hook '" + h.name + "': " + ex.what());
        } catch (...) {
            Log::Exception("Exception in frame hook '" + h.name + "': unknown exception");
        }
    }
    e.runningHooks = false;
    std::erase_if(list, [](const Hook& h) { return !h.fn; });
    if (!e.added.empty()) {
        // Waiting hooks join their lists only now. One added during Input for Tweens still runs
        // this frame, while one added for Input first runs in the next.
        auto added = std::move(e.added);
        e.added.clear();
        for (auto& [p, hook] : added) Insert(p, std::move(hook));
    }
}

}  // namespace

void Engine::Step(float deltaTime) {
    auto& e = E();
    if (e.inFrame) {
        Log::Error("Engine::Step was called from inside a frame; ignored");
        return;
    }
    e.inFrame = true;
    World::EnterCallback();  // nothing destroyed is freed before the frame ends
    Time::Advance(deltaTime);
    MainThread::Drain();
    RunHooks(FramePhase::Input);
    World::RunStarts();
    World::RunUpdates();
    Routines::ResumeFrame();
    RunHooks(FramePhase::Tweens);
    World::RunLateUpdates();
    RunHooks(FramePhase::AfterLateUpdate);
    Routines::ResumeEndOfFrame();
    // Queued destroys and the scene switch come before the FrameEnd hooks, so those hooks see the
    // scene as the next frame will find it, apart from their own changes.
    World::ProcessDestroyQueue();
    SceneManager::ProcessPending();
    RunHooks(FramePhase::FrameEnd);
    World::CompactUpdateList();
    World::LeaveCallback();
    e.inFrame = false;
    // Must follow LeaveCallback, which ends the span opened by EnterCallback at the top of the
    // step; until then callers in the frame may still hold pointers to dead objects.
    World::FreeGraveyard();
}

bool Engine::inFrame() { return E().inFrame; }

std::uint64_t Engine::AddFrameHook(FramePhase phase, std::function<void()> hook, std::string name, int order) {
    auto& e = E();
    Hook h{e.nextHookId++, order, std::move(name), std::move(hook)};
    const auto id = h.id;
    if (e.runningHooks) {
        e.added.emplace_back(phase, std::move(h));
    } else {
        Insert(phase, std::move(h));
    }
    return id;
}

void Engine::RemoveFrameHook(std::uint64_t id) {
    auto& e = E();
    for (auto& list : e.hooks) {
        for (auto& h : list) {
            if (h.id == id) h.fn = nullptr;  // dropped after the phase runs (or at once below)
        }
        if (!e.runningHooks) std::erase_if(list, [](const Hook& h) { return !h.fn; });
    }
    // A hook added and removed within the same phase run is still waiting here and in no list yet,
    // so it has to be dropped separately.
    std::erase_if(e.added, [id](const auto& entry) { return entry.second.id == id; });
}

void Engine::AddResetHook(std::function<void()> reset) {
    if (reset) E().resets.push_back(std::move(reset));
}

void Engine::SendApplicationFocus(bool hasFocus) { World::BroadcastFocus(hasFocus); }
void Engine::SendApplicationPause(bool paused) { World::BroadcastPause(paused); }

void Engine::Shutdown() {
    World::BroadcastQuit();
    // Walks a copy of the roots, so the loop doesn't depend on the engine's own list while objects
    // are being destroyed.
    for (GameObject* root : std::vector<GameObject*>(World::roots())) World::DestroyNow(root);
    World::FreeGraveyard();
}

void Engine::DumpTree(std::ostream& out) { World::DumpTree(out); }

void Engine::ResetStatics() {
    // Runs a copy, so a reset that registers another one can't invalidate the loop; the newcomer
    // first runs at the next ResetStatics.
    auto resets = E().resets;
    for (auto& reset : resets) reset();
    Routines::ResetStatics();
    World::ResetStatics();
    SceneManager::ResetStatics();
    E().inFrame = false;
    Time::ResetStatics();
    MainThread::ResetStatics();
    Random::ResetStatics();
    WallClock::ResetStatics();
    Application::ResetStatics();
    Prefs::ResetStatics();
    SecureStore::ResetStatics();
    Device::ResetStatics();
    RunLoop::ResetStatics();
}

}  // namespace engine

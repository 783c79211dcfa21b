// Scene registry, pending switches and background loads.
#include "engine/core/SceneManager.h"

#include "engine/assets/SceneAsset.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <exception>
#include <optional>

namespace engine {
namespace {

// Maps scene names to builders and carries out scene switches at one point of the frame. LoadScene
// stores a single pending name and LoadSceneAsync appends to a queue; ProcessPending then runs the
// pending switch and moves the front of the queue on by one step. Both paths end in SwitchTo,
// which clears the old scene, builds the new one and tells the listeners. Everything lives in one
// static state that builders and listeners may change while a switch is running.
struct PendingAsync {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
};

struct SceneState {
    std::vector<std::pair<std::string, SceneManager::Builder>> builders;
    std::string active;
    std::optional<std::string> pending;
    std::vector<PendingAsync> async;
    std::vector<std::pair<std::uint64_t, SceneManager::LoadedListener>> listeners;
    std::uint64_t nextListenerId = 1;
};

SceneState& S() {
    static SceneState state;
    return state;
}

const SceneManager::Builder* FindBuilder(std::string_view name) {
    for (const auto& [n, b] : S().builders) {
        if (n == name) return &b;
    }
    return nullptr;
}

// Swallows and logs what fn throws, so a failing builder doesn't keep the listeners from running,
// nor one listener the next.
template <class F>
void RunLogged(const std::string& what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception("Exception in " + what + ": " + e.what());
    } catch (...) {
        Log::Exception("Exception in " + what + ": unknown exception");
    }
}

// A registered builder, else the scene of that name in a loaded bundle; null when neither.
SceneManager::Builder BuilderOf(std::string_view name) {
    // An empty registered builder falls through to the bundles.
    if (const auto* builder = FindBuilder(name); builder && *builder) return *builder;
    return SceneAsset::BuilderFor(name);
}

void SwitchTo(const std::string& name) {
    auto& s = S();
    // Taken before the old scene goes: a bundle scene's bundle may be unloaded by the objects destroyed.
    const auto build = BuilderOf(name);  // a copy: the builder may register scenes
    World::DestroySceneObjects();
    s.active = name;
    if (build) {
        // RunLogged keeps the builder's exceptions in, so LeaveCallback is still reached after a
        // throw.
        World::EnterCallback();
        RunLogged("the builder of scene '" + name + "'", build);
        World::LeaveCallback();
    }
    const Scene scene{name};
    // A copy, because listeners may add or remove listeners. One added now waits for the next
    // switch; one removed now is still called this time.
    auto listeners = s.listeners;
    for (auto& entry : listeners) {
        auto& listener = entry.second;
        RunLogged("a sceneLoaded listener of scene '" + name + "'", [&] { listener(scene, LoadSceneMode::Single); });
    }
}

}  // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    for (auto& [n, b] : S().builders) {
        if (n == name) {
            b = std::move(builder);
            return;
        }
    }
    S().builders.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) {
    return FindBuilder(name) != nullptr || SceneAsset::BuilderFor(name) != nullptr;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return false;
    }
    // The last request wins: LoadScene of A and then of B in one frame builds only B.
    S().pending = name;
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    S().async.push_back({name, op});
    return op;
}

Scene SceneManager::GetActiveScene() { return {S().active}; }

std::uint64_t SceneManager::AddSceneLoadedListener(LoadedListener listener) {
    auto& s = S();
    const auto id = s.nextListenerId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneLoadedListener(std::uint64_t id) {
    std::erase_if(S().listeners, [id](const auto& entry) { return entry.first == id; });
}

void SceneManager::ProcessPending() {
    auto& s = S();
    if (s.pending) {
        const std::string name = *s.pending;
        // Cleared before the switch, so that a LoadScene made by the builder or a listener
        // survives until the next call.
        s.pending.reset();
        SwitchTo(name);
    }
    // Background loads go one at a time, in the order they were asked for.
    if (!s.async.empty()) {
        PendingAsync& first = s.async.front();
        // While the front load waits for allowSceneActivation, the ones queued behind it don't
        // advance.
        if (first.op->progress() < 0.9f) {
            first.op->SetProgress(0.9f);
        } else if (first.op->allowSceneActivation) {
            // Taken out of the queue first: the builder may call LoadSceneAsync, and a growing
            // vector would leave the reference dangling. Complete comes last, so isDone implies
            // that the builder and listeners have run.
            PendingAsync done = std::move(first);
            s.async.erase(s.async.begin());
            SwitchTo(done.name);
            done.op->Complete();
        }
    }
}

void SceneManager::ResetStatics() { S() = SceneState{}; }

}  // namespace engine

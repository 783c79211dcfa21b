// Scenes by name: each is registered with a builder that creates its objects. A scene change destroys every
// object not marked with DontDestroyOnLoad, makes the new scene active, runs its builder and then the
// sceneLoaded listeners. A name without a builder is looked up among the scene assets of the loaded bundles
// (engine/assets/SceneAsset.h). Main thread only.
#pragma once

#include "engine/core/AsyncOperation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    bool IsValid() const { return !name.empty(); }
};

enum class LoadSceneMode { Single };

class SceneManager {
public:
    using Builder = std::function<void()>;
    using LoadedListener = std::function<void(const Scene&, LoadSceneMode)>;

    // Registering a name again replaces its builder.
    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);

    // Switches at the end of the current frame (of the next one when called between frames). An unknown
    // name is a logged error and false; the current scene stays.
    static bool LoadScene(const std::string& name);
    // Loads over frames: progress reaches 0.9 at the end of the first frame; the switch happens at the end
    // of a later frame once allowSceneActivation is true, then isDone. Unknown name: error log, null.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene GetActiveScene();

    static std::uint64_t AddSceneLoadedListener(LoadedListener listener);
    static void RemoveSceneLoadedListener(std::uint64_t id);

    // The frame loop's end-of-frame step: pending switches and background loads.
    static void ProcessPending();
    static void ResetStatics();
};

}  // namespace engine

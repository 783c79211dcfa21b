// Platform facts state.
#include "engine/platform/Application.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>

#ifndef BINGO_INSTALLED_SHIPPED_DIR
// Keeps the platform facts in one AppState, built on first use, that the getters and setters reach
// through State(). The two folder defaults come from the environment and the build, and stand
// until a setter replaces them or ResetStatics builds the state afresh. The state has no lock, so
// a setter must not overlap with other calls that use it; the quit flag is a separate atomic and
// can be raised from another thread.
#define BINGO_INSTALLED_SHIPPED_DIR "/usr/share/bingo-client/shipped"
#endif

namespace engine {
namespace {

struct AppState {
    RuntimePlatform platform = RuntimePlatform::Android;
    // Empty means that isMobilePlatform works the answer out from platform; a held value wins,
    // even false on Android.
    std::optional<bool> mobile;
    // Both folder defaults are worked out when an AppState is built, so a later change of HOME
    // goes unnoticed until ResetStatics.
    std::string persistent = Application::DefaultPersistentDataPath();
    std::string shipped = Application::DefaultStreamingAssetsPath();
    std::string version = "8.0.900";
    int targetFrameRate = 30;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    int sleepTimeout = Application::kSleepSystemSetting;
};

// A local static is built on the first call, so code running during static initialisation can
// already use it.
AppState& State() {
    static AppState state;
    return state;
}

// Kept out of AppState because an atomic can't be assigned from another one, which ResetStatics
// needs for the whole struct.
std::atomic<bool> g_quit{false};

}  // namespace

RuntimePlatform Application::platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }
bool Application::isMobilePlatform() {
    if (State().mobile) return *State().mobile;
    return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
}
void Application::SetMobilePlatform(std::optional<bool> mobile) { State().mobile = mobile; }
bool Application::isEditor() {
    return platform() == RuntimePlatform::WindowsEditor || platform() == RuntimePlatform::OSXEditor;
}

// The reference is to the live string: a later SetPersistentDataPath changes what its holder sees.
const std::string& Application::persistentDataPath() { return State().persistent; }
// Drops trailing slashes so that callers can append "/" and a name: "/data//" becomes "/data". The
// size test keeps a lone "/" as the root.
void Application::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    State().persistent = std::move(path);
}
const std::string& Application::streamingAssetsPath() { return State().shipped; }
void Application::SetStreamingAssetsPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    State().shipped = std::move(path);
}

std::string Application::DefaultPersistentDataPath() {
    // A variable that is set but empty counts as unset. With neither variable the folder is
    // relative, so it depends on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/bingo-client";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/bingo-client";
    return "./bingo-client-data";
}

std::string Application::DefaultStreamingAssetsPath() {
#ifdef BINGO_SOURCE_SHIPPED_DIR
    if (std::filesystem::is_directory(BINGO_SOURCE_SHIPPED_DIR)) return BINGO_SOURCE_SHIPPED_DIR;
#endif
    return BINGO_INSTALLED_SHIPPED_DIR;
}

const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }

NetworkReachability Application::internetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

int Application::sleepTimeout() { return State().sleepTimeout; }
void Application::SetSleepTimeout(int value) { State().sleepTimeout = value; }

void Application::OpenURL(const std::string& url) { State().openedUrls.push_back(url); }
const std::vector<std::string>& Application::openedUrls() { return State().openedUrls; }

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }

void Application::ResetStatics() {
    // Also forgets the opened URLs and the mobile override.
    State() = AppState{};
    g_quit = false;
}

const char* RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android: return "android";
        case RuntimePlatform::IPhonePlayer: return "iphone";
        case RuntimePlatform::WindowsPlayer: return "windows-player";
        case RuntimePlatform::WindowsEditor: return "windows-editor";
        case RuntimePlatform::OSXEditor: return "osx-editor";
    }
    return "?";
}

bool ParseRuntimePlatform(const std::string& text, RuntimePlatform& out) {
    // Compares against RuntimePlatformName, so both directions share one spelling. A new platform
    // needs a case there and an entry in this list; out keeps its value when nothing matches.
    for (auto p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsPlayer,
                   RuntimePlatform::WindowsEditor, RuntimePlatform::OSXEditor}) {
        if (text == RuntimePlatformName(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

}  // namespace engine

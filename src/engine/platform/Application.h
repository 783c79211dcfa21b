// Platform facts of the running application: identity, folders, version, frame rate, reachability and
// opened URLs. All settable, so that tests can play any platform.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, OSXEditor };

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    // Android and iPhone, unless set apart from the platform (a desktop run that plays a phone's layout).
    static bool isMobilePlatform();
    // Overrides the mobile flag; none: it follows the platform again.
    static void SetMobilePlatform(std::optional<bool> mobile);
    static bool isEditor();          // the two editor identities

    // Writable folder for downloaded content, caches, settings and logs. No trailing slash.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Read-only folder of the files shipped with the application ("assets.zip", "version.txt", ...).
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // Default persistent folder: $XDG_DATA_HOME/bingo-client, else ~/.local/share/bingo-client.
    static std::string DefaultPersistentDataPath();
    // Default shipped folder: the in-tree shipped/ of this build, or the installed copy.
    static std::string DefaultStreamingAssetsPath();

    static const std::string& version();
    static void SetVersion(std::string version);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // The screen-sleep setting: seconds before the screen dims, -1 never, -2 the system's own (the default).
    // Recorded only: nothing is drawn.
    static constexpr int kSleepNever = -1;
    static constexpr int kSleepSystemSetting = -2;
    static int sleepTimeout();
    static void SetSleepTimeout(int value);

    static void OpenURL(const std::string& url);  // recorded, never opened
    static const std::vector<std::string>& openedUrls();

    // Set when the application is asked to quit; the frame loop ends after the current frame.
    static void Quit();
    static bool quitRequested();

    static void ResetStatics();
};

const char* RuntimePlatformName(RuntimePlatform platform);
// Parses "android", "iphone", "windows-player", "windows-editor", "osx-editor"; false when unknown.
bool ParseRuntimePlatform(const std::string& text, RuntimePlatform& out);

}  // namespace engine

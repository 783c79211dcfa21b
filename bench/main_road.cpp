// The client's main road from launch to the hall scene "1Main" against the development server (run in this
// process on loopback): a first start from nothing (wall time, bytes the resource server sent) and warm
// starts with the content current (wall time beside the least the road's waits and frame-driven steps
// allow at 30 frames a second, the client's CPU time and peak RSS from wait4). The client is the real
// program, started as scripts/run.sh starts it: --dump, and the guest button pressed through --tap.
//   bench_main_road [warm runs, default 5]
#include "base/BuildSettings.h"
#include "devserver/DevServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    bool reached = false;
    double wallSeconds = 0;  // fork to the dump of the hall scene
    double cpuSeconds = 0;   // user + system of the client, to its exit right after
    long peakRssKb = 0;
    std::uint64_t bytes = 0;  // sent by the resource server during the run
};

Run RunClient(devserver::DevServer& server, const std::string& data) {
    Run r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    const std::uint64_t bytes0 = server.resource().BytesServed();
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        close(fds[0]);
        std::vector<std::string> args{BINGO_CLIENT_BIN, "--data-dir", data, "--shipped-dir", server.shippedDir(),
                                      "--ca-file", server.caFile(), "--dump", "--tap", "LoadCanvas/LoginUI/TouristBtn",
                                      "--seconds", "60"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char* line = nullptr;
    std::size_t cap = 0;
    while (getline(&line, &cap, in) > 0) {
        if (std::string(line).rfind("Scene \"1Main\"", 0) == 0) {
            r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            r.reached = true;
            kill(pid, SIGTERM);
            break;
        }
    }
    while (getline(&line, &cap, in) > 0) {
    }  // drain until the client exits
    free(line);
    fclose(in);
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    r.cpuSeconds = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.peakRssKb = ru.ru_maxrss;
    r.bytes = server.resource().BytesServed() - bytes0;
    return r;
}

// The least number of frames of a warm start, from the waits and frame-driven steps of the road in the
// code, with every request answered at once.
struct Step {
    const char* what;
    int frames;
};

std::vector<Step> LeastWarmRoad(int fps) {
    int barFrames = 0;  // the first loading screen's bar: +0.005 a frame from 0 until it reaches 0.05
    for (float fill = 0; fill < 0.05f; fill += 0.005f) ++barFrames;
    int loadingBar = 0;  // the load scene's bar: set to 0.98 when the hall is open, then +0.005 a frame to 1
    for (float fill = 0.98f; fill < 1.0f; fill += 0.005f) ++loadingBar;
    const auto seconds = [fps](double s) { return static_cast<int>(s * fps + 0.999); };
    return {
        {"first frame: \"BeforeLoad\" is switched to", 1},
        {"first loading screen's bar to 0.05 (0.005 a frame)", barFrames},
        {"background load of \"0Loading\" (progress 0.9, then the switch)", 1},
        {"LoadManager's first frame", 1},
        {"StartInit: 1 s before the version check", seconds(1.0)},
        {"server version.txt answered (completion on the next frame)", 1},
        {"FloatSystem.json answered; same version: tables loaded in that frame", 1},
        {"InitLoadAB: 0.2 s before the connections", seconds(0.2)},
        {"hall connection reported open", 1},
        {"bar from 0.98 to exactly 1 (hand-over in that frame)", loadingBar},
        {"guest button pressed (--tap) and the login sent", 1},
        {"login reply taken from the queue; the script asks for \"1Main\", switched at the frame's end", 1},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const int warmRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char pattern[] = "/tmp/bench_main_road.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path root(pattern);
    bingo::BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
    devserver::DevServerOptions o;
    o.stateDir = (root / "devserver").string();
    o.contentDir = std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content";
    o.buildSettingsFile = std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json";
    std::unique_ptr<devserver::DevServer> server;
    try {
        server = std::make_unique<devserver::DevServer>(o);
    } catch (const std::exception& e) {
        std::cerr << "bench_main_road: the development server did not start: " << e.what() << "\n";
        return 1;
    }
    const std::string data = (root / "data").string();

    const Run first = RunClient(*server, data);
    std::vector<Run> warm;
    for (int i = 0; i < warmRuns; ++i) warm.push_back(RunClient(*server, data));
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);

    const int fps = 30;
    int least = 0;
    std::printf("Least frames of a warm start at %d fps, from the road's waits and frame-driven steps:\n", fps);
    for (const Step& s : LeastWarmRoad(fps)) {
        std::printf("  %3d  %s\n", s.frames, s.what);
        least += s.frames;
    }
    const double leastSeconds = static_cast<double>(least) / fps;
    std::printf("  %3d  frames = %.3f s\n\n", least, leastSeconds);

    std::printf("First start from nothing: %s, wall %.3f s, %llu bytes downloaded, CPU %.0f ms, peak RSS %.1f MB\n",
                first.reached ? "hall reached" : "HALL NOT REACHED", first.wallSeconds,
                static_cast<unsigned long long>(first.bytes), first.cpuSeconds * 1000, first.peakRssKb / 1024.0);
    std::vector<double> walls;
    for (std::size_t i = 0; i < warm.size(); ++i) {
        const Run& r = warm[i];
        std::printf("Warm start %zu: %s, wall %.3f s (least %.3f s, +%.1f%%), CPU %.0f ms, peak RSS %.1f MB, "
                    "%llu bytes downloaded\n",
                    i + 1, r.reached ? "hall reached" : "HALL NOT REACHED", r.wallSeconds, leastSeconds,
                    (r.wallSeconds / leastSeconds - 1) * 100, r.cpuSeconds * 1000, r.peakRssKb / 1024.0,
                    static_cast<unsigned long long>(r.bytes));
        walls.push_back(r.wallSeconds);
    }
    std::sort(walls.begin(), walls.end());
    const double median = walls[walls.size() / 2];
    std::printf("Warm start median: wall %.3f s beside the least %.3f s (%+.1f%%)\n", median, leastSeconds,
                (median / leastSeconds - 1) * 100);
    bool ok = first.reached;
    for (const Run& r : warm) ok = ok && r.reached;
    return ok ? 0 : 1;
}

// bingo-devserver: the development servers of the client on one machine. See --help.
#include "devserver/DevServer.h"
#include "base/BuildSettings.h"
#include "engine/platform/Secret.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#ifndef BINGO_SOURCE_DIR
// Reads the options, checks the files they name, starts the development servers and then waits for
// signals on the main thread. Option and file errors end the program with 2 and a failed start
// with 1, before any signal is served. Signals are blocked before the servers start their threads,
// so that sigwait in the main loop receives them. SIGUSR1 and SIGUSR2 act on the running servers
// and the loop goes on; SIGINT and SIGTERM leave it and destroy them. This fallback makes the
// in-tree default paths relative to the working directory.
#define BINGO_SOURCE_DIR "."
#endif

namespace {

// The defaults named here are set in main and in DevServerOptions, so a changed default has to be
// changed in this text too.
const char* kUsage =
    "usage: bingo-devserver [options]\n"
    "Serves the sample content over https and the hall, social-contact and game servers on loopback ports.\n"
    "  --state DIR          state folder: CA, built content, shipped copy, ports, devserver.json\n"
    "                       (default $XDG_DATA_HOME/bingo-devserver)\n"
    "  --content DIR        sample content source (default the in-tree tools/devserver/content)\n"
    "  --shipped-dir DIR    the client's shipped folder, for its build-settings.json (default in-tree shipped/)\n"
    "  --host ADDR          address to listen on and to put in the address table (default 127.0.0.1)\n"
    "  --resource-port N, --hall-port N, --social-port N, --game-port N\n"
    "                       ports (default: those of the last run when free, else any free port)\n"
    "  --player FILE        the sample player of every login (default <content>/player.json)\n"
    "  --publish N          content version served at start, 1-based (default 1)\n"
    "  --ball-seconds S     the game server's pace: seconds between two called balls (default 1)\n"
    "  --log FILE           JSON log lines to FILE instead of standard output\n"
    "  --broker-port N      a local message broker's AMQPS port: the address table points the chat and club\n"
    "                       feeds at it (exchanges \"chat\" and \"club\") and the login reply carries its account\n"
    "  --broker-host NAME   the broker's host, as its certificate names it (default localhost)\n"
    "  --broker-user NAME, --broker-password-file FILE\n"
    "                       the broker account of the sample player (the password is read from the file's\n"
    "                       first line and never logged)\n"
    "Signals: SIGUSR1 publishes the next content version; SIGUSR2 pushes the achievement replies 134 (ids 1\n"
    "and 2) and the daily-task notice 158 (5) to every hall connection; SIGINT or SIGTERM stops.\n"
    "Once ready it writes <state>/devserver.json (ports, hostUrl, caFile, shippedDir).\n";

// Takes a whole decimal number from 1 to 65535 and leaves out untouched on failure. "8080" passes;
// "80x" stops at the x, and "0" and "70000" are out of range. A number too big for long is clamped
// by strtol and fails the range check as well. main also uses it for the 1-based content version
// of --publish.
bool Port(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v > 65535) return false;
    out = static_cast<int>(v);
    return true;
}

// Same contract as Port, for 0.01 to 60 seconds. The range is written as a negated "inside" test
// so that "nan", which strtod accepts, is refused: its comparisons are all false.
bool Seconds(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0.01 && v <= 60)) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    devserver::DevServerOptions o;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. Without HOME as well, the state folder lies under
    // the working directory.
    o.stateDir = xdg && *xdg ? std::string(xdg) + "/bingo-devserver"
                             : std::string(home ? home : ".") + "/.local/share/bingo-devserver";
    o.contentDir = std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content";
    std::string shipped = std::string(BINGO_SOURCE_DIR) + "/shipped";
    std::string logFile, brokerPasswordFile;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and steps i past it, so the loop doesn't
        // read it as an option. Returns false when the option is the last argument. The reference
        // a still names the option for the error message.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // Holds the text of a numeric option until Port or Seconds has checked it.
        std::string v;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--state") ok = value(o.stateDir);
        else if (a == "--content") ok = value(o.contentDir);
        else if (a == "--shipped-dir") ok = value(shipped);
        else if (a == "--host") ok = value(o.host);
        else if (a == "--player") ok = value(o.playerFile);
        else if (a == "--log") ok = value(logFile);
        else if (a == "--resource-port") ok = value(v) && Port(v, o.resourcePort);
        else if (a == "--hall-port") ok = value(v) && Port(v, o.hallPort);
        else if (a == "--social-port") ok = value(v) && Port(v, o.socialPort);
        else if (a == "--game-port") ok = value(v) && Port(v, o.gamePort);
        else if (a == "--ball-seconds") ok = value(v) && Seconds(v, o.round.ballSeconds);
        else if (a == "--publish") ok = value(v) && Port(v, o.publish);
        else if (a == "--broker-port") ok = value(v) && Port(v, o.broker.port);
        else if (a == "--broker-host") ok = value(o.broker.host) && !o.broker.host.empty();
        else if (a == "--broker-user") ok = value(o.broker.user);
        else if (a == "--broker-password-file") ok = value(brokerPasswordFile);
        else ok = false;
        // Reached for an unknown option, a missing value and a value that fails its check alike;
        // the message names the option, not the value.
        if (!ok) {
            std::cerr << "bingo-devserver: bad argument " << a << "\nTry 'bingo-devserver --help'.\n";
            return 2;
        }
    }
    // Port 0 means no broker, and then a user or password file given on the command line has no
    // effect.
    if (o.broker.port != 0) {
        if (o.broker.user.empty() || brokerPasswordFile.empty()) {
            std::cerr << "bingo-devserver: --broker-port needs --broker-user and --broker-password-file\n";
            return 2;
        }
        std::ifstream in(brokerPasswordFile);
        std::string line;
        if (!in || !std::getline(in, line) || line.empty()) {
            std::cerr << "bingo-devserver: can't read the broker password from " << brokerPasswordFile << "\n";
            return 2;
        }
        // getline leaves the carriage return of a file with Windows line ends, which would
        // otherwise become part of the password.
        if (line.back() == '\r') line.pop_back();
        o.broker.password = engine::Secret(line);
    }
    o.buildSettingsFile = shipped + "/build-settings.json";
    {
        std::ifstream in(shipped + "/version.txt");
        std::string line;
        // The version file is optional: if it is missing or its first line is empty, the default
        // of the options stays. The line is cut at the first space or carriage return, so "1.4.0
        // beta" gives "1.4.0"; with neither present the whole line is kept.
        if (in && std::getline(in, line) && !line.empty()) o.shippedVersion = line.substr(0, line.find_first_of("\r "));
    }
    // The frame and script scramble bytes come from the same build settings as the client's.
    if (!bingo::BuildSettings::Load(o.buildSettingsFile)) {
        std::cerr << "bingo-devserver: can't read " << o.buildSettingsFile << "\n";
        return 2;
    }
    // Declared before the server, which is given a pointer to it, so that the stream outlives the
    // server on each way out of main.
    std::ofstream logStream;
    if (!logFile.empty()) {
        // Opened for appending, so the lines of earlier runs are kept.
        logStream.open(logFile, std::ios::app);
        if (!logStream) {
            std::cerr << "bingo-devserver: can't write " << logFile << "\n";
            return 2;
        }
    }
    o.logOut = logFile.empty() ? &std::cout : &logStream;

    // Signals are taken by sigwait below; every thread started afterwards inherits the mask.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    // A signal that comes while the servers are starting stays pending and is taken by the first
    // sigwait, instead of ending the process halfway.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A write to a connection the peer has closed then fails with an error instead of killing the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<devserver::DevServer> server;
    try {
        server = std::make_unique<devserver::DevServer>(o);
        // Written after the constructor has returned, because the file's presence tells a waiting
        // script that the servers are ready and which ports they got.
        server->WriteStateFile();
    } catch (const std::exception& e) {
        std::cerr << "bingo-devserver: " << e.what() << "\n";
        return 1;
    }
    const auto& ep = server->endpoints();
    // These lines go to standard error because standard output may be carrying the JSON log.
    // Versions are numbered from 1 and the list from 0, so version 1 is found at index 0.
    std::cerr << "bingo-devserver: resource " << server->HostUrl() << "  hall " << ep.host << ":" << ep.hallPort
              << "  social " << ep.host << ":" << ep.socialPort << "  game " << ep.host << ":" << ep.gamePort
              << "\nbingo-devserver: CA " << server->caFile() << "  shipped copy " << server->shippedDir()
              << "\nbingo-devserver: serving content " << server->Versions().at(static_cast<std::size_t>(server->published() - 1))
              << " (SIGUSR1 publishes the next)\n";
    if (ep.broker.port != 0) {
        std::cerr << "bingo-devserver: chat and club feeds at " << ep.broker.host << ":" << ep.broker.port
                  << " as broker user " << ep.broker.user << "\n";
    }
    // Signals are handled one at a time as ordinary code on this thread, so the calls below may
    // lock, allocate and write files, which a signal handler must not do.
    while (true) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) continue;
        if (sig == SIGUSR2) {
            // Ids 1 and 2 and the task value 5 are the ones the usage text promises.
            server->hall().PushAchievements({1, 2}, 5);
            continue;
        }
        if (sig == SIGUSR1) {
            const int next = server->published() + 1;
            // With two versions and the second published, next is 3 and the request is just
            // logged; the servers go on with the second.
            if (next > static_cast<int>(server->Versions().size())) {
                server->log().Event("devserver", "no further content version to publish");
                continue;
            }
            server->Publish(next);
            // The state file is written again after each publish, so that it follows the server's
            // current state.
            server->WriteStateFile();
            continue;
        }
        // Of the four signals in the set, SIGINT and SIGTERM are the two left here.
        break;
    }
    // Destroys the servers while the log stream is still open, so events logged during shutdown
    // still reach it.
    server.reset();
    return 0;
}

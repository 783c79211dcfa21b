// The command line of bingo-client: folders, platform identity, frame rate, how long to run, tree dumps,
// and the development options (resource server, an extra trusted CA, scheduled taps, a sample account for
// the sign-in stand-ins, a picture for the gallery stand-in).
// Parsing never exits or prints: a bad argument is an error text for the caller.
#pragma once

#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Application.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ClientOptions {
    std::optional<std::string> dataDir;     // --data-dir
    std::optional<std::string> shippedDir;  // --shipped-dir
    std::optional<RuntimePlatform> platform;  // --platform
    int fps = 30;                           // --fps, 1..240
    std::optional<std::int64_t> frames;     // --frames N (N >= 1)
    std::optional<double> seconds;          // --seconds S (S > 0)
    bool dump = false;                      // --dump
    std::optional<std::string> hostUrl;     // --host-url: "http://" or "https://" address
    std::optional<std::string> caFile;      // --ca-file; refused with an "http://" --host-url
    std::vector<TapSpec> taps;              // --tap PATH[@SECONDS], repeatable
    std::optional<std::string> signInSample;  // --sign-in-sample
    std::optional<std::string> galleryPicture;  // --gallery-picture
    bool help = false;                      // --help / -h
};

struct ParsedCommandLine {
    ClientOptions options;
    std::string error;  // empty when the arguments are good
    bool ok() const { return error.empty(); }
};

// args without the program name. Options take "--name value" or "--name=value"; numbers are read in the
// "C" locale; --frames and --seconds exclude each other.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string CommandLineUsage();

}  // namespace engine

// Command-line parsing for bingo-client.
#include "engine/platform/CommandLine.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Turns the argument list into options in one pass from left to right and stops at the first bad
// argument with an error text. An argument that starts with "--" is split at its first "=", and
// the branch for its name takes the value from there or from the next argument. Numbers go through
// ParseNumber, while platform names and taps go to their own parsers. Rules between two options
// are checked after the loop, because options may come in any order.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // from_chars stops at the first character that doesn't fit, so the end test refuses "30fps".
    // It also takes no leading space or plus sign, and reports a number too large for T through
    // ec.
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// The defaults and ranges in this text are written by hand: a change to ClientOptions or to a
// check in ParseCommandLine must be repeated here.
std::string CommandLineUsage() {
    return "Usage: bingo-client [options]\n"
           "  --data-dir DIR      persistent data folder (default $XDG_DATA_HOME/bingo-client)\n"
           "  --shipped-dir DIR   folder of the files shipped with the application\n"
           "  --platform NAME     android, iphone, windows-player, windows-editor or osx-editor (default android)\n"
           "  --fps N             target frame rate, 1 to 240 (default 30)\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds\n"
           "  --dump              print the scene tree at each scene change and at exit\n"
           "  --help              show this text\n"
           "Development options:\n"
           "  --host-url URL      resource server root (http:// or https://) in place of the build setting\n"
           "                      \"HostUrl\"; the address table's row never replaces it (its hall and\n"
           "                      social-contact addresses still apply)\n"
           "  --ca-file PEM       trust one more CA for https (verification stays on); refused for an\n"
           "                      http:// resource server\n"
           "  --tap PATH[@S]      press the object at PATH (\"Root/Child/Button\") through the event system,\n"
           "                      S seconds after start (default 0) or as soon as it is shown; repeatable,\n"
           "                      pressed in the order given. The guest sign-in button of the login screen:\n"
           "                      LoadCanvas/LoginUI/TouristBtn\n"
           "  --sign-in-sample F  JSON sample account the Facebook and Apple sign-in stand-ins answer with\n"
           "  --gallery-picture F picture file (PNG or JPEG) the gallery picker stand-in answers a browse with\n"
           "Without --frames or --seconds the client runs until SIGINT or SIGTERM.\n";
}

// On an error the options still hold what was read before it, so callers test ok() first. A
// repeated option replaces the earlier value ("--fps 30 --fps 60" gives 60), except --tap, which
// adds to the list.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    auto& o = result.options;
    // Returns a copy of result with the error filled in, so "return fail(...)" ends the whole
    // parse.
    auto fail = [&result](std::string text) {
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Tells "--data-dir=" (a value that is empty) from "--data-dir" (the value is the next
        // argument).
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            // Later equal signs stay in the value: "--tap=A=B" gives the name "--tap" and the
            // value "A=B".
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        }
        // Moves the loop's own index past the value, so that it isn't read as an option next. The
        // next argument is taken whatever it looks like, which lets "--seconds -5" reach the range
        // check and its error text.
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // Makes "--dump=false" an error instead of switching the dump on.
        auto flagOnly = [&]() { return !inlineValue; };

        std::string v;
        if (name == "--help" || name == "-h") {
            if (!flagOnly()) return fail(name + " takes no value");
            // Parsing goes on after --help, so a bad argument behind it still gives an error.
            o.help = true;
        } else if (name == "--dump") {
            if (!flagOnly()) return fail("--dump takes no value");
            o.dump = true;
        } else if (name == "--data-dir" || name == "--shipped-dir") {
            if (!value(v)) return fail(name + " needs a folder");
            // Reached by "--data-dir=" or by an empty argument, both of which count as a value for
            // the lambda above.
            if (v.empty()) return fail(name + " needs a folder, not an empty text");
            (name == "--data-dir" ? o.dataDir : o.shippedDir) = v;
        } else if (name == "--platform") {
            if (!value(v)) return fail("--platform needs a name");
            RuntimePlatform p{};
            if (!ParseRuntimePlatform(v, p)) {
                return fail("unknown platform \"" + v +
                            "\" (expected android, iphone, windows-player, windows-editor or osx-editor)");
            }
            o.platform = p;
        } else if (name == "--fps") {
            int fps = 0;
            if (!value(v)) return fail("--fps needs a number");
            // "30.5" fails here too: reading a whole number stops at the point, before the end of
            // the text.
            if (!ParseNumber(v, fps) || fps < 1 || fps > 240) return fail("--fps must be a whole number from 1 to 240, not \"" + v + "\"");
            o.fps = fps;
        } else if (name == "--frames") {
            std::int64_t frames = 0;
            if (!value(v)) return fail("--frames needs a number");
            if (!ParseNumber(v, frames) || frames < 1) return fail("--frames must be a whole number of at least 1, not \"" + v + "\"");
            o.frames = frames;
        } else if (name == "--seconds") {
            double seconds = 0;
            if (!value(v)) return fail("--seconds needs a number");
            // from_chars reads "inf" and "nan" as doubles, and a NaN would pass the comparison
            // with 0, hence the separate finite test. "1e3" is accepted as 1000.
            if (!ParseNumber(v, seconds) || !std::isfinite(seconds) || seconds <= 0) {
                return fail("--seconds must be a number above 0, not \"" + v + "\"");
            }
            o.seconds = seconds;
        } else if (name == "--host-url") {
            if (!value(v)) return fail("--host-url needs an address");
            if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                return fail("--host-url must start with http:// or https://, not \"" + v + "\"");
            }
            while (v.size() > 1 && v.back() == '/' && v[v.size() - 2] != '/') v.pop_back();
            o.hostUrl = v;
        } else if (name == "--ca-file" || name == "--sign-in-sample" || name == "--gallery-picture") {
            if (!value(v)) return fail(name + " needs a file");
            if (v.empty()) return fail(name + " needs a file, not an empty text");
            (name == "--ca-file" ? o.caFile : name == "--sign-in-sample" ? o.signInSample : o.galleryPicture) = v;
        } else if (name == "--tap") {
            if (!value(v)) return fail("--tap needs an object path");
            std::string why;
            auto tap = ScheduledTaps::Parse(v, &why);
            if (!tap) return fail(why);
            // Appended in argument order, which is the order the taps are pressed in.
            o.taps.push_back(std::move(*tap));
        } else {
            // Quotes the argument as given, with any "=value" part that was cut from name.
            return fail("unknown argument \"" + args[i] + "\"");
        }
    }
    if (o.frames && o.seconds) return fail("--frames and --seconds can't be used together");
    // Applies just when both options are given; a CA file without --host-url passes.
    if (o.caFile && o.hostUrl && o.hostUrl->rfind("http://", 0) == 0) {
        return fail("--ca-file trusts a CA for https only; the resource server \"" + *o.hostUrl +
                    "\" is plain http");
    }
    return result;
}

}  // namespace engine

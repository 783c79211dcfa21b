// bundle-pack: builds a ".abpack" bundle from a folder, or a package's manifest bundle from bundles.
//   bundle-pack [--name NAME] [--dep BUNDLE]... [--level N] <folder> <out.abpack>
//   bundle-pack --manifest [--name NAME] <out> <bundle.abpack>...
#include "engine/assets/BundlePacker.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Returns 2 so that a bad command line can end main with "return Usage()". This keeps it apart
// from 1, which means that packing failed.
int Usage() {
    std::fprintf(stderr,
                 "usage: bundle-pack [--name NAME] [--dep BUNDLE]... [--level 0-9] <folder> <out.abpack>\n"
                 "       bundle-pack --manifest [--name NAME] <out> <bundle.abpack>...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    engine::BundlePackOptions options;
    bool manifest = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves the loop index past it, so it isn't read again as an
        // option or path. At the end of the list it gives null.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--manifest") {
            manifest = true;
        } else if (arg == "--name" || arg == "--dep" || arg == "--level") {
            const char* v = value();
            if (v == nullptr) return Usage();
            if (arg == "--name") options.name = v;
            if (arg == "--dep") options.dependencies.emplace_back(v);
            if (arg == "--level") {
                char* end = nullptr;
                const long level = std::strtol(v, &end, 10);
                // The end pointer must have reached the end of the text, so "6x" is refused and
                // not read as 6.
                if (*end != '\0' || level < 0 || level > 9) return Usage();
                options.level = static_cast<int>(level);
            }
        } else if (arg == "--help" || arg == "-h") {
            // Asked-for help is no error, so the 2 that Usage returns is dropped.
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    std::string error;
    bool ok = false;
    if (manifest) {
        // The first path is the output and the rest are bundles, so a manifest of no bundles gets
        // past this check.
        if (positional.size() < 1) return Usage();
        // Without --name the manifest is named after its output file: "out/UI" gives "UI".
        const std::string name =
            options.name.empty() ? std::filesystem::path(positional[0]).filename().string() : options.name;
        ok = engine::PackManifestBundle(positional[0], name, {positional.begin() + 1, positional.end()}, &error);
    } else {
        if (positional.size() != 2) return Usage();
        ok = engine::PackBundleFolder(positional[0], positional[1], options, &error);
    }
    if (!ok) {
        std::fprintf(stderr, "bundle-pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

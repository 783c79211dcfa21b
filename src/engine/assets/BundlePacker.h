// Builds bundle files: a folder of asset files into one ".abpack", and a package's manifest bundle from
// its bundles. Used by tools/bundle-pack and by tests that make fixtures.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct BundlePackOptions {
    std::string name;                       // bundle name; default: the output file's name
    std::vector<std::string> dependencies;  // ordered; added to those of a folder's own bundle.json
    int level = 6;                          // deflate level 1..9, 0 stores
};

// Packs every file under folder (".meta" files skipped). With a "bundle.json" in the folder its assets are
// used as written (every "file" must exist); without one an asset is made for every file by its ending
// (images: Texture2D and Sprite; ".view.json": GameObject; text endings: TextAsset), named after the file
// without its ending. False with the reason in *error; the output is replaced only on success.
bool PackBundleFolder(const std::string& folder, const std::string& outFile, const BundlePackOptions& options,
                      std::string* error = nullptr);

// Writes the manifest bundle name listing every bundle file given (its name and dependencies as its own
// bundle.json says), in the order given.
bool PackManifestBundle(const std::string& outFile, const std::string& name,
                        const std::vector<std::string>& bundleFiles, std::string* error = nullptr);

}  // namespace engine

// Bundle packing on libzip.
#include "engine/assets/BundlePacker.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/AssetTypes.h"
#include "engine/platform/SafePath.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace engine {
namespace {

// Writes zip bundles whose bundle.json describes the assets inside, either from a folder or as a
// manifest that lists other bundles. Folder packing lists the files, checks their names, takes or
// builds the description and then completes its name and dependencies. Manifest packing reads the
// description back out of each bundle it is given. Both end in WriteZip, which adds the
// description first and the files after it. The helper here fills the optional error string and
// returns false, so a failing step can leave its function in one statement.
bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// Paths are relative with forward slashes, the form used both for zip entry names and for matching
// an asset's "file". Only the top bundle.json is skipped, because WriteZip adds that entry itself;
// "sub/bundle.json" is kept.
std::vector<std::string> FilesOf(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string rel = fs::relative(it->path(), folder, ec).generic_string();
        if (rel == "bundle.json" || it->path().extension() == ".meta") continue;
        out.push_back(rel);
    }
    // Directory order is unspecified, so sorting is needed for the same folder to give the same
    // entry order and the same bytes.
    std::sort(out.begin(), out.end());
    return out;
}

constexpr time_t kEntryTime = 946684800;  // 2000-01-01 00:00:00 UTC

bool WriteZip(const std::string& outFile, const std::string& description, const fs::path& folder,
              const std::vector<std::string>& files, int level, std::string* error) {
    std::error_code ec;
    if (fs::path(outFile).has_parent_path()) fs::create_directories(fs::path(outFile).parent_path(), ec);
    int err = 0;
    // ZIP_TRUNCATE ignores what an existing file holds, but nothing is written until zip_close, so
    // the zip_discard on each error path leaves the old file as it was.
    zip_t* za = zip_open(outFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (za == nullptr) return Fail(error, "cannot create " + outFile);
    // Every entry gets one fixed time, so that the same files always pack to the same bytes (a content
    // list's hash of a bundle packed again must still match the copy a client already has).
    auto compress = [&](zip_int64_t index) {
        zip_file_set_mtime(za, static_cast<zip_uint64_t>(index), kEntryTime, 0);
        // Other levels are clamped to what deflate takes: 12 becomes 9 and -3 becomes 1.
        if (level == 0) {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        } else {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     static_cast<zip_uint32_t>(std::clamp(level, 1, 9)));
        }
    };
    // The description must outlive zip_close, which reads the buffer.
    zip_source_t* desc = zip_source_buffer(za, description.data(), description.size(), 0);
    zip_int64_t index = zip_file_add(za, "bundle.json", desc, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful zip_file_add takes over the source; after a failed one it still belongs to
        // the caller and must be freed here.
        zip_source_free(desc);
        zip_discard(za);
        return Fail(error, "cannot add bundle.json");
    }
    compress(index);
    for (const auto& f : files) {
        // Start 0 and length -1 take the whole file. Its contents are read in zip_close, so the
        // folder must stay unchanged until then.
        zip_source_t* src = zip_source_file(za, (folder / f).c_str(), 0, -1);
        index = src ? zip_file_add(za, f.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            zip_discard(za);
            return Fail(error, "cannot add " + f);
        }
        compress(index);
    }
    if (zip_close(za) != 0) {
        // The message belongs to za, so it is copied before zip_discard frees both. A failed
        // zip_close leaves za for the caller to free.
        const std::string why = zip_strerror(za);
        zip_discard(za);
        return Fail(error, "cannot write " + outFile + ": " + why);
    }
    return true;
}

// Cuts the folders and the registered ending: "ui/shop.view.json" gives "shop". With no registered
// ending the whole file name stays, as in "data.bin".
std::string StemFor(const std::string& rel) {
    const std::string ext = AssetTypes::ExtensionOf(rel);
    std::string base = fs::path(rel).filename().string();
    return base.substr(0, base.size() - ext.size());
}

}  // namespace

bool PackBundleFolder(const std::string& folder, const std::string& outFile, const BundlePackOptions& options,
                      std::string* error) {
    const fs::path root(folder);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return Fail(error, "no folder " + folder);
    const auto files = FilesOf(root);
    for (const auto& f : files) {
        if (!SafePath::IsSafe(f)) return Fail(error, "refused file name " + f);
    }
    nlohmann::json doc;
    if (fs::exists(root / "bundle.json", ec)) {
        std::ifstream in(root / "bundle.json", std::ios::binary);
        // With exceptions off, malformed text parses to a discarded value, which is not an object
        // and so takes the error return below.
        doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object()) return Fail(error, "bundle.json in " + folder + " is not a JSON object");
        if (doc.contains("assets")) {
            if (!doc["assets"].is_array()) return Fail(error, "\"assets\" is not a list");
            for (const auto& a : doc["assets"]) {
                if (!a.is_object() || !a.contains("name") || !a.contains("type")) {
                    return Fail(error, "an asset without a name or a type");
                }
                // "file" is optional, as a sprite may name a "texture" instead. When given, it
                // must equal a listed path, so a ".meta" file or the top bundle.json is refused.
                if (a.contains("file") &&
                    (!a["file"].is_string() ||
                     std::find(files.begin(), files.end(), a["file"].get<std::string>()) == files.end())) {
                    return Fail(error, "asset " + a["name"].dump() + ": its file is not in the folder");
                }
            }
        }
    } else {
        doc = nlohmann::json::object();
        nlohmann::json assets = nlohmann::json::array();
        for (const auto& f : files) {
            // One file can make several assets: "icons/coin.png" becomes a Texture2D and a Sprite,
            // both named "coin". A file without a type makes none but is still packed.
            for (const auto& type : AssetTypes::TypesForFile(f)) {
                if (type == "AssetBundleManifest") continue;
                assets.push_back({{"name", StemFor(f)}, {"type", type}, {"file", f}});
            }
        }
        doc["assets"] = std::move(assets);
    }
    // The name comes from the options first, then from the folder's bundle.json, then from the
    // output file: "out/ui.abpack" gives "ui.abpack".
    if (!options.name.empty()) {
        doc["name"] = options.name;
    } else if (!doc.contains("name")) {
        doc["name"] = fs::path(outFile).filename().string();
    }
    if (!doc.contains("dependencies")) doc["dependencies"] = nlohmann::json::array();
    for (const auto& d : options.dependencies) doc["dependencies"].push_back(d);
    return WriteZip(outFile, doc.dump(2), root, files, options.level, error);
}

bool PackManifestBundle(const std::string& outFile, const std::string& name,
                        const std::vector<std::string>& bundleFiles, std::string* error) {
    nlohmann::json bundles = nlohmann::json::array();
    for (const auto& file : bundleFiles) {
        int err = 0;
        // The archive is only read, so discarding it is enough to close it, and the unique_ptr
        // does so on every return from the loop.
        std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(file.c_str(), ZIP_RDONLY, &err), &zip_discard);
        if (!za) return Fail(error, "cannot open " + file);
        zip_stat_t st;
        zip_stat_init(&st);
        // The size limit is 16 * 1024 * 1024 = 16777216 bytes, checked before a string of that
        // size is allocated.
        if (zip_stat(za.get(), "bundle.json", 0, &st) != 0 || st.size > (16u << 20)) {
            return Fail(error, file + " has no bundle.json");
        }
        zip_file_t* zf = zip_fopen_index(za.get(), st.index, 0);
        std::string text(static_cast<std::size_t>(st.size), '\0');
        const zip_int64_t n = zf ? zip_fread(zf, text.data(), st.size) : -1;
        if (zf) zip_fclose(zf);
        // Catches a failed open (n is -1) as well as a short read.
        if (n != static_cast<zip_int64_t>(st.size)) return Fail(error, "cannot read bundle.json of " + file);
        const auto doc = ParseJson(text).value_or(nlohmann::json());
        if (!doc.is_object() || !doc.contains("name")) return Fail(error, "bad bundle.json in " + file);
        bundles.push_back({{"name", doc["name"]},
                           {"dependencies", doc.value("dependencies", nlohmann::json::array())}});
    }
    nlohmann::json doc = {{"name", name},
                          {"dependencies", nlohmann::json::array()},
                          {"assets", nlohmann::json::array()},
                          {"manifest", {{"bundles", std::move(bundles)}}}};
    // With no files to add, the folder argument is not used. The "manifest" object has the shape
    // LoadManifest accepts inline.
    return WriteZip(outFile, doc.dump(2), fs::path("."), {}, 6, error);
}

}  // namespace engine

// The content build of the development server.
#include "devserver/ContentBuilder.h"

#include "content/MyIO.h"
#include "content/PackageVersion.h"
#include "engine/assets/BundlePacker.h"
#include "engine/platform/SafePath.h"
#include "net/CryptologyHelper.h"

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace devserver {
namespace {

// Reads in binary, so the hashes are taken over the exact bytes. An empty file gives an empty
// string: the insertion then marks only the string stream as failed, and that state isn't looked
// at.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("can't read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes beside the target and then renames, so someone reading the path meets the old file or the
// new one but not a half-written one. The inner block closes the stream first, which flushes the
// bytes before the rename.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("can't write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// Text without a line break is taken whole, since substr accepts npos as a length. Trailing
// carriage returns and spaces are cut so that a CRLF file gives a clean version.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Ends the last line too with CRLF. ListedFiles takes the carriage return off again when it reads
// such a table.
std::string Csv(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// "UI/main.abpack" gives "UI", and a path without a slash gives an empty string. LastPart is the
// other half and then returns the whole path.
std::string Folder(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}
std::string LastPart(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

const std::string kOnDemand = "ondemand/";

// One source file of the merged tree: where it is and the version folder (1-based) it comes from.
struct Source {
    fs::path path;
    int layer = 0;
};

// The merged tree of v1..vn: relative path -> the newest folder's file.
std::map<std::string, Source> Merge(const std::string& content, int n) {
    std::map<std::string, Source> merged;
    // Going upwards matters: a later folder's assignment replaces the entry of an earlier one,
    // layer number included. The map also sorts the paths, so the order of rows doesn't depend on
    // how the disk lists its files.
    for (int layer = 1; layer <= n; ++layer) {
        const fs::path root = fs::path(content) / ("v" + std::to_string(layer));
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            // Only the "version.txt" at the top of a version folder is left out. One deeper in the
            // tree is ordinary content.
            if (rel == "version.txt" || LastPart(rel).ends_with(".meta") || LastPart(rel).starts_with(".")) continue;
            // Check returns the reason for a refusal, and an empty string means that the path is
            // accepted. One refused path stops the whole build.
            if (const std::string why = engine::SafePath::Check(rel); !why.empty()) {
                throw std::runtime_error("content file refused: " + rel + ": " + why);
            }
            merged[rel] = {entry.path(), layer};
        }
    }
    return merged;
}

}  // namespace

ContentBuilder::ContentBuilder(std::string contentDir, std::string wwwDir, Endpoints endpoints, JsonLog& log)
    : content_(std::move(contentDir)), www_(std::move(wwwDir)), endpoints_(std::move(endpoints)), log_(log) {}

// Gives SHA-1 as upper-case byte pairs joined by dashes: bytes 3F and A0 become "3F-A0", and the
// full digest has 59 characters. This is the form used in the Hash column of the content list.
std::string ContentBuilder::HashText(const std::string& bytes) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) {
        if (i > 0) out += '-';
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Folders are counted from v1 up to the first one without a "version.txt", so a v3 without a v2 is
// not seen. Versions must grow strictly, and an empty result throws, so callers get at least one
// entry. Folder vN is at index N − 1.
std::vector<std::string> ContentBuilder::Versions() const {
    std::vector<std::string> versions;
    for (int n = 1;; ++n) {
        const fs::path file = fs::path(content_) / ("v" + std::to_string(n)) / "version.txt";
        if (!fs::is_regular_file(file)) break;
        const std::string v = FirstLine(ReadFile(file));
        if (!bingo::PackageVersion::Parse(v)) throw std::runtime_error(file.string() + " holds no dotted version");
        if (!versions.empty() && !bingo::PackageVersion::IsGreater(v, versions.back())) {
            throw std::runtime_error(file.string() + ": version " + v + " does not grow");
        }
        versions.push_back(v);
    }
    if (versions.empty()) throw std::runtime_error("no content version under " + content_);
    return versions;
}

// The chat and club strings each fill three columns: host, port and channel. With them the row has
// 14 fields, matching the header. Nothing is quoted, so a comma inside a host or exchange name
// would shift the columns after it.
std::string ContentBuilder::AddressTable() const {
    const std::string& h = endpoints_.host;
    const std::string res = endpoints_.ResourceUrl();
    // The feeds: the broker's AMQPS listener with its exchanges, or placeholders when there is no broker.
    const BrokerEndpoint& b = endpoints_.broker;
    const std::string chat = b.port != 0 ? b.host + "," + std::to_string(b.port) + "," + b.chatExchange
                                         : h + ",5672,global";
    const std::string club = b.port != 0 ? b.host + "," + std::to_string(b.port) + "," + b.clubExchange
                                         : h + ",5672,club";
    return Csv({"Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,"
                "ChatChannel,ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl",
                "1," + res + "," + h + "," + std::to_string(endpoints_.hallPort) + "," + res + "/upload," + h + "," +
                    std::to_string(endpoints_.socialPort) + "," + chat + "," + club + "," + res + "/headImage/"});
}

void ContentBuilder::BuildAll() {
    const auto versions = Versions();
    for (int n = 1; n <= static_cast<int>(versions.size()); ++n) BuildVersion(n);
}

// Builds version n, counted from 1, as a complete tree of its own. An n outside the known versions
// throws from at() before anything is deleted. The order below is bound by data: bundles must be
// packed before their manifests and hashes, and their versions must be known before the float
// manifest and the content list are written.
void ContentBuilder::BuildVersion(int n) {
    const auto versions = Versions();
    const std::string version = versions.at(static_cast<std::size_t>(n - 1));
    // A file carries the version of the folder that last supplied it, not that of the build. If v3
    // is built and a table last changed in v1, its row still shows the version of v1.
    auto layerVersion = [&](int layer) { return versions.at(static_cast<std::size_t>(layer - 1)); };
    const fs::path root = fs::path(www_) / version;
    // The old output must go completely: files dropped from the content would otherwise still be
    // served, and making the "ios" link at the end fails if it already exists.
    fs::remove_all(root);
    const fs::path out = root / "android";
    const fs::path staging = fs::path(www_) / ".staging" / version;
    // Leftovers of a build that stopped halfway would otherwise be packed into the scripts or
    // bundles.
    fs::remove_all(staging);
    fs::create_directories(out);

    const auto merged = Merge(content_, n);
    // Content list rows in a fixed order: tables, then bundles, then other files.
    struct Row {
        std::string fileName, manifest, version, hash;
    };
    std::vector<Row> tables, bundleRows, others;
    std::map<std::string, std::vector<Source>> bundleFolders;  // "bundles/<dir>" -> its files
    // The newest layer among a folder's files. One changed file gives the whole bundle the newer
    // version, because the bundle is delivered as one file.
    std::map<std::string, int> bundleLayer;
    std::optional<Source> floatTemplate;

    std::set<std::string> onDemandFolders;  // bundle folders served but not listed
    for (const auto& [merged_rel, src] : merged) {
        // "ondemand/" holds packages fetched when a screen asks for them: served, not in the content list.
        const bool onDemand = merged_rel.starts_with(kOnDemand);
        // The prefix is dropped for the served path: "ondemand/config/a.csv" is written as
        // "config/a.csv".
        const std::string rel = onDemand ? merged_rel.substr(kOnDemand.size()) : merged_rel;
        if (rel.starts_with("LuaScript/")) continue;
        if (rel.starts_with("bundles/")) {
            // The search starts after "bundles/", which is 8 characters long. In
            // "bundles/shop/icon.png" it finds the slash at 12, so the bundle folder is
            // "bundles/shop".
            const auto second = rel.find('/', 8);
            if (second == std::string::npos) throw std::runtime_error("a file directly under bundles/: " + rel);
            // The key keeps the "ondemand/" prefix. It is compared with merged paths further down,
            // and it holds apart two folders of the same name inside and outside "ondemand/".
            const std::string key = (onDemand ? kOnDemand : std::string()) + rel.substr(0, second);
            bundleFolders[key].push_back(src);
            bundleLayer[key] = std::max(bundleLayer[key], src.layer);
            if (onDemand) onDemandFolders.insert(key);
            continue;
        }
        if (rel == "FloatSystem.json") {
            // Put aside, because the versions it needs are known only after the bundles are
            // packed.
            floatTemplate = src;
            continue;
        }
        if (rel == "config/AllVersion.csv" || rel == "config/Mod_Ip.csv") continue;  // written below
        const std::string bytes = ReadFile(src.path);
        WriteFile(out / rel, bytes);
        if (onDemand) continue;
        // The hash is taken from the same bytes that were just written, so list and file agree.
        Row row{rel, "", layerVersion(src.layer), HashText(bytes)};
        (rel.starts_with("config/") ? tables : others).push_back(row);
    }
    {
        const std::string ip = AddressTable();
        WriteFile(out / "config/Mod_Ip.csv", ip);
        // This table is generated, so it has no layer of its own and is listed with the version of
        // v1 whichever version is built. A change of address shows in its hash alone.
        tables.push_back({"config/Mod_Ip.csv", "", layerVersion(1), HashText(ip)});
    }

    // Scripts: every file scrambled, entries relative to "LuaScript/".
    {
        const fs::path luaStage = staging / "LuaScript";
        // Made before the loop, so the folder to compress exists even when the content has no
        // scripts.
        fs::create_directories(luaStage);
        for (const auto& [rel, src] : merged) {
            if (!rel.starts_with("LuaScript/")) continue;
            // The bytes are changed in place in this copy, and the source file stays readable.
            std::string bytes = ReadFile(src.path);
            bingo::CryptologyHelper::LuaFileEncrypt(
                std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
            // Cuts off "LuaScript/", which is 10 characters long.
            WriteFile(luaStage / rel.substr(10), bytes);
        }
        if (!bingo::MyIO::Zip::CompressionDirectory(luaStage.string(), "", (out / "LuaScript.zip").string(), 6,
                                                    {luaStage.string()})) {
            throw std::runtime_error("LuaScript.zip could not be written");
        }
    }

    // Bundles: each folder packed to the path its bundle.json names; one manifest bundle per served folder.
    std::map<std::string, std::vector<std::string>> byServedFolder;  // served folder -> bundle files
    std::map<std::string, int> servedLayer;
    std::set<std::string> unlisted;  // served bundle paths left out of the content list
    for (const auto& [key, files] : bundleFolders) {
        const fs::path folder = files.front().path.parent_path();
        // The folder as merged: files of later versions replace earlier ones.
        const fs::path stage = staging / key;
        for (const auto& [rel, src] : merged) {
            // The slash after the key keeps "bundles/shop" from also taking the files of
            // "bundles/shop2".
            if (rel.starts_with(key + "/")) {
                fs::create_directories((stage / rel.substr(key.size() + 1)).parent_path());
                fs::copy_file(src.path, stage / rel.substr(key.size() + 1), fs::copy_options::overwrite_existing);
            }
        }
        // Parsing is told not to throw. Broken JSON gives a value that is no object, so the name
        // stays empty and the error below reports the folder concerned.
        const auto desc = nlohmann::json::parse(ReadFile(stage / "bundle.json"), nullptr, false);
        const std::string name = desc.is_object() ? desc.value("name", std::string()) : std::string();
        // The name needs a slash because its folder part becomes the name of the manifest bundle:
        // "UI/main.abpack" belongs to the manifest "UI/UI".
        if (name.empty() || !name.ends_with(".abpack") || name.find('/') == std::string::npos ||
            !engine::SafePath::IsSafe(name)) {
            throw std::runtime_error(key + "/bundle.json: \"name\" must be a safe path like Folder/name.abpack");
        }
        std::string error;
        if (!engine::PackBundleFolder(stage.string(), (out / name).string(), {}, &error)) {
            throw std::runtime_error("bundle " + key + " not packed: " + error);
        }
        byServedFolder[Folder(name)].push_back((out / name).string());
        // Stored under the served name, since the next loop knows the bundles by their served
        // paths and no longer by source folder.
        servedLayer[name] = bundleLayer[key];
        if (onDemandFolders.count(key) != 0) unlisted.insert(name);
        (void)folder;
    }
    std::map<std::string, std::string> bundleVersion;  // served path -> version
    // A second loop, because a manifest takes the full list of bundles in its folder and several
    // source folders may pack into the same one. On-demand bundles are part of the manifest as
    // well.
    for (const auto& [folder, files] : byServedFolder) {
        const std::string manifest = LastPart(folder);
        std::string error;
        if (!engine::PackManifestBundle((out / folder / manifest).string(), manifest, files, &error)) {
            throw std::runtime_error("manifest bundle of " + folder + " not written: " + error);
        }
        for (const auto& file : files) {
            const std::string rel = fs::relative(file, out).generic_string();
            // Recorded before the unlisted bundles are skipped, so the float manifest can also
            // name an on-demand bundle.
            bundleVersion[rel] = layerVersion(servedLayer[rel]);
            if (unlisted.count(rel) != 0) continue;
            bundleRows.push_back({rel, manifest, bundleVersion[rel], HashText(ReadFile(file))});
        }
    }

    // Float-system manifest: the template with each asset's version; its bundles are not in the content list.
    nlohmann::ordered_json floatManifest = nlohmann::ordered_json::array();
    std::set<std::string> floatFiles;
    if (floatTemplate) {
        // The ordered JSON type keeps the keys in the order of the template. Without a template an
        // empty array is written.
        floatManifest = nlohmann::ordered_json::parse(ReadFile(floatTemplate->path), nullptr, false);
        if (!floatManifest.is_array()) throw std::runtime_error("FloatSystem.json is not a JSON array");
        for (auto& system : floatManifest) {
            for (auto& asset : system.at("assets")) {
                const std::string file = asset.at("FileName").get<std::string>();
                const auto v = bundleVersion.find(file);
                if (v == bundleVersion.end()) throw std::runtime_error("FloatSystem.json names no bundle: " + file);
                // Sets the version from the packed bundle, replacing any version that the template
                // holds. An asset whose bundle wasn't packed stops the build.
                asset["Version"] = v->second;
                floatFiles.insert(file);
            }
        }
    }
    WriteFile(out / "FloatSystem.json", floatManifest.dump(1, '\t'));

    std::vector<std::string> lines{"FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash"};
    for (const auto* group : {&tables, &bundleRows, &others}) {
        for (const auto& r : *group) {
            // Bundles named by the float manifest get their version from there, so they are left
            // out here, even though they were packed and hashed like the others.
            if (floatFiles.count(r.fileName) != 0) continue;
            lines.push_back(r.fileName + "," + r.manifest + "," + r.version + ",1," + r.hash);
        }
    }
    WriteFile(out / "config/AllVersion.csv", Csv(lines));
    WriteFile(out / "version.txt", version + "\r\n");
    // The link target is relative, so it still works when the output folder is moved. Both
    // platforms are served the same files.
    fs::create_directory_symlink("android", root / "ios");
    fs::remove_all(staging);
    // The header line is not counted as a file.
    log_.Event("resource", "built", {{"version", version}, {"files", lines.size() - 1}});
}

// Only the top "version.txt" changes, so the files of version n must have been built before. Any
// known n is accepted, including one older than the version now published.
void ContentBuilder::Publish(int n) {
    const auto versions = Versions();
    if (n < 1 || n > static_cast<int>(versions.size())) {
        throw std::runtime_error("no content version " + std::to_string(n));
    }
    WriteFile(fs::path(www_) / "version.txt", versions[static_cast<std::size_t>(n - 1)] + "\r\n");
    published_ = n;
    log_.Event("resource", "published", {{"version", versions[static_cast<std::size_t>(n - 1)]}});
}

// Reads the list back from the built output, so it throws when version n has not been built. The
// header is skipped and each row is cut at its first comma: "config/a.csv,,1.0.1,1,3F-A0" gives
// "config/a.csv".
std::vector<std::string> ContentBuilder::ListedFiles(int n) const {
    const auto versions = Versions();
    const std::string text =
        ReadFile(fs::path(www_) / versions.at(static_cast<std::size_t>(n - 1)) / "android/config/AllVersion.csv");
    std::vector<std::string> files;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) files.push_back(line.substr(0, line.find(',')));
    }
    return files;
}

// Prepares what the client has before its first download. The files are gathered in a hidden stage
// folder, compressed to a temporary name and then renamed, so a failed compression leaves the
// earlier archive in place.
void ContentBuilder::WriteShipped(const std::string& shippedDir, const std::string& shippedVersion,
                                  const std::string& buildSettingsFile) const {
    const fs::path dir(shippedDir);
    const fs::path stage = dir / ".assets";
    fs::remove_all(stage);
    WriteFile(stage / "version.txt", shippedVersion + "\r\n");
    // The same row as in the built versions, so a fresh client is pointed at the same servers.
    WriteFile(stage / "config/Mod_Ip.csv", AddressTable());
    WriteFile(stage / "config/LoadCSVControl.csv",
              Csv({"CSVModel,CSVReadMethodName,TableName", "csvIpModel,ReadFromCSV,Mod_Ip.csv"}));
    // Has the header but no rows: the shipped package lists no content files.
    WriteFile(stage / "config/AllVersion.csv", Csv({"FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash"}));
    WriteFile(stage / "FloatSystem.json", "[]");
    // The language list and texts, so the loading screens have their texts before the first update.
    for (const char* table : {"config/Mod_Language.csv", "config/quorvale_language_english.csv"}) {
        const fs::path source = fs::path(content_) / "v1" / table;
        // A table missing from v1 is passed over without an error.
        if (fs::is_regular_file(source)) WriteFile(stage / table, ReadFile(source));
    }
    const fs::path zipTmp = dir / "assets.zip.tmp";
    if (!bingo::MyIO::Zip::CompressionDirectory(stage.string(), "", zipTmp.string(), 6, {stage.string()})) {
        throw std::runtime_error("the shipped assets.zip could not be written");
    }
    fs::rename(zipTmp, dir / "assets.zip");
    fs::remove_all(stage);
    // The version is written a second time outside the archive, where it can be read without
    // unpacking.
    WriteFile(dir / "version.txt", shippedVersion + "\n");
    WriteFile(dir / "build-settings.json", ReadFile(buildSettingsFile));
    // The built-in resources (the big-update prompt) that ship beside the build settings.
    const fs::path resources = fs::path(buildSettingsFile).parent_path() / "Resources";
    if (fs::is_directory(resources)) {
        // Removed first, because the copy reports an error for a file that already exists, and
        // files no longer in the source would stay behind.
        fs::remove_all(dir / "Resources");
        fs::copy(resources, dir / "Resources", fs::copy_options::recursive);
    }
}

}  // namespace devserver

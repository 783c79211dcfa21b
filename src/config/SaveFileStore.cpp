// Save files as JSON objects of typed entries.
#include "config/SaveFileStore.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "base/FileReplace.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bingo {

namespace fs = std::filesystem;

namespace {

// Missing and Damaged are states that callers handle: Save starts a new object for either, Load
// throws for both and KeyExists answers false. A file that exists but cannot be read throws from
// ReadFile instead, so Save does not mistake it for an empty one and write over its entries.
enum class Read { Missing, Damaged, Ok };

// The file's entries; Missing when there is no file, Damaged (with why) when it is not a save file.
Read ReadFile(const std::string& path, Json& out, std::string& why) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // Tested before ec, because status() may also set ec for a file that does not exist, and a
    // first save must not fail on that.
    if (status.type() == fs::file_type::not_found) return Read::Missing;
    if (ec) throw SaveFileError("cannot read save file " + path + ": " + ec.message());
    if (!fs::is_regular_file(status)) throw SaveFileError("save file " + path + " is not a file");
    const auto size = fs::file_size(path, ec);
    if (ec) throw SaveFileError("cannot read save file " + path + ": " + ec.message());
    if (size > SaveFileStore::kMaxFileBytes) {
        why = "larger than " + std::to_string(SaveFileStore::kMaxFileBytes) + " bytes";
        return Read::Damaged;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || in.bad()) throw SaveFileError("cannot read save file " + path);
    try {
        out = JsonHelper::Parse(std::move(bytes).str());
    } catch (const std::exception& e) {
        why = e.what();
        return Read::Damaged;
    }
    if (!out.is_object()) {
        why = "not a JSON object";
        return Read::Damaged;
    }
    // One malformed entry makes the whole file Damaged. In return, Load can index "type" and
    // "value" and read the tag as a string without checking again.
    for (const auto& [key, entry] : out.items()) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("value")) {
            why = "entry \"" + key + "\" has no type and value";
            return Read::Damaged;
        }
    }
    return Read::Ok;
}

}  // namespace

std::string SaveFileStore::ResolvePath(const std::string& filePath) {
    const std::string root = engine::Application::persistentDataPath();
    if (filePath.empty()) throw SaveFileError("empty save file name");
    if (filePath.front() != '/') {
        auto joined = engine::SafePath::Join(root, filePath);
        if (!joined) throw SaveFileError("refused save file name " + filePath);
        return *joined;
    }
    if (filePath.find('\0') != std::string::npos) throw SaveFileError("refused save file name");
    // An absolute name is accepted only below the data folder, judged on the normalized text. With
    // root /data/app, /data/app/s/a.json gives s/a.json and passes, while /data/app/../x becomes
    // /data/x, gives ../x and is refused. A result of "." is the folder itself, and an empty one
    // means that the two paths have no relation.
    const fs::path full = fs::path(filePath).lexically_normal();
    const fs::path base = fs::path(root).lexically_normal();
    const auto rel = full.lexically_relative(base);
    if (root.empty() || rel.empty() || *rel.begin() == ".." || rel == ".") {
        throw SaveFileError("save file " + filePath + " is outside the data folder");
    }
    return full.string();
}

void SaveFileStore::Save(const std::string& key, const std::string& type, const Json& value,
                         const std::string& filePath) {
    const std::string path = ResolvePath(filePath);
    Json entries = Json::object();
    std::string why;
    const Read state = ReadFile(path, entries, why);
    if (state == Read::Damaged) {
        std::error_code ec;
        // The damaged file is moved aside before anything is written, and a failed move ends the
        // save, so its content is not overwritten here. An earlier .damaged file of the same name
        // is replaced.
        fs::rename(path, path + ".damaged", ec);
        if (ec) throw SaveFileError("save file " + path + " is damaged (" + why + ") and cannot be moved aside");
        engine::Log::Error("SaveFileStore: " + path + " is damaged (" + why + "); kept as " + path + ".damaged");
        // ReadFile may have left a non-object or malformed entries in here.
        entries = Json::object();
    }
    // Saving an existing key replaces both tag and value, so its type may change; the other
    // entries are written back as they were read.
    entries[key] = Json{{"type", type}, {"value", value}};
    std::string text;
    try {
        // Unlike JsonHelper::ToJSON, this dump throws on text that is not UTF-8. It runs before
        // ReplaceFileContent, so a value that cannot be stored never reaches the file.
        text = entries.dump();
    } catch (const Json::exception& e) {
        throw SaveFileError("value of \"" + key + "\" cannot be stored: " + e.what());
    }
    try {
        ReplaceFileContent(path, text);
    } catch (const std::exception& e) {
        throw SaveFileError(std::string("cannot write save file: ") + e.what());
    }
}

Json SaveFileStore::Load(const std::string& key, const std::string& type, const std::string& filePath) {
    const std::string path = ResolvePath(filePath);
    Json entries;
    std::string why;
    switch (ReadFile(path, entries, why)) {
        case Read::Missing: throw SaveFileError("save file " + path + " does not exist");
        case Read::Damaged: throw SaveFileError("save file " + path + " is damaged: " + why);
        case Read::Ok: break;
    }
    const auto it = entries.find(key);
    if (it == entries.end()) throw SaveFileError("key \"" + key + "\" is not in save file " + path);
    const auto stored = (*it)["type"].get<std::string>();
    if (stored != type) {
        throw SaveFileError("key \"" + key + "\" holds " + stored + ", not " + type);
    }
    return (*it)["value"];
}

bool SaveFileStore::KeyExists(const std::string& key, const std::string& filePath) {
    Json entries;
    std::string why;
    // A missing or damaged file counts as not having the key, but a refused name or a read error
    // still throws. The type is not looked at, so Load can fail on a key reported here.
    return ReadFile(ResolvePath(filePath), entries, why) == Read::Ok && entries.contains(key);
}

}  // namespace bingo

// Path, file and folder operations for the persistent data folder and the shipped files.
#include "base/Paths.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "base/FileReplace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace bingo {

namespace fs = std::filesystem;
using engine::Application;
using engine::RuntimePlatform;

namespace {

bool SupportedPlatform() {
    switch (Application::platform()) {
        case RuntimePlatform::Android:
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::OSXEditor:
            return true;
    }
    return false;
}

// A slash is always put between the two, so path should not begin with one: "/data" and "a.txt"
// give "/data/a.txt", while "/a.txt" would give "/data//a.txt".
std::string Under(const std::string& folder, std::string_view path) {
    std::string out;
    out.reserve(folder.size() + 1 + path.size());
    out += folder;
    out += '/';
    out += path;
    return out;
}

std::vector<fs::path> SortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    // The listing is complete before the caller deletes anything, so no deletion disturbs a
    // running iterator. Sorting makes the order the same on each run.
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

void DeleteDepthFirst(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    for (const auto& entry : SortedEntries(folder)) {
        // A link to a folder is deleted as a file: its target is never entered.
        (fs::is_directory(fs::symlink_status(entry)) ? folders : files).push_back(entry);
    }
    // Contents go first because remove fails on a folder that isn't empty. An error throws out of
    // the whole recursion and leaves the rest in place.
    for (const auto& sub : folders) DeleteDepthFirst(sub);
    for (const auto& file : files) {
        fs::remove(file);
        engine::Log::Info("删除文件:" + file.string() + "__over");
    }
    fs::remove(folder);
    engine::Log::Info("删除文件夹:" + folder.string() + "__over");
}

}  // namespace

std::string Paths::GetAssetsPath() { return Application::persistentDataPath(); }

std::string Paths::GetPersistentDataPathWithOutFile(std::string_view path) {
    if (!SupportedPlatform()) return {};
    return Under(Application::persistentDataPath(), path);
}

std::string Paths::GetPersistentDataPath(std::string_view path) {
    if (!SupportedPlatform()) return {};
    return "file://" + Under(Application::persistentDataPath(), path);
}

std::string Paths::GetPERSISTENT_PATH_DATABASE() { return "file://"; }

std::string Paths::GetStreamingAssetsPath(std::string_view path) {
    switch (Application::platform()) {
        case RuntimePlatform::Android:
        case RuntimePlatform::WindowsEditor:
            // Plain path here, in contrast to the group below; the Windows editor and the Windows
            // player fall on different sides.
            return Under(Application::streamingAssetsPath(), path);
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::WindowsPlayer:
            return "file://" + Under(Application::streamingAssetsPath(), path);
    }
    return {};
}

std::string Paths::GetPlatformName() {
    switch (Application::platform()) {
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::OSXEditor:
            return "ios";
        // Everything but the two cases above gets this name, the Windows platforms included.
        default:
            return "android";
    }
}

// Drops the last n parts of a path: "a/b/c.png" with 1 gives "a/b". A path without a slash gives
// an empty string even for n = 0, and so does an n that is negative or would leave no part.
std::string Paths::GetLocalPathWithOutEndEngine(std::string_view path, int n) {
    if (path.empty()) return {};
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            // The text after the last slash is a part even when empty, so "a/b/" has three parts
            // and n = 1 gives "a/b".
            parts.push_back(path.substr(start));
            break;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.size() <= 1) return {};
    if (n < 0 || static_cast<std::size_t>(n) >= parts.size()) return {};
    std::string out;
    const std::size_t keep = parts.size() - static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < keep; ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    return out;
}

// The last argument has no effect: an existing file is replaced either way. Missing parent folders
// are created, and a failed write throws.
void Paths::CreateFile(const std::string& folder, const std::string& name, std::string_view bytes,
                             bool /*deleteOld*/) {
    ReplaceFileContent(fs::path(Under(folder, name)), bytes);
}

void Paths::CreateFile(const std::string& folder, const std::string& name,
                             std::span<const std::uint8_t> bytes, bool deleteOld) {
    // Only a view of the same bytes is passed on; nothing is copied or converted, so zero bytes
    // survive.
    CreateFile(folder, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
               deleteOld);
}

void Paths::DeleteFile(const std::string& folder, const std::string& name) {
    // A missing file is no error, but a removal that fails throws.
    fs::remove(fs::path(Under(folder, name)));
}

void Paths::deleteDirs(const std::string& folder) {
    // The status is that of the path itself, so a link to a folder is left alone, as is a missing
    // path.
    if (!fs::is_directory(fs::symlink_status(folder))) return;
    DeleteDepthFirst(fs::path(folder));
}

// Empties the folder but keeps the folder itself, unlike deleteDirs. A missing folder is ignored.
void Paths::DeleteFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return;
    try {
        for (const auto& entry : SortedEntries(path)) {
            // remove_all on a symlink removes the link, never its target.
            fs::remove_all(entry);
        }
    } catch (const fs::filesystem_error&) {
        // The first error ends the clean-up; what was deleted so far stays deleted.
    }
}

// Deletes a run of numbered pictures from n upwards and stops at the first gap: with 3, 4 and 6
// present, n = 3 removes "a003.jpg" and "a004.jpg" and leaves "a006.jpg".
void Paths::DeleteLocalNextVersionImage(int n) {
    const std::string& folder = Application::persistentDataPath();
    for (int i = n;; ++i) {
        const fs::path file = Under(folder, "a00" + std::to_string(i) + ".jpg");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return;
        fs::remove(file);
        // Leaves before ++i could overflow the int.
        if (i == std::numeric_limits<int>::max()) return;
    }
}

// Returns only the first line. No regular file at the path gives none, while an empty file gives
// an empty string, so callers can tell them apart.
std::optional<std::string> Paths::GetVersionInfo(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // getline removes only the line feed, so the carriage return of a Windows line ending is cut
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string Paths::StoredVersion() {
    const auto line = GetVersionInfo(GetPersistentDataPathWithOutFile("version.txt"));
    // Stands in for a missing file and an empty first line alike. An unsupported platform ends
    // here too, because its path is empty.
    if (!line || line->empty()) return "0.0.0";
    return *line;
}

}  // namespace bingo

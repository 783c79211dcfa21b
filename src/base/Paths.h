// Path operations for the persistent data folder and the shipped files, and the file and folder operations of
// the application object (GameManager derives from Paths and keeps these names). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bingo {

struct Paths {
    // --- Paths. A relative path is "/"-separated without a leading "/" ("config/AllVersion.csv").
    // On a platform identity outside the supported five the path operations give the empty text.

    // The persistent data folder itself: the root of the downloaded scripts.
    static std::string GetAssetsPath();
    // persistent data folder + "/" + path: a plain file path.
    static std::string GetPersistentDataPathWithOutFile(std::string_view path);
    // "file://" + persistent data folder + "/" + path: a URL for the engine's web loader only.
    static std::string GetPersistentDataPath(std::string_view path);
    static std::string GetPERSISTENT_PATH_DATABASE();  // "file://"
    // Shipped-files folder + "/" + path; with "file://" in front on iPhone, the macOS editor and the
    // Windows desktop build.
    static std::string GetStreamingAssetsPath(std::string_view path);
    // "ios" on iPhone and the macOS editor, "android" elsewhere: the platform folder of resource URLs.
    static std::string GetPlatformName();
    // The first line of the version file at path (a trailing CR dropped); none when there is no file.
    static std::optional<std::string> GetVersionInfo(const std::string& path);
    // The first line of the stored "version.txt", "0.0.0" when the file or the line is missing.
    static std::string StoredVersion();
    // The path without its last n "/"-separated parts; empty when nothing would be left.
    static std::string GetLocalPathWithOutEndEngine(std::string_view path, int n);

    // --- Files. These raise std::filesystem::filesystem_error on a file-system failure unless stated.

    // Writes folder + "/" + name (creating its folder), replacing any old file through a temporary file and
    // a rename, so the file afterwards holds exactly the bytes. deleteOld is kept for callers: the old file
    // never survives either way.
    static void CreateFile(const std::string& folder, const std::string& name, std::span<const std::uint8_t> bytes,
                           bool deleteOld);
    static void CreateFile(const std::string& folder, const std::string& name, std::string_view bytes,
                           bool deleteOld);
    // Deletes folder + "/" + name; a missing file is not an error.
    static void DeleteFile(const std::string& folder, const std::string& name);
    // Deletes the folder with everything in it, depth first, logging every file and folder; missing: nothing.
    static void deleteDirs(const std::string& folder);
    // Deletes everything inside the folder, keeping the folder; the first error ends it silently.
    static void DeleteFolder(const std::string& path);
    // Deletes "a00" + n + ".jpg", "a00" + (n + 1) + ".jpg", ... in the persistent data folder up to the first
    // number whose file is missing.
    static void DeleteLocalNextVersionImage(int n);
};

}  // namespace bingo

// The application object's statics: path operations for the persistent data folder and the shipped files,
// file and folder operations, and the process-wide CSV cache. All calls on the main thread.
#pragma once

#include "config/CsvTable.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bingo {

class GameManager {
public:
    // --- Paths. A relative path is "/"-separated without a leading "/" ("config/AllVersion.csv").
    // On a platform identity outside the supported five the path operations give the empty text.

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

    // --- CSV cache: relative path exactly as passed to CsvMgr::ReadLocalCsv -> its table.
    static std::unordered_map<std::string, CsvTablePtr> AllCsvDic;

    // version_code.version of the current level's package version file (src/lua); "" when it is missing.
    static std::string GetGameVersion(int id);

    static void ResetStatics();
};

}  // namespace bingo

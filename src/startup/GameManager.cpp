// Path, file and folder operations of the application object and its CSV cache.
#include "startup/GameManager.h"
#include "startup/LoginHooks.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "startup/FileReplace.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

namespace bingo {

namespace fs = std::filesystem;
using engine::Application;
using engine::RuntimePlatform;

// Builds the paths of the app's files, writes and deletes files and folders under them, and puts
// the static state back to its start values. Path building goes through one join helper after a
// platform check, and an unsupported platform gives an empty string instead of a path. Deletion
// comes in two forms: one removes a whole tree and lets errors out as exceptions, the other
// empties a folder and swallows them.
std::unordered_map<std::string, CsvTablePtr> GameManager::AllCsvDic;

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

// Joins with one '/' whatever the parts hold: an empty path gives "folder/", and a path that
// begins with '/' gives two slashes in a row.
std::string Under(const std::string& folder, std::string_view path) {
    std::string out;
    out.reserve(folder.size() + 1 + path.size());
    out += folder;
    out += '/';
    out += path;
    return out;
}

// The iterator's order is unspecified, so sorting makes deletion and its log repeatable. The list
// is complete before the caller deletes anything, so no iterator is open on a folder that is
// changing.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Subfolders go first, then files, then the folder itself, because fs::remove takes a folder only
// when it is empty. A failed removal throws and leaves the rest of the tree in place.
void DeleteDepthFirst(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    for (const auto& entry : SortedEntries(folder)) {
        // A link to a folder is deleted as a file: its target is never entered.
        (fs::is_directory(fs::symlink_status(entry)) ? folders : files).push_back(entry);
    }
    for (const auto& sub : folders) DeleteDepthFirst(sub);
    for (const auto& file : files) {
        fs::remove(file);
        engine::Log::Info("删除文件:" + file.string() + "__over");
    }
    fs::remove(folder);
    engine::Log::Info("删除文件夹:" + folder.string() + "__over");
}

}  // namespace

std::string GameManager::GetPersistentDataPathWithOutFile(std::string_view path) {
    if (!SupportedPlatform()) return {};
    return Under(Application::persistentDataPath(), path);
}

std::string GameManager::GetPersistentDataPath(std::string_view path) {
    if (!SupportedPlatform()) return {};
    return "file://" + Under(Application::persistentDataPath(), path);
}

std::string GameManager::GetPERSISTENT_PATH_DATABASE() { return "file://"; }

std::string GameManager::GetStreamingAssetsPath(std::string_view path) {
    switch (Application::platform()) {
        case RuntimePlatform::Android:
        case RuntimePlatform::WindowsEditor:
            return Under(Application::streamingAssetsPath(), path);
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::WindowsPlayer:
            return "file://" + Under(Application::streamingAssetsPath(), path);
    }
    return {};
}

std::string GameManager::GetPlatformName() {
    switch (Application::platform()) {
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::OSXEditor:
            return "ios";
        default:
            return "android";
    }
}

// Drops the last n parts of a '/' path: "a/b/c.txt" with 1 gives "a/b", with 0 the whole path. A
// trailing slash counts as an empty last part, so "a/b/" with 1 gives "a/b". A path without a
// slash, a negative n, or an n that would leave no part gives "".
std::string GameManager::GetLocalPathWithOutEndEngine(std::string_view path, int n) {
    if (path.empty()) return {};
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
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

void GameManager::CreateFile(const std::string& folder, const std::string& name, std::string_view bytes,
                             bool /*deleteOld*/) {
    ReplaceFileContent(fs::path(Under(folder, name)), bytes);
}

void GameManager::CreateFile(const std::string& folder, const std::string& name,
                             std::span<const std::uint8_t> bytes, bool deleteOld) {
    // The size is passed along with the pointer, so zero bytes inside the data don't cut the
    // content short.
    CreateFile(folder, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
               deleteOld);
}

void GameManager::DeleteFile(const std::string& folder, const std::string& name) {
    // A file that doesn't exist is no error here; other failures throw.
    fs::remove(fs::path(Under(folder, name)));
}

void GameManager::deleteDirs(const std::string& folder) {
    // symlink_status doesn't follow links, so a link given as the folder is left alone, as is a
    // missing folder or a plain file.
    if (!fs::is_directory(fs::symlink_status(folder))) return;
    DeleteDepthFirst(fs::path(folder));
}

// Empties the folder but keeps the folder itself, unlike deleteDirs.
void GameManager::DeleteFolder(const std::string& path) {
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

// Deletes a00<i>.jpg from i = n upward and stops at the first number without a file: with 1, 2 and
// 4 present and n = 1, number 4 stays. The number isn't padded, so 10 is a0010.jpg.
void GameManager::DeleteLocalNextVersionImage(int n) {
    const std::string& folder = Application::persistentDataPath();
    for (int i = n;; ++i) {
        const fs::path file = Under(folder, "a00" + std::to_string(i) + ".jpg");
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return;
        fs::remove(file);
        // Leaves before ++i would overflow the int.
        if (i == std::numeric_limits<int>::max()) return;
    }
}

void GameManager::ResetStatics() {
    LoginHooks::ResetStatics();
    AllCsvDic.clear();
    Instance = nullptr;
    HostUrl.clear();
    GameNetStatu = bingo::GameNetStatu::NetOk;
    hasInitGame = false;
    NetHasDisreconnecFromEngine = false;
    hallHolidayId = -1;
    lastLuaGCTime = 0;
    downLuaScriptDict.clear();
    IsEidtModel = false;
    IsShowTestEditBtns = true;
    hallEntryIdArr.clear();
    hallEntryModelArr.clear();
    hallLimitedTimeActiveDic.clear();
    GameSceneAB.reset();
    ApkBuildVersionCode = 210018;
    UploadGameTime = {};
    chatLoginName.clear();
    chatLoginPwd = {};
    FB_AccessToken.reset();
    IsOpenAutoGameRecord = false;
    AddBallTime_ForRecordTest = -1;
    IsOpen_RecordCommonAwardCardInfo = false;
    iOS_AppStoreId.clear();
    HasSmallVersionHotUpdate = false;
    NextRefreshTime = 0;
    isFirebaseInitialized = false;
    hasReceivedPushToken = false;
    DynamicLinkArr.clear();
    HasDynamicLinkArrAllSendOver = false;
    lastRefreshPassTime_ = 0;
    eventTrackingReady_ = false;
    // The slots and their template names stay, since the once-a-second pass works from this list;
    // what was learned at run time is cleared.
    for (auto& slot : ProgressViewSlots()) {
        slot.instanceExists = nullptr;
        slot.created = nullptr;
        slot.loggedMissing = false;
    }
    AppServices::ResetStatics();
}

}  // namespace bingo

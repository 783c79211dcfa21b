// LoadManager: the start-up queue. Float-system assets first, then the changed or missing files of the
// content list, and for a grown version the script zip, the content list and "version.txt" last.
#include "startup/LoadManager.h"

#include "config/CsvMgr.h"
#include "config/csvAllVersionModel.h"
#include "content/FloatSystemControl.h"
#include "content/ReadTableHandle.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"
#include "net/NetLobby.h"
#include "services/sdk/SdkServices.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"
#include "startup/Helper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace bingo {
namespace {

// Returns the part after the last slash: "config/AllVersion.csv" gives "AllVersion.csv", and a
// name without a slash comes back whole. A name ending in a slash gives an empty string, which the
// queueing loops test so that such rows are skipped.
std::string AssetNameOf(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Without a GameManager the result is empty, so a URL built from it has an empty version segment.
std::string ServerVersionStr() { return GameManager::Instance ? GameManager::Instance->serverVersionStr : std::string(); }

// Lets two hashes be compared whatever the case of their letters. The cast to unsigned char is
// needed because std::toupper is undefined for negative char values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

// Counterpart of AssetNameOf: "config/AllVersion.csv" gives "config", without the slash. A
// top-level name gives an empty string, and callers must then leave out the separator when they
// join it to a base path.
std::string LoadManager::GetSavePath(const std::string& relativePath) {
    const auto slash = relativePath.rfind('/');
    return slash == std::string::npos ? std::string() : relativePath.substr(0, slash);
}

// Built afresh at each call from the server version held at that moment. Items already queued keep
// the host they were given, so the version must be set before anything is queued.
std::string LoadManager::ResourceBaseUrl() {
    return GameManager::HostUrl + "/" + ServerVersionStr() + "/" + GameManager::GetPlatformName();
}

// An item is identified by host and name together. The first one queued keeps its place and its
// callback, and a later duplicate is dropped without notice, which matters wherever the position
// in the queue counts.
void LoadManager::AddToQuene(MyLoadQuene item) {
    for (const auto& q : loadQuene) {
        if (q.AssetHost == item.AssetHost && q.AssetName == item.AssetName) return;
    }
    loadQuene.push_back(std::move(item));
}

// Turns a content-list name into a download item. With "config/AllVersion.csv" the host is the
// base URL plus "/config", the save folder is the data path plus "/config" and the asset is
// "AllVersion.csv", so the server's folder layout is mirrored on disk.
void LoadManager::QueueRow(const std::string& fileName, const std::string& manifestName, const std::string& hash) {
    const std::string asset = AssetNameOf(fileName);
    const std::string folder = GetSavePath(fileName);
    const std::string base = ResourceBaseUrl();
    const std::string host = folder.empty() ? base : base + "/" + folder;
    const std::string& root = engine::Application::persistentDataPath();
    const std::string save = folder.empty() ? root : root + "/" + folder;
    // The callback goes through a Ref and tests it, so a completion that finds no manager does
    // nothing.
    auto done = [self = engine::Ref<LoadManager>(this)] {
        if (LoadManager* s = self.get()) s->OneThingsHasDownload();
    };
    // Keyed by the full relative name, not the bare asset name, so equal names in different
    // folders stay apart. An empty hash leaves an earlier entry as it was.
    if (!hash.empty()) contentHashes_[fileName] = hash;
    // Only bundle items carry the manifest name; for other files the argument is ignored.
    if (MyLoadQuene::IsBundleName(fileName)) {
        AddToQuene(MyLoadQuene(host, manifestName, asset, save, done, false, 0, {}));
    } else {
        AddToQuene(MyLoadQuene(host, asset, save, done));
    }
}

// Reports through one of two callbacks: failure on a request error, success with the body text
// otherwise. The parameters are taken by value because the coroutine still uses them after it has
// been suspended, when the caller's objects may be gone.
engine::Routine LoadManager::GetJsonWithUrl2(std::string url, std::function<void(const std::string&)> success,
                                             std::function<void()> failure) {
    auto request = engine::WebRequest::Get(url);
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Error(url + " " + request->error());
        if (failure) failure();
    } else if (success) {
        success(request->text());
    }
}

// Queues the float-system assets, then runs the continuation. The continuation runs whether the
// JSON was fetched or not, but not when version.txt is missing or the manager has gone by the time
// the text arrives.
void LoadManager::CheckFloatSystemJson(std::function<void()> continuation) {
    std::error_code ec;
    const bool hasStored =
        std::filesystem::is_regular_file(GameManager::GetPersistentDataPathWithOutFile("version.txt"), ec);
    GameManager* gm = GameManager::Instance.get();
    // Falls back to the stored version only when no server version is known yet. This has to come
    // before ResourceBaseUrl is called below, since the version is part of the URL.
    if (hasStored && gm && gm->serverVersionStr.empty()) gm->serverVersionStr = GameUpdate::StoredVersion();
    if (!hasStored) {
        // Nothing on disk names the content: the start-up cannot go on.
        engine::Log::Error("LoadManager: no stored version.txt; the start-up stops");
        SetStatusText(54019);
        return;
    }
    engine::Log::Info("LoadManager serverVersionStr:" + ServerVersionStr());
    const std::string base = ResourceBaseUrl();
    // Both callbacks below need the continuation, so they share one copy instead of it being moved
    // into either.
    auto shared = std::make_shared<std::function<void()>>(std::move(continuation));
    StartRoutine(GetJsonWithUrl2(
        base + "/FloatSystem.json",
        [self = engine::Ref<LoadManager>(this), base, shared](const std::string& text) {
            LoadManager* s = self.get();
            if (!s) return;
            const auto entries = FloatSystemControl::CheckFloatSystemJson(text);
            engine::Log::Info("FloatSystem needDownloadArr.Count:" + std::to_string(entries.size()));
            for (const auto& entry : entries) {
                // Stays null unless the entry is an object with a string "FileName". The tests run
                // in this order because looking up a key is valid only once the entry is known to
                // be an object that contains it.
                const auto* name = entry.is_object() && entry.contains("FileName") && entry["FileName"].is_string()
                                       ? entry["FileName"].get_ptr<const std::string*>()
                                       : nullptr;
                if (!name || !engine::SafePath::IsSafe(*name)) {
                    engine::Log::Error("FloatSystem.json: refused entry " + entry.dump());
                    continue;
                }
                // Splits the path at its slashes. "a/b/c" gives the parts a, b and c, from which
                // the manifest is "b", the asset "c" and the folder "a/b".
                std::vector<std::string> parts;
                for (std::size_t start = 0;;) {
                    const auto slash = name->find('/', start);
                    parts.push_back(name->substr(start, slash == std::string::npos ? std::string::npos : slash - start));
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                const std::string folder = GetSavePath(*name);
                const std::string host = folder.empty() ? base : base + "/" + folder;
                const std::string& root = engine::Application::persistentDataPath();
                const std::string save = folder.empty() ? root : root + "/" + folder;
                const std::string manifest = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
                const std::string asset = parts.size() >= 2 ? parts.back() : std::string();
                // FloatSystemArr remembers the hosts already queued, so entries that share a
                // folder yield a single item, made from the first of them.
                if (std::find(s->FloatSystemArr.begin(), s->FloatSystemArr.end(), host) != s->FloatSystemArr.end()) continue;
                s->FloatSystemArr.push_back(host);
                s->AddToQuene(MyLoadQuene(host, manifest, asset, save, entry, [self] {
                    if (LoadManager* m = self.get()) m->OneFloatSystemDownload();
                }));
            }
            // Called after the loop, so whatever the continuation queues lands behind the
            // float-system items.
            if (*shared) (*shared)();
        },
        [shared] {
            // A failed fetch only means no float-system items are queued; the start-up still goes
            // on.
            if (*shared) (*shared)();
        }));
}

// Chooses the path after the version check. A grown version or freshly unpacked content leads to
// the comparison with the server's list in Step1, unless the update is big, in which case nothing
// is queued here. Otherwise SameVersionQueue only fills gaps on disk. The temporary version file
// must exist on entry and is deleted last, after the comparison has read it.
void LoadManager::VersionBranch() {
    const std::string tempPath = GameManager::GetPersistentDataPathWithOutFile("temp_version.txt");
    bool big = false;
    IsVersionAdd = GameUpdate::LocalVersionCompareToDownloadTempVersion(tempPath, big);
    isBigUpdate = big;
    const std::string server = ServerOpenVersion.value_or("");
    const std::string local = GameManager::Instance ? GameManager::Instance->localVersionStr : std::string();
    if (IsVersionAdd || IsDecompressionAssetsZip) {
        AddUpdateStepString("LoadManager_Line396 CheckVersion() version.txt_NoChanged tempPerisitentDataVersion:" +
                            server + " localPerisitentDataVersion:" + local + " isBigUpdate:" + Flag(isBigUpdate));
        if (!isBigUpdate) {
            GameManager::HasSmallVersionHotUpdate = true;
            Step1();
            // Step1 has already been called, and an exception from the analytics call is
            // swallowed, so a tracking failure can neither hold up the update nor skip the
            // deletion at the end.
            try {
                nlohmann::ordered_json p = nlohmann::ordered_json::object();
                p["parameter_1"] = "File_LoadManager_Fun_CheckVersion_Line_399";
                p["parameter_2"] = server;
                p["parameter_3"] = local;
                sdk::SdkServices::ProductAnalytics().Track("LoadSceneCheckVersion", p);
            } catch (const std::exception&) {
            }
        }
    } else {
        SameVersionQueue();
    }
    DeleteFile(engine::Application::persistentDataPath(), "temp_version.txt");
}

// Works from the stored list alone, without asking the server for its own. It is also the fallback
// of CheckAllVersionTable when the server list did not arrive and the version has not grown.
void LoadManager::SameVersionQueue() {
    const std::string server = ServerOpenVersion.value_or("");
    const std::string local = GameManager::Instance ? GameManager::Instance->localVersionStr : std::string();
    CsvMgr::RemoveCached(csvAllVersionModel::kPath);
    csvAllVersionModel::ReadFromCSV(csvAllVersionModel::kPath);
    // QueueRow fills this again, so hashes from an earlier list cannot linger.
    contentHashes_.clear();
    for (const auto& [fileName, row] : csvAllVersionModel::dict) {
        std::error_code ec;
        // Only files marked "1" that are absent from disk are queued; one that is present is not
        // checked against its hash. The error_code overload of exists does not throw, and a path
        // that cannot be examined counts as missing.
        if (row->IsNecessaryWithAPK == "1" &&
            !std::filesystem::exists(GameManager::GetPersistentDataPathWithOutFile(fileName), ec) &&
            !AssetNameOf(fileName).empty()) {
            QueueRow(fileName, row->ABManifestName, row->Hash.value_or(""));
        }
    }
    // A one-shot request for the script zip: the flag is reset as soon as it is seen, so the next
    // start does not queue the zip again unless the flag is set anew.
    if (engine::Prefs::GetInt("LuaNotFound_Path") == 1) {
        engine::Prefs::SetInt("LuaNotFound_Path", 0);
        QueueRow("LuaScript.zip", "", "");
    }
    AddUpdateStepString("LoadManager_Line475 CheckVersion() version.txt_Changed tempPerisitentDataVersion:" + server +
                        " localPerisitentDataVersion:" + local + "  loadQuene.Count:" +
                        std::to_string(loadQuene.size()) + InitText());
    if (!loadQuene.empty()) {
        AddUpdateStepString("LoadManager_Line512 CheckVersion()  loadQuene.Count:" + std::to_string(loadQuene.size()) +
                            " hasBeganDownLoad:" + Flag(hasBeganDownLoad) +
                            " NetLobby.hallNetHasOpen:" + Flag(NetLobby::hallNetHasOpen) +
                            " NetSocialContact.SocialContactNetHasOpen:" + Flag(SocialContactNetHasOpen()));
        // This may be reached while a download is already under way; the new items then simply
        // stay in the queue and no second run is begun.
        if (!hasBeganDownLoad) {
            GameManager::HasSmallVersionHotUpdate = true;
            BegainDownload();
        }
    } else {
        AfterEmptyQueue();
    }
}

// Runs at most once per manager as long as afterQueue_ stays set, since both queue builders can
// end here. hasInitGame tells a first pass, which must read the tables, from a later one, which
// only resumes.
void LoadManager::AfterEmptyQueue() {
    if (afterQueue_) return;
    afterQueue_ = true;
    if (GameManager::hasInitGame) {
        AddUpdateStepString("LoadManager_Line484 CheckVersion()  IsAdd_SceneCanvasControlOfLoad" +
                            Flag(IsAdd_SceneCanvasControlOfLoad) +
                            " NetLobby.hallNetHasOpen:" + Flag(NetLobby::hallNetHasOpen) +
                            " NetSocialContact.SocialContactNetHasOpen:" + Flag(SocialContactNetHasOpen()));
        SecondPassResume();
    } else {
        InitCsvTables();
    }
}

// Reloads the stored list so that the server's can be compared with what is on disk now. Without a
// stored file the dictionary stays empty. The comparison runs as a routine, so this may return
// before it has finished.
void LoadManager::Step1() {
    AddUpdateStepString("LoadManager_Line562 Step1()  loadQuene.Count:" + std::to_string(loadQuene.size()) +
                        " hasBeganDownLoad:" + Flag(hasBeganDownLoad) + " NetLobby.hallNetHasOpen:" +
                        Flag(NetLobby::hallNetHasOpen) + " NetSocialContact.SocialContactNetHasOpen:" +
                        Flag(SocialContactNetHasOpen()) + " downloadIndex:" + std::to_string(downloadIndex));
    std::error_code ec;
    csvAllVersionModel::dict.clear();
    CsvMgr::RemoveCached(csvAllVersionModel::kPath);  // the list may have been replaced since it was first read
    if (std::filesystem::is_regular_file(GameManager::GetPersistentDataPathWithOutFile("config/AllVersion.csv"), ec)) {
        csvAllVersionModel::ReadFromCSV(csvAllVersionModel::kPath);
    }
    StartRoutine(CheckAllVersionTable());
}

// Fetches the server's list, checks it, queues each row that differs from the stored list and then
// starts the download. A duplicate name or an unreadable version ends the routine before it begins
// any download.
engine::Routine LoadManager::CheckAllVersionTable() {
    AddUpdateStepString("LoadManager_Line984 CheckAllVersionTable()  loadQuene.Count:" + std::to_string(loadQuene.size()) +
                        FlagsText());
    SetStatusText(54016);
    const std::string base = ResourceBaseUrl();
    const std::string url = base + "/config/AllVersion.csv";
    // A list that did not arrive would let the closing items record the new version without its files, so
    // the comparison needs the freshly written copy.
    const std::string tmpCopy = GameManager::GetPersistentDataPathWithOutFile("config/tmp_AllVersion.csv");
    // Removing the old copy first is what gives the test after the await its meaning: if the file
    // exists then, this fetch wrote it.
    std::error_code removeError;
    std::filesystem::remove(tmpCopy, removeError);
    co_await ReadTableHandle::Instance.DownLoadTableAndRead(url);
    std::error_code ec0;
    if (!std::filesystem::is_regular_file(tmpCopy, ec0)) {
        if (IsVersionAdd) {
            Fail("File_LoadManager_Fun_CheckAllVersionTable", "config/AllVersion.csv",
                 "server content list not fetched: " + url, 54015);
            co_return;
        }
        // Only the shipped content was unpacked and the version is the server's: what is on disk is that
        // version, so the start-up goes on as a later start with the same version does.
        engine::Log::Error("LoadManager: server content list not fetched: " + url +
                           "; the version is unchanged, the start-up goes on with the stored list");
        SameVersionQueue();
        co_return;
    }
    const CsvTablePtr table = ReadTableHandle::Instance.table;

    struct ServerRow {
        std::string fileName, manifest, version, necessary, hash;
    };
    // All rows are collected before any is queued, so a duplicate name is found while the queue is
    // still untouched. byName maps a name to its index in rows, taken before the push: the first
    // row gets 0.
    std::vector<ServerRow> rows;
    std::map<std::string, std::size_t> byName;
    for (const CsvRow& r : *table) {
        ServerRow row;
        row.fileName = std::string(r.Find("FileName").value_or(""));
        row.manifest = std::string(r.Find("ABManifestName").value_or(""));
        row.version = std::string(r.Find("Version").value_or(""));
        row.necessary = std::string(r.Find("IsNecessaryWithAPK").value_or("0"));
        row.hash = std::string(r.Find("Hash").value_or(""));
        if (!byName.emplace(row.fileName, rows.size()).second) {
            engine::Log::Error("AllVersion.csv: FileName twice: " + row.fileName);
            co_return;
        }
        rows.push_back(std::move(row));
    }

    contentHashes_.clear();
    for (const ServerRow& row : rows) {
        const std::string asset = AssetNameOf(row.fileName);
        std::error_code ec;
        const std::string local = GameManager::GetPersistentDataPathWithOutFile(row.fileName);
        // The name is checked before the disk is touched, and an unsafe one counts as absent.
        const bool localExists = engine::SafePath::IsSafe(row.fileName) && std::filesystem::exists(local, ec);
        bool counted = false;
        if (const auto stored = csvAllVersionModel::GetItemData(row.fileName)) {
            const auto serverVersion = ContentVersion::Parse(row.version);
            const auto storedVersion = ContentVersion::Parse(stored->Version);
            if (!serverVersion || !storedVersion) {
                engine::Log::Error("AllVersion.csv: not a dotted version for " + row.fileName + ": \"" +
                                   (!serverVersion ? row.version : stored->Version) + "\"");
                co_return;
            }
            const bool newer = *serverVersion > *storedVersion;
            counted = newer;
            // After unpacking, a file may already be current although the stored list gives it an
            // older version, so the hash decides. If the server has "ab12" and the local file
            // "AB12", they match and nothing is fetched. A missing file, an empty server hash or a
            // failed hash calculation all lead to a download.
            if (newer && IsDecompressionAssetsZip) {
                std::string localHash;
                if (localExists) {
                    try {
                        localHash = Helper::GetFileHash(local);
                    } catch (const std::exception& e) {
                        engine::Log::Error(std::string("GetFileHash: ") + e.what());
                    }
                }
                const bool same = !row.hash.empty() && Upper(localHash) == Upper(row.hash);
                engine::Log::Info("1056行 localHash:" + localHash + "  serverModel.Hash:" + row.hash +
                                  " 是否相同:" + Flag(same));
                counted = !localExists || !same;
            }
            // A required file that is absent is fetched even when its version has not changed.
            if (row.necessary == "1" && !localExists) counted = true;
        } else {
            // A row the stored list does not know is queued whether or not it is marked as
            // necessary.
            counted = true;
        }
        // A name that could leave the data folder is still queued: its item fails at download time, so the
        // update never completes and its version is never recorded.
        if (counted && !asset.empty()) QueueRow(row.fileName, row.manifest, row.hash);
    }
    if (IsVersionAdd) {
        const auto hashOf = [&](const std::string& name) {
            const auto it = byName.find(name);
            return it == byName.end() ? std::string() : rows[it->second].hash;
        };
        // The closing items must be the last three whatever the list holds, so that the stored list and the
        // stored version are replaced only after every other file.
        const std::string& root = engine::Application::persistentDataPath();
        // Removal has to come first: AddToQuene drops duplicates, so an item queued earlier would
        // keep its early place. The save path is compared as well, so that a file of the same name
        // in another folder stays queued.
        std::erase_if(loadQuene, [&](const MyLoadQuene& q) {
            return (q.AssetName == "LuaScript.zip" && q.SaveLocalPath == root) ||
                   (q.AssetName == "AllVersion.csv" && q.SaveLocalPath == root + "/config") ||
                   (q.AssetName == "version.txt" && q.SaveLocalPath == root);
        });
        QueueRow("LuaScript.zip", "", hashOf("LuaScript.zip"));
        QueueRow("config/AllVersion.csv", "", "");
        QueueRow("version.txt", "", hashOf("version.txt"));
    }
    AddUpdateStepString("LoadManager_Line1134 CheckAllVersionTable()  loadQuene.Count:" + std::to_string(loadQuene.size()) +
                        FlagsText());
    // With IsVersionAdd set the queue cannot be empty here, as the closing items have just gone
    // in. The empty case belongs to a pass where the version did not grow and no row differed.
    if (!loadQuene.empty()) {
        if (!hasBeganDownLoad) {
            GameManager::HasSmallVersionHotUpdate = true;
            BegainDownload();
        }
    } else {
        AfterEmptyQueue();
    }
}

}  // namespace bingo

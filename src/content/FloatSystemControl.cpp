// The float-system manifest comparison, the records of downloaded assets and the manifest saves.
#include "content/FloatSystemControl.h"
#include "engine/core/JsonLimits.h"

#include "content/PackageVersion.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "base/FileReplace.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace bingo {

namespace fs = std::filesystem;

namespace {

const std::string& Root() { return engine::Application::persistentDataPath(); }

// The error_code overload turns a failed lookup into false instead of an exception; a folder at
// the path also gives false.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The whole file; raises std::runtime_error when it cannot be read or is too large.
std::string ReadWhole(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) throw std::runtime_error("cannot read " + path + ": " + ec.message());
    // The size is tested before the file is opened, so an oversized manifest is refused without
    // being loaded into memory.
    if (size > FloatSystemControl::kMaxManifestBytes) throw std::runtime_error("manifest too large: " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return std::move(all).str();
}

// Raises when the field is missing (at) or is not text (get_ref), which is how malformed manifests
// reach the catch blocks of the callers. The reference points into entry, so it must not be used
// after that entry is moved or replaced.
const std::string& Text(const FloatJson& entry, const char* field) { return entry.at(field).get_ref<const std::string&>(); }

// Places a file over the device's manifest in one step (rename replaces the old file atomically).
bool MoveOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        engine::Log::Error("FloatSystemControl: cannot move " + from + " to " + to + ": " + ec.message());
        return false;
    }
    return true;
}

void WriteText(const std::string& path, const std::string& text) {
    try {
        // A failed write is only logged: the record stays in local_JsonArr, and the next
        // SaveJsonWithJobj writes the whole array again.
        ReplaceFileContent(path, text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("FloatSystemControl: cannot write ") + path + ": " + e.what());
    }
}

}  // namespace

std::string FloatSystemControl::LocalPath() { return Root() + "/" + kLocalName; }
std::string FloatSystemControl::ProgressPath() { return Root() + "/" + kProgressName; }

// Both indexes are checked against the current array, so a place from an older manifest cannot
// index past the end. The pointer is for immediate use: appending to local_JsonArr or to the
// system's assets may move the entry, while the place itself stays usable.
FloatJson* FloatSystemControl::LocalEntry(const FloatEntryPlace& place) {
    if (!local_JsonArr.is_array() || place.system >= local_JsonArr.size()) return nullptr;
    FloatJson& system = local_JsonArr[place.system];
    if (!system.is_object()) return nullptr;
    const auto assets = system.find("assets");
    if (assets == system.end() || !assets->is_array() || place.asset >= assets->size()) return nullptr;
    return &(*assets)[place.asset];
}

std::vector<FloatJson> FloatSystemControl::CheckFloatSystemJson(const std::string& jsonStr_Server) {
    needDownloadArr.clear();
    // Kept before the device manifest is looked for, so that SaveServerJson can still install the
    // server's text on a device that has no manifest yet.
    jsonStr_Server_ = jsonStr_Server;
    // Each comparison starts its hall lists and records afresh and forgets the manifests of the one before,
    // so that records always land in the manifest that this comparison read.
    needDownloadAtHallScene_SystemKey_AssetsPath_Dic.clear();
    server_Local_Dic.clear();
    recorded_.clear();
    localDic.clear();
    local_JsonArr = FloatJson();
    server_JsonArr = FloatJson();
    try {
        // The progress copy goes first because it holds downloads recorded before the device's
        // manifest was replaced; reading the other file would list those assets again.
        std::string localFile = ProgressPath();
        if (!FileExists(localFile)) localFile = LocalPath();
        if (!FileExists(localFile)) return needDownloadArr;

        FloatJson local = engine::ParseJsonOrThrow<FloatJson>(ReadWhole(localFile));
        // A file holding the JSON value null counts as no manifest and gives an empty list without
        // a logged error.
        if (local.is_null()) return needDownloadArr;
        if (!local.is_array()) throw std::runtime_error("the local manifest is not a JSON array");
        // Assigned after the array check, so local_JsonArr is either null or an array;
        // SaveJsonWithJobj relies on that to tell whether a device manifest was read. It stays set
        // when the server's text then fails to parse.
        local_JsonArr = std::move(local);

        FloatJson server = engine::ParseJsonOrThrow<FloatJson>(jsonStr_Server);
        if (!server.is_array()) throw std::runtime_error("the server manifest is not a JSON array");
        server_JsonArr = std::move(server);

        for (std::size_t s = 0; s < local_JsonArr.size(); ++s) {
            const FloatJson& system = local_JsonArr[s];
            const std::string& name = Text(system, "name");
            const FloatJson& assets = system.at("assets");
            if (!assets.is_array()) throw std::runtime_error("\"assets\" of " + name + " is not an array");
            for (std::size_t a = 0; a < assets.size(); ++a) {
                const std::string& fileName = Text(assets[a], "FileName");
                // The second asset of the first system gets the place {0, 1}. A later entry with
                // the same FileName replaces the earlier place, so an entry appended by
                // SaveJsonWithJobj wins over an older one of that name.
                localDic.InsertOrAssign(fileName, FloatEntryPlace{s, a});
                FileName_SystemName_Dic.InsertOrAssign(fileName, name);
            }
        }

        // Holds pointers into server_JsonArr, which therefore must not be changed until the loop
        // below is done. Of two server entries with one FileName the later one is compared.
        OrderedMap<std::string, const FloatJson*> serverDic;
        for (const FloatJson& system : server_JsonArr) {
            const std::string& name = Text(system, "name");
            const FloatJson& assets = system.at("assets");
            if (!assets.is_array()) throw std::runtime_error("\"assets\" of " + name + " is not an array");
            for (const FloatJson& asset : assets) {
                const std::string& fileName = Text(asset, "FileName");
                serverDic.InsertOrAssign(fileName, &asset);
                FileName_SystemName_Dic.InsertOrAssign(fileName, name);
            }
        }

        // Runs after both manifests are indexed, because AddToHallList finds the system of an
        // asset through FileName_SystemName_Dic.
        for (const auto& [fileName, serverEntry] : serverDic) {
            const auto file = engine::SafePath::Join(Root(), fileName);
            if (!file) continue;  // refused and logged: never fetched nor recorded
            const bool exists = FileExists(*file);
            if (const FloatEntryPlace* place = localDic.Find(fileName)) {
                const FloatJson* localEntry = LocalEntry(*place);
                if (!localEntry) throw std::runtime_error("lost local entry of " + fileName);
                // Strictly greater: with the file present, an equal or older server version leaves
                // the asset alone. A version that raises here ends the whole comparison, and the
                // entries after it are not sorted.
                const bool newer = PackageVersion::IsGreater(Text(*serverEntry, "Version"), Text(*localEntry, "Version"));
                // When the manifest has an entry but the file is gone, exists is false: the asset
                // is sorted by FirstDownloadType like a new one, even at an equal version, and
                // gets no place in server_Local_Dic.
                if (newer || !exists) DownWithUpdateType(fileName, *serverEntry, exists);
            } else {
                // Without a manifest entry the version on the device is unknown, so a file that
                // happens to be there is ignored and the asset counts as a first download.
                DownWithUpdateType(fileName, *serverEntry, false);
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("128行  error:") + e.what());
    }
    return needDownloadArr;
}

// Adds an entry to the hall list of its system, creating the list on first use. A name without a
// known system is dropped silently. Duplicates are found by comparing the whole JSON value, so two
// entries with one FileName but different versions would both be held.
void FloatSystemControl::AddToHallList(const std::string& fileName, const FloatJson& serverEntry,
                                       const std::optional<FloatEntryPlace>& localPlace, const char* logLine) {
    const std::string* system = FileName_SystemName_Dic.Find(fileName);
    if (!system) return;
    auto* list = needDownloadAtHallScene_SystemKey_AssetsPath_Dic.Find(*system);
    if (!list) {
        needDownloadAtHallScene_SystemKey_AssetsPath_Dic.InsertOrAssign(*system, {});
        list = needDownloadAtHallScene_SystemKey_AssetsPath_Dic.Find(*system);
    }
    for (const FloatJson& held : *list) {
        if (held == serverEntry) return;
    }
    list->push_back(serverEntry);
    // Noting the local place makes SaveJsonWithJobj update that entry later instead of appending a
    // second one, and lets WriteServerManifest put the old entry back while the download is
    // outstanding.
    if (localPlace) server_Local_Dic.InsertOrAssign(fileName, *localPlace);
    engine::Log::Info(std::string(logLine) + fileName);
}

// The value of isExit picks the field that decides: UpdateType for a file on the device,
// FirstDownloadType otherwise. "Load" goes to needDownloadArr and "Hall" to the hall list; another
// value puts the asset in neither, so it is left alone. FirstDownloadType must be present in both
// cases, since it is read for the log first.
void FloatSystemControl::DownWithUpdateType(const std::string& fileName, const FloatJson& serverEntry, bool isExit) {
    const std::string& firstType = Text(serverEntry, "FirstDownloadType");
    engine::Log::Info("135行  filename:" + fileName + "  FirstDownloadType:" + firstType +
                      "  isExit:" + (isExit ? "True" : "False"));
    if (isExit) {
        const std::string& updateType = Text(serverEntry, "UpdateType");
        const FloatEntryPlace* place = localDic.Find(fileName);
        if (updateType == "Load") {
            needDownloadArr.push_back(serverEntry);
            if (place) server_Local_Dic.InsertOrAssign(fileName, *place);
        } else if (updateType == "Hall") {
            AddToHallList(fileName, serverEntry, place ? std::optional<FloatEntryPlace>(*place) : std::nullopt,
                          "159行 需要更新的 FileName:");
        }
    } else {
        if (firstType == "Load") {
            needDownloadArr.push_back(serverEntry);
        } else if (firstType == "Hall") {
            AddToHallList(fileName, serverEntry, std::nullopt, "188行 需要更新的 FileName:");
        }
    }
}

// Works in two ways: an asset with a place in server_Local_Dic gets its new version written into
// the existing local entry, while another one is looked up by FileName in the server's manifest
// and that entry is copied into the local system of the same name. The progress copy is then
// rewritten in full.
void FloatSystemControl::SaveJsonWithJobj(const FloatJson& serverJobj) {
    if (!local_JsonArr.is_array()) return;  // no comparison has read a device manifest
    try {
        const std::string& fileName = Text(serverJobj, "FileName");
        // The place is still right after earlier records, because those append behind the existing
        // entries and do not shift them.
        if (const FloatEntryPlace* place = server_Local_Dic.Find(fileName)) {
            FloatJson* localEntry = LocalEntry(*place);
            if (!localEntry) throw std::runtime_error("lost local entry of " + fileName);
            (*localEntry)["Version"] = Text(serverJobj, "Version");
        } else if (server_JsonArr.is_array()) {
            // The search does not stop at the first hit, so the last entry of that name wins, the
            // same one serverDic chose in the comparison.
            const FloatJson* found = nullptr;
            const std::string* foundSystem = nullptr;
            for (const FloatJson& system : server_JsonArr) {
                const auto assets = system.find("assets");
                const auto name = system.find("name");
                if (assets == system.end() || !assets->is_array() || name == system.end() || !name->is_string())
                    continue;
                for (const FloatJson& asset : *assets) {
                    const auto fn = asset.find("FileName");
                    if (fn != asset.end() && fn->is_string() && fn->get_ref<const std::string&>() == fileName) {
                        found = &asset;
                        foundSystem = &name->get_ref<const std::string&>();
                    }
                }
            }
            if (found) {
                FloatJson* target = nullptr;
                for (FloatJson& system : local_JsonArr) {
                    const auto name = system.find("name");
                    if (name != system.end() && name->is_string() && name->get_ref<const std::string&>() == *foundSystem)
                        target = &system;
                }
                if (target) {
                    FloatJson& assets = (*target)["assets"];
                    if (!assets.is_array()) throw std::runtime_error("\"assets\" of " + *foundSystem + " is not an array");
                    // The server manifest's own entry is stored rather than serverJobj, so its
                    // fields are complete even if the caller passed an object with little more
                    // than a FileName.
                    assets.push_back(*found);
                } else {
                    // The local manifest lacks this system, so it is created with its name and
                    // this one asset; other fields of the server's system are not copied.
                    FloatJson system = FloatJson::object();
                    system["name"] = *foundSystem;
                    system["assets"] = FloatJson::array({*found});
                    local_JsonArr.push_back(std::move(system));
                }
            }
        }
        // Reached when nothing above raised. From here WriteServerManifest no longer treats the
        // name as pending, even if writing the progress copy below fails.
        recorded_.insert(fileName);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("FloatSystemControl SaveJsonWithJobj error:") + e.what());
        return;
    }
    // Texts that are not UTF-8 (a script's record) are written with replacement characters, never refused.
    WriteText(ProgressPath(), local_JsonArr.dump(2, ' ', false, FloatJson::error_handler_t::replace));
}

bool FloatSystemControl::WriteServerManifest() {
    FloatJson server;
    try {
        // Parsed again from the text because server_JsonArr stays null when the comparison
        // returned early, as it does without a device manifest. The copy can also be taken apart
        // below without touching server_JsonArr.
        server = engine::ParseJsonOrThrow<FloatJson>(jsonStr_Server_);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("FloatSystemControl: the server manifest is not JSON, not saved: ") + e.what());
        return false;
    }
    if (!server.is_array()) {
        engine::Log::Error("FloatSystemControl: the server manifest is not a JSON array, not saved");
        return false;
    }
    // Hall assets that were listed but never recorded are not on the device at the server's version: they
    // keep their device entry, or stay out when the device has none, so the next comparison lists them again.
    std::set<std::string> pending;
    for (const auto& [system, list] : needDownloadAtHallScene_SystemKey_AssetsPath_Dic) {
        for (const FloatJson& entry : list) {
            const auto fn = entry.find("FileName");
            if (fn != entry.end() && fn->is_string() && !recorded_.count(fn->get_ref<const std::string&>()))
                pending.insert(fn->get_ref<const std::string&>());
        }
    }
    // With nothing pending the server's text is written as received; it is formatted anew only
    // when entries had to be exchanged.
    std::string text = jsonStr_Server_;
    if (!pending.empty()) {
        for (FloatJson& system : server) {
            if (!system.is_object()) continue;
            const auto assets = system.find("assets");
            if (assets == system.end() || !assets->is_array()) continue;
            // The assets are rebuilt in order. Say the server lists a, b and c, with b and c
            // pending and only b having a local place: the result is a from the server, b from the
            // device, and no c.
            FloatJson kept = FloatJson::array();
            for (FloatJson& asset : *assets) {
                const auto fn = asset.find("FileName");
                if (fn == asset.end() || !fn->is_string() || !pending.count(fn->get_ref<const std::string&>())) {
                    kept.push_back(std::move(asset));
                    continue;
                }
                // A pending name has no place here when it was listed as a first download; it is
                // then left out, and the next comparison sees it as new.
                const FloatEntryPlace* place = server_Local_Dic.Find(fn->get_ref<const std::string&>());
                if (const FloatJson* localEntry = place ? LocalEntry(*place) : nullptr) kept.push_back(*localEntry);
            }
            *assets = std::move(kept);
        }
        text = server.dump(2);
    }
    try {
        ReplaceFileContent(LocalPath(), text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("FloatSystemControl: cannot write ") + LocalPath() + ": " + e.what());
        return false;
    }
    return true;
}

void FloatSystemControl::SaveJsonStr(const std::string& /*jsonStr*/) { WriteServerManifest(); }

// Must follow a comparison, which supplies the server text. The progress copy is removed last,
// after its content has been moved or the server's manifest has been written in its place.
void FloatSystemControl::SaveServerJson(bool IsSaveServerJson) {
    if (jsonStr_Server_.empty()) return;
    const std::string progress = ProgressPath();
    // With false and a progress copy present, the recorded state becomes the device's manifest and
    // the server's text is not used.
    if (IsSaveServerJson || !FileExists(progress)) {
        // A refused or failed save keeps the progress copy: what was recorded is not lost.
        if (!WriteServerManifest()) return;
    } else if (!MoveOver(progress, LocalPath())) {
        return;
    }
    // After a successful move the progress copy is already gone; removing a missing file is no
    // error, and other errors are ignored.
    std::error_code ec;
    fs::remove(progress, ec);
}

// Needs no earlier comparison: it works on the two files alone and leaves the loaded manifest as
// it is.
void FloatSystemControl::MoveFloatSystemJson() {
    const std::string progress = ProgressPath();
    if (FileExists(progress)) MoveOver(progress, LocalPath());
}

std::vector<std::string> FloatSystemControl::GetAssetsArrWithSystemName(const std::string& path,
                                                                        const std::string& systemName) {
    std::vector<std::string> names;
    const fs::path root = fs::path(Root()).lexically_normal();
    const fs::path file = fs::path(path).lexically_normal();
    const auto rel = file.lexically_relative(root);
    // With /data as root, /data/x/../../b normalises to /b, whose relative path starts with "..",
    // and is refused; the root itself gives "." and is refused too. A zero byte is refused because
    // file calls would cut the path there.
    if (path.empty() || rel.empty() || *rel.begin() == ".." || *rel.begin() == "." ||
        path.find('\0') != std::string::npos) {
        engine::Log::Error("FloatSystemControl: refused manifest path outside the data folder: " + path);
        return names;
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!fs::exists(file, ec)) return names;
    // Something other than a regular file counts as 0 bytes and so takes the unreadable branch
    // below.
    const auto size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
    if (!ec && size > kMaxManifestBytes) throw std::runtime_error("manifest too large: " + path);
    std::string text;
    bool readable = false;
    if (!ec && size > 10) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        readable = in.good() || in.eof();
        text = std::move(all).str();
        // A byte count that differs from the measured size means a short read or a file changed
        // meanwhile, and counts as unreadable.
        readable = readable && text.size() == size;
    }
    if (!readable) {
        fs::remove(file, ec);
        return names;
    }
    // Unlike the comparison, parse errors and missing fields go to the caller here, and the file
    // is kept.
    const FloatJson manifest = engine::ParseJsonOrThrow<FloatJson>(text);
    if (!manifest.is_array()) throw std::invalid_argument("the manifest " + path + " is not a JSON array");
    for (const FloatJson& system : manifest) {
        // The loop goes on after a match, so systems sharing the name all add their files, in
        // manifest order and with duplicates kept.
        if (Text(system, "name") != systemName) continue;
        for (const FloatJson& asset : system.at("assets")) names.push_back(Text(asset, "FileName"));
    }
    return names;
}

// Clears memory only; both manifest files stay. Afterwards SaveJsonWithJobj and SaveServerJson do
// nothing until another comparison has run.
void FloatSystemControl::ResetStatics() {
    local_JsonArr = FloatJson();
    server_JsonArr = FloatJson();
    localDic.clear();
    needDownloadArr.clear();
    needDownloadAtHallScene_SystemKey_AssetsPath_Dic.clear();
    server_Local_Dic.clear();
    FileName_SystemName_Dic.clear();
    jsonStr_Server_.clear();
    recorded_.clear();
}

}  // namespace bingo

// The float-system manifest: which bundles of the hall's float systems the device holds, at which version.
// Compares the device's manifest with the server's at start-up, sorts each asset into "download now", "leave
// for the hall" or "leave alone", records every downloaded asset in a progress copy and finally makes the
// progress copy or the server's manifest the device's manifest. All state is static; main thread only.
//
// Manifest: a JSON array of systems {"name": text, "assets": [asset, ...]}; an asset is
// {"FileName": relative bundle path, "Version": package version, "UpdateType": "Load" | "Hall" | other,
//  "FirstDownloadType": "Load" | "Hall" | other, ...}; other fields are carried along unchanged.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bingo {

using FloatJson = nlohmann::ordered_json;

// Where an asset entry sits in FloatSystemControl::local_JsonArr: local_JsonArr[system]["assets"][asset].
// Entries are only ever appended there, so a place stays valid until the next comparison reads a new one.
struct FloatEntryPlace {
    std::size_t system = 0;
    std::size_t asset = 0;
};

class FloatSystemControl {
public:
    static constexpr const char* kLocalName = "FloatSystem.json";              // the device's manifest
    static constexpr const char* kProgressName = "tmpServer_FloatSystem.json";  // manifest + recorded downloads
    // A manifest file larger than this is refused as unreadable.
    static constexpr std::size_t kMaxManifestBytes = 64u * 1024u * 1024u;

    // The device's manifest as read by the last comparison (progress copy first); null before one read it.
    static inline FloatJson local_JsonArr;
    // The server's manifest of the last comparison; null before one parsed it.
    static inline FloatJson server_JsonArr;
    // FileName -> place of its local entry (the later one of two with one name), built by each comparison.
    static inline OrderedMap<std::string, FloatEntryPlace> localDic;
    // Server entries to download during start-up; emptied when a comparison starts.
    static inline std::vector<FloatJson> needDownloadArr;
    // System name -> server entries left for the hall to download.
    static inline OrderedMap<std::string, std::vector<FloatJson>> needDownloadAtHallScene_SystemKey_AssetsPath_Dic;
    // FileName of a server entry whose newer version is to be downloaded over a local one -> place of that
    // local entry. One comparison has one server entry a FileName, so the name stands for the entry.
    static inline OrderedMap<std::string, FloatEntryPlace> server_Local_Dic;
    // FileName -> system name, from the local manifest and then the server's (the server's wins).
    static inline OrderedMap<std::string, std::string> FileName_SystemName_Dic;
    // The server manifest text given to the last comparison.
    static inline std::string jsonStr_Server_;

    // Compares the server manifest text with the device's and returns the entries to download now
    // (needDownloadArr). No device manifest: nothing. A malformed manifest, a missing field or a version that
    // does not parse is logged ("128行  error:" + reason) and the list gathered so far is returned. An asset
    // whose FileName could leave the data folder is left out with a logged error.
    static std::vector<FloatJson> CheckFloatSystemJson(const std::string& jsonStr_Server);
    // Files one server asset under "now" or "hall" by its UpdateType (isExit: the device has its file) or
    // its FirstDownloadType. Raises nlohmann::json::exception on a missing or non-text field.
    static void DownWithUpdateType(const std::string& fileName, const FloatJson& serverEntry, bool isExit);
    // Records a downloaded asset (a server entry) in the device's manifest and writes the progress copy.
    // Nothing happens before a comparison has read a device manifest; a bad entry is a logged error.
    static void SaveJsonWithJobj(const FloatJson& serverJobj);
    // Makes the server's manifest (IsSaveServerJson, or no progress copy) or the progress copy the device's
    // manifest, and removes the progress copy. Nothing without a server manifest text. Hall assets that were
    // listed but not recorded keep their device entry (or stay out) when the server's manifest is adopted.
    static void SaveServerJson(bool IsSaveServerJson);
    // Writes the kept server manifest text as the device's manifest; the argument is not read. A text that
    // is not a JSON array is refused (logged) and nothing is written.
    static void SaveJsonStr(const std::string& jsonStr);
    // Makes the progress copy the device's manifest; nothing without a progress copy.
    static void MoveFloatSystemJson();
    // The FileNames of every asset of every system named systemName in the manifest file at path (a full
    // path inside the persistent data folder; any other path is refused with a logged error and gives none).
    // Creates the file's folder when missing; a file of 10 bytes or less, or one that cannot be read, is
    // deleted. Raises nlohmann::json::exception when the file does not parse, std::runtime_error when it is
    // larger than kMaxManifestBytes (kept).
    static std::vector<std::string> GetAssetsArrWithSystemName(const std::string& path, const std::string& systemName);

    // The local entry at a place, or null when the place is not (or no longer) in local_JsonArr.
    static FloatJson* LocalEntry(const FloatEntryPlace& place);
    // Full paths of the two manifest files in the persistent data folder.
    static std::string LocalPath();
    static std::string ProgressPath();

    static void ResetStatics();

private:
    static bool WriteServerManifest();
    static void AddToHallList(const std::string& fileName, const FloatJson& serverEntry,
                              const std::optional<FloatEntryPlace>& localPlace, const char* logLine);
    // FileNames recorded by SaveJsonWithJobj since the last comparison.
    static inline std::set<std::string> recorded_;
};
ENGINE_RESET_HOOK(FloatSystemControl);

}  // namespace bingo

// What both bundle downloaders share: the mirrors of the latest run, the entry list read from a package's
// manifest bundle, the expected hashes of a content list, and the safe local and remote names of an entry.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/WebRequest.h"

namespace bingo {

// The hash a content list gives for one entry (a name relative to the package folder), as
// Helper::GetFileHash writes it (SHA-1, upper-case hex pairs joined by "-"); empty when the list gives none.
using BundleHashLookup = std::function<std::string(const std::string& entryName)>;

// Mirrors of the latest run of any caller of a downloader; no run reads them back.
struct BundleDownloadMirrors {
    float progress = 0;
    engine::WebRequestPtr wwwAsset;
    engine::WebRequestPtr mainfiestWWW;

    void ResetMirrors() {
        progress = 0;
        wwwAsset.reset();
        mainfiestWWW.reset();
    }
};

namespace bundledownload {

// Opens the manifest bundle's bytes and lists the entries to fetch: every bundle assetName needs, last
// dependency first, then assetName, then manifestName; assetName alone when the bundle holds no manifest
// object. Each name appears once. None (logged) when the bytes are not a bundle. The manifest bundle is
// unloaded again with everything loaded from it.
std::optional<std::vector<std::string>> EntriesFromManifest(std::string bytes, const std::string& manifestName,
                                                            const std::string& assetName);

// The local file of an entry, joined under the package's local folder by the safe path helper; none, with
// a logged error, for a name that could leave the folder.
std::optional<std::string> LocalFile(const std::string& saveLocalPath, const std::string& name);

// Why an entry name is refused for a request or a write ("" when it is acceptable).
std::string RefusedName(const std::string& name);

// The failure of a finished request for an entry: its error, or a hash mismatch (logged) when expectedHash
// gives a hash for the name; empty when the bytes may be used.
std::string RequestFailure(const engine::WebRequest& request, const BundleHashLookup& expectedHash,
                           const std::string& name);

// The request that fetches one entry straight into its local file (see WebRequest::Download), checked
// against the content list's hash for the name when it gives one. Not yet sent.
engine::WebRequestPtr EntryDownload(const std::string& url, const std::string& localFile,
                                    const BundleHashLookup& expectedHash, const std::string& name);
// The transfer failure of a finished entry download (a hash mismatch logged); empty when the bytes arrived,
// also when only the local file could not be written (request.fileError()).
std::string DownloadFailure(const engine::WebRequest& request, const std::string& name);

// Why the manifest bundle of a package cannot be fetched ("" when it may be): its name refused.
std::string RefusedManifest(const std::string& manifestName);

// The entries a finished manifest request lists (see EntriesFromManifest) into entries; the failure text
// (request error, hash mismatch, bytes that are not a bundle) instead, entries left untouched.
std::string ManifestEntries(const engine::WebRequest& request, const BundleHashLookup& expectedHash,
                            const std::string& manifestUrl, const std::string& manifestName,
                            const std::string& assetName, std::vector<std::string>& entries);

// SHA-1 of the bytes in the content list's form.
std::string Sha1Text(std::string_view bytes);
// True when expected is empty, or names the same digest as the bytes (letter case and '-' ignored).
bool HashMatches(const std::string& expected, std::string_view bytes);

// A lookup into content-list rows keyed by path under the content root (folder + "/" + entry name, or the
// entry name alone for an empty folder). Rows without a hash give none.
BundleHashLookup HashesUnder(std::map<std::string, std::string> hashByFileName, std::string folder);

}  // namespace bundledownload
}  // namespace bingo

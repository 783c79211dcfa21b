// Manifest entry lists, content-list hashes and safe entry names for the bundle downloaders.
#include "content/BundleDownloadCommon.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace bingo::bundledownload {

// These helpers turn a downloaded manifest into the list of files to fetch and check downloads
// against expected SHA-1 hashes. ManifestEntries checks the request first, then has the bytes
// opened as a bundle and listed here; the entries can then be fetched with EntryDownload and
// judged with DownloadFailure. The functions that report a failure as text return an empty string
// for none.
std::optional<std::vector<std::string>> EntriesFromManifest(std::string bytes, const std::string& manifestName,
                                                            const std::string& assetName) {
    engine::Log::Info("AssetsMainfiestName 加载:" + manifestName);
    engine::AssetBundlePtr bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    if (!bundle) {
        engine::Log::Error("AssetsMainfiestName 无法打开:" + manifestName);
        return std::nullopt;
    }
    // The manifest asset is looked up by name only when the bundle has one: a plain bundle in the
    // manifest's place is a package without dependencies, not an error worth a log line.
    std::shared_ptr<engine::AssetBundleManifest> manifest;
    if (bundle->Contains(engine::AssetBundleManifest::kAssetType)) {
        manifest = bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kAssetType);
    }
    engine::Log::Info("AssetsMainfiestName 加载完成:" + manifestName);

    std::vector<std::string> entries;
    auto add = [&entries](const std::string& name) {
        // A name already listed keeps its first place, so no file is listed twice.
        if (std::find(entries.begin(), entries.end(), name) == entries.end()) entries.push_back(name);
    };
    if (manifest) {
        const std::vector<std::string> dependencies = manifest->GetAllDependencies(assetName);
        // Dependencies are taken from last to first, then the asset, then the manifest: for
        // dependencies a, b, c the list is c, b, a, asset, manifest.
        for (auto it = dependencies.rbegin(); it != dependencies.rend(); ++it) add(*it);
        add(assetName);
        add(manifestName);
        engine::Log::Info("Hash:" + std::to_string(std::hash<const void*>{}(manifest.get())));
    } else {
        // Without a manifest asset the list is just the asset; the manifest name is not added.
        add(assetName);
    }
    // The argument true also destroys the assets loaded from the bundle, the manifest included.
    // This has to come after the last use of manifest; entries holds its own copies of the names.
    bundle->Unload(true);
    return entries;
}

// Empty when the name is accepted, otherwise the reason; RefusedManifest relies on that.
std::string RefusedName(const std::string& name) { return engine::SafePath::Check(name); }

std::optional<std::string> LocalFile(const std::string& saveLocalPath, const std::string& name) {
    return engine::SafePath::Join(saveLocalPath, name);
}

// Gives upper-case hex pairs joined by '-': the bytes 0x0F, 0xA0 become "0F-A0". The 20 bytes of a
// SHA-1 make 59 characters.
std::string Sha1Text(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        if (i != 0) out += '-';
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

namespace {

// Drops dashes and raises a to z, so "0f-a0" and "0FA0" compare equal and a hash list may use
// either form.
std::string Normalised(std::string_view hash) {
    std::string out;
    for (char c : hash) {
        if (c == '-') continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace

bool HashMatches(const std::string& expected, std::string_view bytes) {
    // No expected hash means nothing to compare, so the download passes unchecked.
    if (expected.empty()) return true;
    return Normalised(expected) == Normalised(Sha1Text(bytes));
}

std::string RequestFailure(const engine::WebRequest& request, const BundleHashLookup& expectedHash,
                           const std::string& name) {
    // A failed request is reported before any hashing, as its data is not the complete file.
    if (request.isError()) return request.error();
    // The lookup itself may be an empty function, which would throw if called; it then counts as
    // having no hash.
    const std::string expected = expectedHash ? expectedHash(name) : std::string{};
    if (!HashMatches(expected, request.data())) {
        const std::string failure = "hash mismatch: expected " + expected + ", got " + Sha1Text(request.data());
        engine::Log::Error("下载文件校验失败:" + name + "  " + failure);
        return failure;
    }
    return {};
}

engine::WebRequestPtr EntryDownload(const std::string& url, const std::string& localFile,
                                    const BundleHashLookup& expectedHash, const std::string& name) {
    auto request = engine::WebRequest::Download(url, localFile);
    // The expected hash travels with the request, which does the comparison itself;
    // DownloadFailure later reads the outcome from hashMismatch.
    if (expectedHash) request->expectedSha1 = expectedHash(name);
    return request;
}

std::string DownloadFailure(const engine::WebRequest& request, const std::string& name) {
    // A file error gives the same empty result as success, so a caller that has to tell them apart
    // must ask request.fileError() itself.
    if (!request.isError() || request.fileError()) return {};
    if (request.hashMismatch()) engine::Log::Error("下载文件校验失败:" + name + "  " + request.error());
    return request.error();
}

std::string RefusedManifest(const std::string& manifestName) {
    const std::string why = RefusedName(manifestName);
    return why.empty() ? why : "refused name " + manifestName + ": " + why;
}

std::string ManifestEntries(const engine::WebRequest& request, const BundleHashLookup& expectedHash,
                            const std::string& manifestUrl, const std::string& manifestName,
                            const std::string& assetName, std::vector<std::string>& entries) {
    // The hash is compared before the bytes are opened as a bundle, so a file that does not match
    // is never parsed.
    std::string failure = RequestFailure(request, expectedHash, manifestName);
    if (!failure.empty()) return failure;
    auto listed = EntriesFromManifest(request.data(), manifestName, assetName);
    if (!listed) return "not an asset bundle: " + manifestUrl;
    // entries is written only here, so it keeps its old content on every failure.
    entries = std::move(*listed);
    return {};
}

BundleHashLookup HashesUnder(std::map<std::string, std::string> hashByFileName, std::string folder) {
    // The lambda owns the map and the folder, so the lookup can outlive the caller's variables.
    return [hashes = std::move(hashByFileName), folder = std::move(folder)](const std::string& entryName) {
        // Hash keys include the folder: folder "pack" and entry "a.abpack" look up
        // "pack/a.abpack".
        const std::string key = folder.empty() ? entryName : folder + "/" + entryName;
        const auto found = hashes.find(key);
        // An unlisted entry gives an empty hash, which HashMatches accepts.
        return found == hashes.end() ? std::string{} : found->second;
    };
}

}  // namespace bingo::bundledownload

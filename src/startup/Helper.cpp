// File lists, copies, deletions, hashes, free disk space and text helpers of Helper.
#include "startup/Helper.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/web/WebRequest.h"
#include "services/UPTraceApiHelper.h"
#include "services/sdk/SdkServices.h"
#include "base/FileReplace.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace bingo {

namespace fs = std::filesystem;

namespace {

// Lists, copies, deletes and hashes files, and adds a free-space query and two text helpers.
// CopyDirectory lists its source through GetFiles and passes each file to Copy, which reads it
// whole before replacing the destination. Both hash methods share DigestFile but differ on
// failure: the MD5 one logs it and returns an empty text, the SHA-1 one lets the exception out.
// Listing and copying also let file errors out, while DelectDir swallows them. Exclusion texts are
// matched against paths with forward slashes.
std::string Slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// A part matches anywhere in the text, not just at its end: ".zip" also hits "a.zip.bak". An empty
// list matches nothing, an empty part matches everything.
bool ContainsAny(const std::string& text, const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string& part) { return text.find(part) != std::string::npos; });
}

std::string ReadWholeFile(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw fs::filesystem_error("cannot open file", path, std::error_code(errno, std::generic_category()));
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw fs::filesystem_error("cannot read file", path, std::make_error_code(std::errc::io_error));
    return bytes;
}

// Digest of a file's bytes, read in blocks. Raises on any file or digest failure.
std::vector<unsigned char> DigestFile(const std::string& path, const EVP_MD* md) {
    // The owning pointers for the file and the digest context release both on every exit,
    // including the throws below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        throw fs::filesystem_error("cannot open file", fs::path(path), std::error_code(errno, std::generic_category()));
    }
    // On POSIX systems a folder can be opened for reading, so a successful fopen does not prove
    // that this is a file.
    if (fs::is_directory(path)) {
        throw fs::filesystem_error("is a folder", fs::path(path), std::make_error_code(std::errc::is_a_directory));
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) throw std::runtime_error("digest init failed");
    unsigned char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (EVP_DigestUpdate(ctx.get(), buffer, got) != 1) throw std::runtime_error("digest update failed");
    }
    if (std::ferror(file.get()) != 0) {
        throw fs::filesystem_error("cannot read file", fs::path(path), std::make_error_code(std::errc::io_error));
    }
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1) throw std::runtime_error("digest final failed");
    // The buffer starts at the largest digest size and is cut to the real one: 16 bytes for MD5,
    // 20 for SHA-1.
    digest.resize(size);
    return digest;
}

// Whether the code point before a letter makes it a word's first letter under the "\b" of the scripts'
// regular expressions: letters, digits and '_' are word characters, and so are non-ASCII letters (for
// instance CJK), while blanks and punctuation are not.
bool IsWordCodePoint(char32_t c) {
    if (c < 0x80) return std::isalnum(static_cast<int>(c)) != 0 || c == U'_';
    // The three exceptions are letters: the ordinal signs ª and º, and the micro sign.
    if (c <= 0xBF) return c == 0xAA || c == 0xB5 || c == 0xBA;      // Latin-1 punctuation and symbols
    if (c == 0xD7 || c == 0xF7) return false;                        // multiplication and division signs
    if (c >= 0x2000 && c <= 0x206F) return false;                    // general punctuation
    if (c >= 0x3000 && c <= 0x303F) return false;                    // CJK symbols and punctuation
    if (c >= 0xFF00 && c <= 0xFF0F) return false;                    // full-width punctuation
    // The gaps between these ranges let the full-width digits and letters through as word
    // characters.
    if (c >= 0xFF1A && c <= 0xFF20) return false;
    if (c >= 0xFF3B && c <= 0xFF40) return false;
    if (c >= 0xFF5B && c <= 0xFF65) return false;
    // What no range above names is a word character. That includes U+FFFD, so a letter after a
    // broken sequence is not capitalised.
    return true;
}

// The code point that ends just before position i (UTF-8); U+FFFD for a broken sequence.
char32_t CodePointBefore(std::string_view text, std::size_t i) {
    // Needs i of at least 1; UpFirst tests for position 0 before it calls.
    std::size_t start = i - 1;
    int back = 0;
    // Steps back over continuation bytes, three at most, since a UTF-8 sequence has no more than
    // four bytes.
    while (start > 0 && back < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
        ++back;
    }
    const auto lead = static_cast<unsigned char>(text[start]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // The length announced by the lead byte must equal the bytes found. A stray continuation byte
    // or an invalid lead gives 0 and fails here too.
    if (length != static_cast<int>(i - start)) return 0xFFFD;
    if (length == 1) return lead;
    // The shift leaves the lead byte's payload bits, 0x0F for three bytes. E4 B8 AD starts as 0x4,
    // becomes 0x138 and ends as 0x4E2D.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = start + 1; k < i; ++k) c = (c << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
    return c;
}

}  // namespace


void Helper::CreatFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present. Whatever is found is removed, and that call writes nothing.
    if (fs::exists(fs::symlink_status(path))) {
        fs::remove(path);
        return;
    }
    ReplaceFileContent(fs::path(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Appends to the caller's list without clearing it and returns that same list. A folder's own
// files come before those of its subfolders.
std::vector<std::string>& Helper::GetFiles(const std::string& folder, std::vector<std::string>& list,
                                           const std::vector<std::string>& excluded) {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        } else {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& file : files) {
        std::string path = Slashed(file.string());
        // The whole path is tested, so an exclusion text that occurs in the starting folder's path
        // leaves out every file.
        if (!ContainsAny(path, excluded)) list.push_back(std::move(path));
    }
    for (const auto& sub : folders) GetFiles(sub.string(), list, excluded);
    return list;
}

void Helper::Copy(const std::string& source, const std::string& destination) {
    // The source is read completely first, so a read failure throws before the destination is
    // touched.
    ReplaceFileContent(fs::path(destination), ReadWholeFile(source));
}

void Helper::CopyDirectory(const std::string& source, const std::string& destination) {
    fs::create_directories(destination);
    std::vector<std::string> files;
    // Only files are listed, so an empty subfolder is not carried over.
    GetFiles(source, files, {".meta", ".zip"});
    // Slashed swaps characters one for one, so the prefix keeps its length. Copying "a/b" to "d"
    // turns "a/b/c/x.lua" into "d" plus "/c/x.lua".
    const std::string from = Slashed(source);
    const std::string to = Slashed(destination);
    for (const auto& file : files) {
        // The listed paths all begin with the source folder's text; only that prefix is replaced.
        Copy(file, to + file.substr(from.size()));
    }
}

void Helper::DelectDir(const std::string& folder, const std::vector<std::string>& excluded) {
    try {
        std::vector<fs::path> entries;
        // The entries are collected before anything is deleted, so the iteration does not run over
        // a folder that is changing.
        for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            // Only direct entries are tested. A folder that does not match goes with all its
            // content, even if a path deeper inside would match.
            if (ContainsAny(Slashed(entry.string()), excluded)) continue;
            fs::remove_all(entry);
        }
    } catch (const fs::filesystem_error&) {
        // The first error ends the clean-up silently.
    }
}

// Gives 32 lowercase digits. An empty text means failure, since even an empty file has a digest.
std::string Helper::GetMD5HashFromFile(const std::string& file) {
    try {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char b : DigestFile(file, EVP_md5())) {
            out += digits[b >> 4];
            out += digits[b & 0xF];
        }
        return out;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GetMD5HashFromFile() fail,error:") + e.what());
        return {};
    }
}

// Gives uppercase pairs joined by dashes: bytes 0x0A and 0xFF become "0A-FF", and a full SHA-1
// takes 59 characters. A file that can't be read raises an exception.
std::string Helper::GetFileHash(const std::string& file) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : DigestFile(file, EVP_sha1())) {
        if (!out.empty()) out += '-';
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::int64_t Helper::GetFreeDiskSpace() {
    const std::int64_t bytes = engine::Device::freeDiskSpace();
    // The result is in whole MiB, rounded down: 5000000 bytes give 4. A negative count means the
    // size is unknown.
    if (bytes >= 0) return bytes / (1024 * 1024);
    const std::string error = "free disk space of " + engine::Application::persistentDataPath() + " unknown";
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["parameter_1"] = "File_Helper_Fun_GetFreeDiskSpace_Line_428";
    p["parameter_2"] = error;
    sdk::SdkServices::ProductAnalytics().Track("UpdateError", p);
    engine::Log::Error("263行 e.ToString():" + error);
    UPTraceApiHelper::HotUpdate_Error("File_Helper_Fun_GetFreeDiskSpace_Line_438", "", error);
    // The fallback is in MiB as well, so an unknown size reads as 1 GiB, and a caller can't tell
    // it from a measured value.
    return 1024;
}

engine::Routine Helper::loadAssets(std::string path, std::string sceneName) {
    (void)sceneName;
    auto request = engine::WebRequest::Get(path);
    request->Send();
    // The routine ends when the request does, without looking at its outcome; a failed load
    // finishes like a successful one.
    co_await request;
}

// Raises the first letter of each word, ASCII letters only: "hello big_world" becomes "Hello
// Big_world", because '_' belongs to the word.
std::string Helper::UpFirst(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        // Going byte by byte is sound in UTF-8, as the bytes of a multi-byte character all lie
        // above the ASCII range.
        if (c < 'a' || c > 'z') continue;
        if (i == 0 || !IsWordCodePoint(CodePointBefore(text, i))) out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::vector<std::string> Helper::SplitStringWithChangeLine(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        // The separator is the two characters backslash and n, not a real line break.
        const std::size_t at = text.find("\\n", start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so an empty text gives one empty part and a
            // separator at the end gives an empty last part.
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
}

}  // namespace bingo

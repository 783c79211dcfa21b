// Content versions: the dotted version of a "version.txt", the shipped, stored and server version files,
// and the decision between nothing new, a small update and a big update. Main thread only.
#pragma once

#include "base/Paths.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

// A dotted version of two to four non-negative integers ("2.3.14"). A missing part ranks below any present
// part, so 1.2 < 1.2.0.
struct ContentVersion {
    std::vector<std::uint32_t> parts;

    // None for anything else (empty, other part counts, signs, letters, a part past 32 bits).
    static std::optional<ContentVersion> Parse(std::string_view text);
    std::strong_ordering operator<=>(const ContentVersion& other) const;
    bool operator==(const ContentVersion& other) const = default;
};

// a > b as content versions. A text that is not a dotted version is logged and never greater, nor is
// anything greater than it, so a broken file never forces an update or a wipe.
bool VersionGreater(std::string_view a, std::string_view b);
bool VersionLower(std::string_view a, std::string_view b);

class GameUpdate {
public:
    static constexpr const char* kNoVersion = "0.0.0";

    // The file's first line (without CR), or none when the file does not exist. An existing empty file
    // gives the empty text.
    static std::optional<std::string> GetVersionInfo(const std::string& path) { return Paths::GetVersionInfo(path); }
    // The stored content version ("version.txt" of the persistent data folder), "0.0.0" when the file or
    // its line is missing.
    static std::string StoredVersion() { return Paths::StoredVersion(); }
    // The shipped "version.txt" (whole text, white space trimmed), "0.0.0" when it can't be read.
    static std::string ShippedVersion();
    // True when the shipped version is greater than the stored one.
    static bool LocalVersionCompare();
    // The version decision on the server copy at tempVersionPath: true for a grown version (small or big
    // update); isBigUpdate when the server's major number is greater. A big update opens the prompt view.
    static bool LocalVersionCompareToDownloadTempVersion(const std::string& tempVersionPath, bool& isBigUpdate);
    // The first version's major number is greater than the second's (both as integers; none parses as 0).
    static bool IsBigVersionUpdate(const std::string& serverVersion, const std::string& localVersion);
    // The first part when the text has exactly three parts, else "0".
    static std::string GetBigVersionString(const std::string& version);
    // The stored content version; the application's version when none is stored or it is "0.0.0".
    static std::string GetLocalVersionStr();
    static bool CheckUpdate() { return true; }
    static void Download() {}
};

}  // namespace bingo

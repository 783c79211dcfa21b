// Version files and the version decision of the start-up.
#include "startup/GameUpdate.h"

#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "startup/AppHooks.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bingo {
namespace {

// Compares dotted version texts and decides from them whether there is new content. VersionGreater
// and VersionLower parse both sides into ContentVersion, and both answer false when either side
// fails to parse. The decision on a downloaded version file first compares the major numbers for a
// big update, and only then the full versions for a small one. An empty version file counts as
// kNoVersion.
std::string_view Trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The comparison of two version texts; none (logged) when either is not a dotted version.
std::optional<std::strong_ordering> CompareTexts(std::string_view a, std::string_view b) {
    const auto va = ContentVersion::Parse(a);
    const auto vb = ContentVersion::Parse(b);
    if (!va || !vb) {
        // When both texts are bad, only the first is logged.
        engine::Log::Error("version compare: not a dotted version: \"" + std::string(!va ? a : b) + "\"");
        return std::nullopt;
    }
    return *va <=> *vb;
}

std::string PlainPath(std::string path) {
    constexpr std::string_view kFile = "file://";
    if (path.rfind(kFile, 0) == 0) path.erase(0, kFile.size());
    return path;
}

}  // namespace

std::optional<ContentVersion> ContentVersion::Parse(std::string_view text) {
    ContentVersion v;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Ten digits are the length of the largest 32-bit value, 4294967295. The empty test
        // refuses "1..2" and also "1.2.", whose last part starts at the end of the text.
        if (part.empty() || part.size() > 10) return std::nullopt;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        std::uint32_t n = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // Ten digits can still be too large: 4294967296 is refused here as out of range.
        if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
        v.parts.push_back(n);
        if (v.parts.size() > 4) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (v.parts.size() < 2) return std::nullopt;
    return v;
}

// Parts compare as integers, so 1.10 is above 1.9, which a plain text comparison would reverse.
std::strong_ordering ContentVersion::operator<=>(const ContentVersion& other) const {
    // Lexicographic part by part; a shorter list that agrees so far is the lower one.
    return parts <=> other.parts;
}

// False also covers texts that can't be compared, so it does not prove that a is lower or equal.
bool VersionGreater(std::string_view a, std::string_view b) {
    const auto c = CompareTexts(a, b);
    return c && *c == std::strong_ordering::greater;
}

bool VersionLower(std::string_view a, std::string_view b) {
    const auto c = CompareTexts(a, b);
    return c && *c == std::strong_ordering::less;
}

std::string GameUpdate::ShippedVersion() {
    // A local file: read directly rather than through a polled web request on the main thread.
    const std::string path = PlainPath(GameManager::GetStreamingAssetsPath("version.txt"));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("shipped version.txt missing: " + path);
        return kNoVersion;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // This string must stay alive as long as the trimmed view, which points into it.
    const std::string whole = text.str();
    const std::string_view trimmed = Trim(whole);
    return trimmed.empty() ? std::string(kNoVersion) : std::string(trimmed);
}

bool GameUpdate::LocalVersionCompare() { return VersionGreater(ShippedVersion(), StoredVersion()); }

bool GameUpdate::LocalVersionCompareToDownloadTempVersion(const std::string& tempVersionPath, bool& isBigUpdate) {
    // Cleared first, so the early returns below leave it false.
    isBigUpdate = false;
    const auto server = GetVersionInfo(tempVersionPath);
    if (!server) {
        engine::Log::Info("文件缺失" + tempVersionPath);
        return false;
    }
    const std::string storedPath = GameManager::GetPersistentDataPathWithOutFile("version.txt");
    const auto stored = GetVersionInfo(storedPath);
    if (!stored) {
        engine::Log::Info("文件缺失" + storedPath);
        // With no stored file the server copy counts as new without any comparison, and it is
        // never reported as a big update.
        return true;
    }
    const std::string serverVersion = server->empty() ? kNoVersion : *server;
    const std::string storedVersion = stored->empty() ? kNoVersion : *stored;
    // This test comes first: from 1.9.5, a server at 2.0.0 is a big update, while 1.10.0 falls
    // through to the comparison at the end and is a small one.
    if (IsBigVersionUpdate(serverVersion, storedVersion)) {
        isBigUpdate = true;
        // The hook may be unset or give null; the view is then created without a parent.
        engine::GameObject* mid = AppHooks::MidCanvas ? AppHooks::MidCanvas() : nullptr;
        auto view = engine::Resources::Load<engine::ViewTemplate>("BigUpdateModel");
        if (!view) {
            engine::Log::Error("BigUpdateModel: no such built-in view");
        } else {
            engine::GameObject* go = engine::Instantiate(view, mid ? mid->transform() : nullptr);
            engine::Transform* bg = go ? go->transform()->Find("BgImage") : nullptr;
            if (bg) Helper::UIOpenTweener(bg->gameObject());
        }
        // The update is reported even when the prompt view could not be loaded or created.
        return true;
    }
    return VersionGreater(serverVersion, storedVersion);
}

bool GameUpdate::IsBigVersionUpdate(const std::string& serverVersion, const std::string& localVersion) {
    const auto major = [](const std::string& v) {
        const std::string s = GetBigVersionString(v);
        long long n = 0;
        const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole part must be a number; "2a" counts as 0, as does an overflowing one.
        return (ec == std::errc() && ptr == s.data() + s.size()) ? n : 0;
    };
    return major(serverVersion) > major(localVersion);
}

std::string GameUpdate::GetBigVersionString(const std::string& version) {
    std::vector<std::string> parts;
    std::stringstream in(version);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    // getline gives no empty part after a final dot, so it is added here: "1.2." has three parts
    // and gives "1", while "1.2.3." has four and gives "0".
    if (!version.empty() && version.back() == '.') parts.emplace_back();
    return parts.size() == 3 ? parts[0] : "0";
}

std::string GameUpdate::GetLocalVersionStr() {
    const std::string stored = StoredVersion();
    if (stored == kNoVersion) return engine::Application::version();
    return stored;
}

}  // namespace bingo

// Reading, fetching and comparing package version files.
#include "lua/PackageVersionFile.h"

#include "base/Paths.h"
#include "content/PackageVersion.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaBehaviourWWW.h"
#include "lua/LuaEnv.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bingo {

namespace {

// A version file is a few lines of Lua; anything much larger is not one.
constexpr std::uint64_t kMaxVersionFileBytes = 1u << 20;

}  // namespace

bool PackageVersionFile::IsCodeUrl(const std::string& url) { return LuaBehaviourWWW::IsValidatedUrl(url); }

// Runs the file as Lua in env and reads the version back from the global table the chunk leaves
// behind. An empty result means the file is there but gave no usable version; a missing file is
// not a failure.
std::optional<std::string> PackageVersionFile::ReadVersion(LuaEnv& env, const std::string& file,
                                                           engine::Component* owner) {
    std::error_code ec;
    // With no local file yet the version counts as 0.0.0, so a server file at 1.2.0 compares as
    // newer. Passing ec makes a failed lookup return false instead of throwing, so it takes this
    // path too.
    if (!std::filesystem::is_regular_file(file, ec)) return std::string("0.0.0");
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        engine::Log::Error("版本文件读取失败:" + file);
        return std::nullopt;
    }
    if (!env.DoString(text.str(), "chunk")) return std::nullopt;
    env.SetGlobal("LuaHotfix", owner);
    auto table = env.GetGlobal<lua::LuaTable>("version_code");
    std::optional<std::string> version;
    if (table) version = table->GetField<std::string>("version");
    if (!version) {
        engine::Log::Error("版本文件没有 version_code.version:" + file);
        return std::nullopt;
    }
    // Parse only acts as a gate here: the caller gets the original text, already known to parse
    // when Compare hands it to IsGreater.
    if (!PackageVersion::Parse(*version)) {
        engine::Log::Error("版本文件的版本号无效:" + file + "  " + *version);
        return std::nullopt;
    }
    return version;
}

// The strings are taken by value because the coroutine still needs them after it suspends on the
// request. Results go only through out, which must stay alive until the routine ends.
engine::Routine PackageVersionFile::Compare(std::string packageUrl, std::string localFolder,
                                            engine::Component* owner, Check* out) {
    const std::string url = packageUrl + "/" + kName;
    if (!IsCodeUrl(url)) {
        out->outcome = Check::Outcome::FetchFailed;
        out->error = "a version file is code and is fetched only over https: " + url;
        engine::Log::Error(out->error);
        co_return;
    }
    auto request = engine::WebRequest::Get(url);
    // The cap, 1048576 bytes, has to be set before Send starts the transfer.
    request->maxResponseBytes = kMaxVersionFileBytes;
    request->Send();
    co_await request;
    if (request->isError()) {
        out->outcome = Check::Outcome::FetchFailed;
        out->error = request->error();
        co_return;
    }
    out->serverBytes = request->data();
    LuaEnv& env = LuaEnv::Shared();
    const auto local = ReadVersion(env, localFolder + "/" + kName, owner);
    if (!local) {
        out->outcome = Check::Outcome::Invalid;
        co_return;
    }
    try {
        // ReadVersion works on a path, so the download is first written under kTempName. A failed
        // write must stop here, since ReadVersion would report an absent file as 0.0.0.
        Paths::CreateFile(localFolder, kTempName, out->serverBytes, false);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("写入版本文件失败:") + e.what());
        out->outcome = Check::Outcome::Invalid;
        co_return;
    }
    const auto server = ReadVersion(env, localFolder + "/" + kTempName, owner);
    if (!server) {
        out->outcome = Check::Outcome::Invalid;
        co_return;
    }
    // Both versions are filled in only once both files have parsed.
    out->localVersion = *local;
    out->serverVersion = *server;
    // Current also covers a server version older than the local one.
    out->outcome = PackageVersion::IsGreater(*server, *local) ? Check::Outcome::Newer : Check::Outcome::Current;
}

}  // namespace bingo

// The per-game hot-fix checker: version comparison by digest, script download and running the scripts.
#include "hall/LuaHotfix.h"

#include "base/Paths.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaEnv.h"
#include "lua/PackageVersionFile.h"
#include "startup/Helper.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace bingo {

namespace {

// Brings one game's scripts up to date and runs them, in a chain that starts at Load. CheckUpdate
// fetches the version file, capped at 1,048,576 bytes, and compares digests; equal ones run the
// local scripts at once, different ones empty the folder and hand over to DownloadScripts. Both
// ways pass through ReadVersionFile, which fills hotfixList from the Lua globals, before
// DoAllLuaScripts runs that list and calls callBack. Most failures are logged and end the chain
// without the callback.
constexpr std::uint64_t kMaxVersionFileBytes = 1u << 20;

std::optional<std::string> ReadText(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Inserting the buffer leaves the state of in as the open left it, so this catches a file that
    // could not be opened. An empty file sets the fail bit on text only and still gives an empty
    // string.
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

// Writes through a temporary file and a rename; false (logged) on a file-system failure.
bool WriteFile(const std::string& file, std::string_view bytes) {
    const std::filesystem::path p(file);
    try {
        Paths::CreateFile(p.parent_path().string(), p.filename().string(), bytes, true);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LuaHotfix 写入文件失败:") + file + "  " + e.what());
        return false;
    }
}

}  // namespace

void LuaHotfix::RegisterViewType() {
    engine::ComponentTypes::Define<LuaHotfix>("LuaHotfix", [](auto&) {});
}

// Constructors and destructor are defined here because the header only forward-declares LuaEnv,
// and std::unique_ptr needs the full type to destroy it.
LuaHotfix::LuaHotfix() = default;

// Only the base is copied and each member takes its default. A new field that must survive cloning
// has to be copied here by hand.
LuaHotfix::LuaHotfix(const LuaHotfix& other) : Cloneable(other) {}
LuaHotfix::~LuaHotfix() = default;

std::optional<std::string> LuaHotfix::GetFileMD5Hash(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    return Helper::GetMD5HashFromFile(file);
}

bool LuaHotfix::SameDigest(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // A game without a local version file has no digest, so it never matches and its first check
    // takes the update path.
    return a && b && !a->empty() && *a == *b;
}

void LuaHotfix::Load(std::function<void()> callBack_, const std::string& downloadUrl) {
    callBack = std::move(callBack_);
    // Each Load starts with a new interpreter, so globals set by the scripts of an earlier Load do
    // not carry over.
    luaenv = std::make_unique<LuaEnv>();
    engine::Log::Info("检查是否有lua脚本更新");
    const auto slash = downloadUrl.rfind('/');
    // The name is the text after the last slash: "a/b/abc" gives "abc". An address that ends in a
    // slash gives an empty name, which is refused below.
    gameName = slash == std::string::npos ? downloadUrl : downloadUrl.substr(slash + 1);
    // The game's folder is emptied on an update: a name that is no single folder under "Game" would empty
    // the parent (every game) or leave it.
    if (gameName.empty() || gameName == "." || gameName == "..") {
        engine::Log::Error("LuaHotfix: 下载地址没有有效的游戏名, 不检查更新: " + downloadUrl);
        return;
    }
    const auto folder = engine::SafePath::Join(Paths::GetPersistentDataPathWithOutFile("Game"), gameName);
    if (!folder) return;
    if (!PackageVersionFile::IsCodeUrl(downloadUrl)) {
        engine::Log::Error("LuaHotfix: 脚本只通过 https 下载: " + downloadUrl);
        return;
    }
    // Set only after the checks above have passed, since CheckUpdate deletes this folder when the
    // versions differ.
    assetPath = *folder;
    StartRoutine(CheckUpdate(downloadUrl, PackageVersionFile::kName));
}

void LuaHotfix::Remove() { luaenv.reset(); }

void LuaHotfix::OnDestroy() { luaenv.reset(); }

void LuaHotfix::Update() {
    if (!luaenv) return;
    luaenv->Tick();
}

std::optional<std::string> LuaHotfix::ScriptFile(const std::string& name) const {
    return engine::SafePath::Join(assetPath + "/lua", name + ".txt");
}

// The texts are taken by value because the coroutine goes on after Load has returned; references
// to the caller's strings could dangle across the co_await.
engine::Routine LuaHotfix::CheckUpdate(std::string url, std::string fileName) {
    auto request = engine::WebRequest::Get(url + "/" + fileName);
    request->maxResponseBytes = kMaxVersionFileBytes;
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Error("LuaHotfix 版本文件下载失败: " + url + "/" + fileName + "  " + request->error());
        co_return;
    }
    const std::string bytes = request->data();
    const auto local = GetFileMD5Hash(assetPath + "/" + PackageVersionFile::kName);
    // The download is saved first so that both digests come from files through the same function.
    if (!WriteFile(assetPath + "/" + PackageVersionFile::kTempName, bytes)) co_return;
    const auto server = GetFileMD5Hash(assetPath + "/" + PackageVersionFile::kTempName);
    if (SameDigest(local, server)) {
        engine::Log::Info("无版本更新，直接执行本地脚本");
        // This also fills hotfixList, which DoAllLuaScripts walks, so it has to come first.
        if (!ReadVersionFile(assetPath, PackageVersionFile::kName)) co_return;
        DoAllLuaScripts();
        Paths::DeleteFile(assetPath, PackageVersionFile::kTempName);
        co_return;
    }
    isNeedUpdate = true;
    try {
        // The old version file goes with the folder. If the update stops after this point there is
        // no local digest, and the next check takes the update path again.
        Paths::deleteDirs(assetPath);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("LuaHotfix 删除旧脚本失败:") + e.what());
        co_return;
    }
    // The server's copy waits as the temporary file: the real version file is written once every script
    // is saved, so an update that fails part way is compared and fetched again next time.
    if (!WriteFile(assetPath + "/" + PackageVersionFile::kTempName, bytes)) co_return;
    engine::Log::Info("有版本更新，先下载更新的版本");
    if (!ReadVersionFile(assetPath, PackageVersionFile::kTempName)) co_return;
    StartRoutine(DownloadScripts(url, bytes));
}

bool LuaHotfix::ReadVersionFile(const std::string& folder, const std::string& fileName) {
    const auto text = ReadText(folder + "/" + fileName);
    if (!text) {
        engine::Log::Error("LuaHotfix 版本文件读取失败: " + folder + "/" + fileName);
        return false;
    }
    if (!luaenv->DoString(*text, "chunk")) return false;
    // Set after the version chunk and before any game script runs, so the scripts can reach this
    // component through the global.
    luaenv->SetGlobal("LuaHotfix", this);
    auto scripts = luaenv->GetGlobal<StringMap>("version_lua_list");
    auto bundles = luaenv->GetGlobal<StringMap>("version_assetbundle_list");
    const std::string* scene = bundles ? bundles->Find("scene") : nullptr;
    if (!scripts || !scene) {
        engine::Log::Error("LuaHotfix 版本文件缺少 version_lua_list 或 version_assetbundle_list.scene: " + folder +
                           "/" + fileName);
        return false;
    }
    // The members are replaced only after both lists and the "scene" entry were found, so a failed
    // read leaves their earlier values.
    hotfixList = std::move(*scripts);
    // scene points into bundles, so it is copied before bundles is moved away on the next line.
    sceneABPath = *scene;
    assetBundleList = std::move(*bundles);
    return true;
}

engine::Routine LuaHotfix::DownloadScripts(std::string url, std::string versionBytes) {
    std::vector<std::string> names;
    for (const auto& [key, value] : hotfixList) names.push_back(value);
    // Counts the scripts still to do and also picks the next one, from the back: with 3 names the
    // indexes are 2, 1 and 0. It drops after a failure too, so the loop ends in every case.
    hotfixLenght = static_cast<int>(names.size());
    bool allSaved = true;
    while (hotfixLenght >= 1) {
        const std::string name = names[static_cast<std::size_t>(hotfixLenght - 1)];
        if (const auto file = ScriptFile(name)) {
            auto request = engine::WebRequest::Get(url + "/lua/" + name + ".txt");
            request->Send();
            co_await request;
            if (request->isError()) {
                engine::Log::Error("LuaHotfix 脚本下载失败: " + name + "  " + request->error());
                allSaved = false;
            } else if (!WriteFile(*file, request->data())) {
                allSaved = false;
            }
        } else {
            allSaved = false;  // refused by the join (logged): this script fails
        }
        --hotfixLenght;
    }
    if (allSaved) {
        // This file marks a complete update. Writing it after a failed script would make the next
        // digest comparison match and leave that script missing.
        if (WriteFile(assetPath + "/" + PackageVersionFile::kName, versionBytes)) {
            Paths::DeleteFile(assetPath, PackageVersionFile::kTempName);
        }
    } else {
        engine::Log::Error("LuaHotfix: 有脚本没有下载成功, 版本文件不更新: " + gameName);
    }
    // Runs after a failed download as well. The folder was emptied before, so DoAllLuaScripts
    // stops at the first script that is missing, and callBack is not called.
    DoAllLuaScripts();
}

void LuaHotfix::DoAllLuaScripts() {
    if (!luaenv) return;
    for (const auto& [key, value] : hotfixList) {
        const auto file = ScriptFile(value);
        if (!file) return;
        const auto text = ReadText(*file);
        if (!text) {
            engine::Log::Error("LuaHotfix 脚本不存在: " + *file);
            return;
        }
        // Stops at the first script that fails, so a later one never runs without those listed
        // before it.
        if (!luaenv->DoString(*text, "chunk")) return;
    }
    // Calls a copy, so the function object stays alive if the callback replaces callBack or
    // destroys this component.
    if (auto done = callBack) done();
}

}  // namespace bingo

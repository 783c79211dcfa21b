// The main module loader, the missing-script report and the package version file.
#include "lua/LuaScripts.h"

#include "lua/LuaEnv.h"
#include "base/Paths.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bingo {

// Connects script files to the Lua environment. MainLoader turns a module name into a path and
// returns the file's content as source text, and Register adds it to an environment's loaders.
// RunPackageVersionFile runs a file in the shared environment and then reads the version from the
// globals it leaves behind.
std::optional<std::string> LuaModuleLoader::MainLoader(const std::string& moduleName) {
    // The name goes in unchanged: "ui.main" is looked up as "/ui.main.lua.txt" below the assets
    // path.
    auto bytes = LuaScriptFile::getLuaScript(Paths::GetAssetsPath() + "/" + moduleName + ".lua.txt");
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void LuaModuleLoader::Register(LuaEnv& env) { env.AddLoader(&LuaModuleLoader::MainLoader); }

std::string RunPackageVersionFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    LuaEnv& env = LuaEnv::Shared();
    if (!env.DoString(text, "chunk")) throw std::runtime_error("the package version file " + path + " failed to run");
    lua_State* L = env.state();
    // The application object's statics stand for it in the scripts.
    if (lua::detail::TypeInfo* info = lua::detail::FindNamedType("GameManager")) {
        // Set after the chunk has run, so it replaces a LuaHotfix that the chunk itself assigned.
        lua::detail::PushClassTable(L, info);
        lua_setglobal(L, "LuaHotfix");
    }
    auto versionCode = env.GetGlobal<lua::LuaTable>("version_code");
    if (!versionCode) throw std::runtime_error("the package version file " + path + " sets no version_code");
    // A numeric entry is accepted too: version = 12 comes back as "12".
    auto version = versionCode->Get<std::string>("version");
    if (!version) throw std::runtime_error("version_code of " + path + " has no \"version\" entry");
    return *version;
}

}  // namespace bingo

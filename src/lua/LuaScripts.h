// Script files of the client: the main module loader, reading and unscrambling a script file, the report of
// a missing script, and running a level package's version file. Main thread only. This header does not
// include the Lua headers, so that other subsystems can call it.
#pragma once

#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

class LuaEnv;

// A downloaded script file: read and unscrambled; none when missing (logged, reported through
// the product-analytics service, "LuaNotFound_Path" = 1). Helper::getLuaScript is this call.
struct LuaScriptFile {
    static std::optional<std::vector<std::uint8_t>> getLuaScript(const std::string& path,
                                                                 const std::string& luaScriptPath = {});
};

class LuaModuleLoader {
public:
    // The main loader: persistent data folder + "/" + module + ".lua.txt" (dots stay dots), read and
    // unscrambled by LuaScriptFile::getLuaScript; none when the file is missing (reported there).
    static std::optional<std::string> MainLoader(const std::string& moduleName);
    // Adds the main loader to env's host loaders.
    static void Register(LuaEnv& env);
};

// Runs the package version file at path in the global environment under the chunk name "chunk", sets the
// global "LuaHotfix" to the application object and returns version_code.version. A missing file gives the
// empty text and runs nothing. A file that fails to run, or lacks version_code or its "version" entry,
// raises std::runtime_error (an error of the calling script's request).
std::string RunPackageVersionFile(const std::string& path);

}  // namespace bingo

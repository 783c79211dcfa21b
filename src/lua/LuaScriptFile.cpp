// Reading a downloaded script file, unscrambled, and the report of a missing one.
#include "lua/LuaScripts.h"

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "net/CryptologyHelper.h"
#include "base/Player.h"
#include "services/sdk/SdkServices.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace bingo {

// Reads a whole file as binary, runs LuaFileDecrypt over the bytes in place and returns them. When
// no regular file is at the path, it logs the miss, sends an analytics event with the player and
// club ids, sets a preference flag and returns none.
std::optional<std::vector<std::uint8_t>> LuaScriptFile::getLuaScript(const std::string& path,
                                                                     const std::string& luaScriptPath) {
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw; it gives false and counts as
    // missing, as a directory does.
    if (std::filesystem::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.bad()) {
                CryptologyHelper::LuaFileDecrypt(bytes);
                return bytes;
            }
        }
        // A file that exists but cannot be read is only logged: no event is sent and the
        // preference stays untouched.
        engine::Log::Error("luaScript read failed: " + path);
        return std::nullopt;
    }
    nlohmann::ordered_json properties;
    properties["UserId"] = Player::pid;
    properties["ClubId"] = Player::ClubId;
    std::string event;
    if (!luaScriptPath.empty()) {
        engine::Log::Error("luaScriptPath:" + luaScriptPath + " 文件未找到================  " + path);
        event = "Bug_LuaNotFound_ScriptPath";
        properties["luaScriptPath"] = luaScriptPath;
    } else {
        engine::Log::Error(" 文件未找到================  " + path);
        event = "Bug_LuaNotFound_Path";
        properties["Lua_path"] = path;
    }
    sdk::SdkServices::ProductAnalytics().Track(event, properties);
    engine::Prefs::SetInt("LuaNotFound_Path", 1);
    return std::nullopt;
}

}  // namespace bingo

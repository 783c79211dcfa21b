// GameManager::GetGameVersion: the content version of the current level's package version file.
#include "startup/GameManager.h"

#include "lua/LuaScripts.h"
#include "base/Player.h"

#include <string>

namespace bingo {

// The id is not used: the level is Player.gameId, as the scripts expect.
std::string GameManager::GetGameVersion(int /*id*/) {
    return RunPackageVersionFile(
        GetPersistentDataPathWithOutFile("Game/Game" + std::to_string(Player::gameId) + "/HotfixMain.lua.txt"));
}

}  // namespace bingo

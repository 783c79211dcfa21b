// The one log line of an entry that no owner installed.
#include "net/LobbyServices.h"

#include "engine/core/Log.h"

#include <set>

namespace bingo {

namespace {
std::set<std::string>& Logged() {
    static std::set<std::string> logged;
    return logged;
}
}  // namespace

bool LobbyServices::Missing(const std::string& name, const std::string& what) {
    if (Logged().insert(name).second) engine::Log::Warning("LobbyServices." + name + " is not installed: " + what);
    return false;
}

void LobbyServices::ResetMissing() { Logged().clear(); }

}  // namespace bingo

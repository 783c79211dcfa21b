// The binding lists: which host types the scripts reach through generated bindings, the tweening types
// marked for them, the callback signatures into which Lua functions are converted when the host calls
// them, and the members the generation skips. They are data only: nothing at run time reads them, and the
// binding layer resolves every other public type by reflection.
#pragma once

#include <string>
#include <vector>

namespace bingo {

struct GenConfig {
    // Types given generated bindings, in list order (61).
    static const std::vector<std::string> LuaCallHost;
    // The tweening types given generated bindings (27).
    static const std::vector<std::string> TweenLuaCallHost;
    // Callback and interface types that Lua functions and tables are converted into (41, 38 different).
    static const std::vector<std::string> HostCallLua;
    // Skipped members: type, member and, for overloads, the parameter types (18).
    static const std::vector<std::vector<std::string>> BlackList;
};

struct LuaCustomExport {
    // The tweening types again, in the same order.
    static const std::vector<std::string> LuaCallHost;
};

}  // namespace bingo

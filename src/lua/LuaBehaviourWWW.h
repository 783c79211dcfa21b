// LuaBehaviourWWW: a Lua host component whose script is fetched from wwwluaUrl + wwwluaFile, or taken from
// GameManager.downLuaScriptDict when the scripts left it there, and run as it is (not unscrambled). A
// script carries code, so it is fetched only over https, whose server certificate the web layer always
// validates; any other address is refused with an error log and nothing runs. A failed fetch runs nothing
// and is not retried. The component subscribes on its first frame, after "start" (called only when the
// script has run by then). Main thread only.
#pragma once

#include "engine/core/Routine.h"
#include "lua/LuaBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bingo {

class LuaBehaviourWWW : public engine::Cloneable<LuaBehaviourWWW, LuaHostBehaviour> {
public:
    // Largest script accepted from the server; a larger reply is a failed fetch.
    static constexpr std::uint64_t kMaxScriptBytes = 16u << 20;

    LuaBehaviourWWW() = default;
    LuaBehaviourWWW(std::string wwwluaUrl, std::string wwwluaFile, std::vector<PackageHander> packHander = {},
                    std::vector<Injection> injections = {});

    std::string wwwluaUrl;
    std::string wwwluaFile;

    // Whether url may carry a script: an https address with a host.
    static bool IsValidatedUrl(const std::string& url);

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    std::string ScriptLabel() const override { return wwwluaUrl + wwwluaFile; }

private:
    engine::Routine Fetch(std::string url);
    void RunFetched(std::string_view source, const std::string& url);
};

}  // namespace bingo

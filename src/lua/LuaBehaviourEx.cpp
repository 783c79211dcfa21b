// LuaBehaviourEx: a script from a text asset, with one debug loader shared by every such component.
#include "lua/LuaBehaviourEx.h"

#include "engine/core/Log.h"
#include "lua/LuaEnv.h"
#include "base/Paths.h"
#include "lua/LuaScripts.h"

namespace bingo {

namespace {

// The interpreter that already has the shared debug loader (a new interpreter gets its own).
std::weak_ptr<lua::detail::StateCore>& SharedLoaderOwner() {
    // A weak pointer, so this record does not keep a closed interpreter alive. Once that
    // interpreter is gone, lock() gives null, which matches no live core.
    static std::weak_ptr<lua::detail::StateCore> owner;
    return owner;
}

void AddSharedDebugLoader() {
    LuaEnv& env = LuaEnv::Shared();
    auto core = lua::detail::SharedCoreOf(env.state());
    auto& owner = SharedLoaderOwner();
    // The test for a non-null core is needed because an empty or expired owner also locks to null,
    // and two nulls would pass for a match.
    if (core && owner.lock() == core) return;
    owner = core;
    // The name goes into the path as it is: "ui/Main" is read from "ui/Main.lua.txt" under the
    // assets path. An unreadable file gives nullopt.
    env.AddLoader([](const std::string& moduleName) -> std::optional<std::string> {
        engine::Log::Info(Paths::GetAssetsPath());
        auto bytes = LuaScriptFile::getLuaScript(Paths::GetAssetsPath() + "/" + moduleName + ".lua.txt");
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    });
}

}  // namespace

LuaBehaviourEx::LuaBehaviourEx(std::shared_ptr<engine::TextAsset> script, std::vector<PackageHander> handers,
                               std::vector<Injection> injected, bool debug)
    : luaScript(std::move(script)), bDebug(debug) {
    packHander = std::move(handers);
    injections = std::move(injected);
}

void LuaBehaviourEx::ResetStatics() { SharedLoaderOwner().reset(); }

void LuaBehaviourEx::Awake() {
    // Comes before the script runs, so modules the script requires while loading can already come
    // from this loader.
    if (bDebug) AddSharedDebugLoader();
    if (!MakeEnvironment()) return;
    if (!luaScript || luaScript->isUnloaded()) {
        engine::Log::Error("LuaBehaviourEx " + name() + ": no script text asset");
        return;
    }
    RunAndLookUp(luaScript->text(), "LuaBehaviour  " + luaScript->name(), Slots::Common);
}

void LuaBehaviourEx::Start() {
    CallIfPresent(start_);
    // A component whose script did not get ready in Awake takes no messages.
    if (scriptReady()) Subscribe();
}

void LuaBehaviourEx::Update() { CallIfPresent(update_); }

}  // namespace bingo

// Lua host components: a component on a scene object that runs one script for that object in its own
// environment, calls the script's functions on the engine's events and passes it the messages of its list.
// LuaHostBehaviour holds what every variant shares; LuaBehaviour runs a downloaded script file, set up at
// creation. The other variants are in LuaBehaviourCustomStart.h, LuaBehaviourEx.h and LuaBehaviourWWW.h.
//
// Main thread only. Bad configuration (a missing or refused script path, a script that fails to run) is
// logged and leaves the component without script functions and subscriptions; every later event is then a
// no-op.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "lua/LuaRef.h"
#include "net/Package.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bingo {

// One variable of the script's environment: name = the scene object.
struct Injection {
    std::string name;
    engine::Ref<engine::GameObject> value;
};

// One message id that the component subscribes to.
struct PackageHander {
    int cmd = 0;
};

class LuaHostBehaviour : public engine::Component {
public:
    ~LuaHostBehaviour() override;

    // Configuration.
    std::vector<Injection> injections;
    std::vector<PackageHander> packHander;  // the message list, in subscription order

    // The script's environment: reads fall back to the globals, its own top-level assignments stay here.
    lua::LuaTable scriptEnv;

    // Passes the package to "onmessage" at once; nothing when the script has none.
    void SendMessageToLua(const PackagePtr& pack);
    // The handler registered for every id of the message list: the package goes to "onmessage" as it
    // arrives, not rewound.
    void NetMessage(const PackagePtr& pack);

    // Whether the script has run and been set up (its functions looked up, "awake" done).
    bool scriptReady() const { return ready_; }
    // The ids currently registered in the handler table by this component, in order.
    const std::vector<int>& subscribedIds() const { return subscribed_; }

    // Injections by path, as view templates give them: resolved against this component's object at
    // set-up ("" is the object itself, else a child path "a/b"); an unknown path is a warning and nil.
    void AddInjectionPath(std::string name, std::string path);
    // Drops the injections, those given by path included.
    void ClearInjections();

    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;
    void RemapReferences(const engine::CloneMap& map) override;
    void Dump(std::ostream& out) const override;

protected:
    LuaHostBehaviour() = default;
    // A copy keeps the configuration only: it sets itself up again as a new component.
    LuaHostBehaviour(const LuaHostBehaviour& other);

    // Which script functions a variant looks up besides start, update, ondestroy, onCallBack, onCallFront
    // and onmessage.
    enum class Slots { Common, WithEnableAndQuit };

    // Step 2 of the set-up: a fresh environment with "self" and the injections.
    bool MakeEnvironment();
    // Steps 1-7 for a script file under the persistent data folder (LuaBehaviour, LuaBehaviourCustomStart).
    // luaScriptPath has its backslashes turned into slashes. True when the script ran and is subscribed.
    bool SetUpFromScriptFile(std::string& luaScriptPath, bool bDebug);
    // Runs the source in the environment under chunkName, looks up the functions and calls "awake". On a
    // failure the component keeps no functions. True when all of that succeeded and the component lives.
    bool RunAndLookUp(std::string_view source, const std::string& chunkName, Slots slots);
    // What the tree dump names as the script (a path, an asset, a URL).
    virtual std::string ScriptLabel() const { return {}; }
    // Registers NetMessage for each id of the message list, in order.
    void Subscribe();
    void Unsubscribe();

    // Calls a script function when present (errors are logged by the call). Takes a copy, so that the
    // function may release the component's slots while it runs.
    static void CallIfPresent(lua::LuaFunction fn);

    // Adds the debug loader of a file-based component: the main loader's rule, reporting this component's
    // script path. It does nothing once its component is gone.
    void AddDebugLoader();

    lua::LuaFunction start_, update_, ondestroy_, onCallBack_, onCallFront_, onmessage_;
    lua::LuaFunction onEnable_, onDisable_, onApplicationQuite_;

private:
    void ResolveInjectionPaths();
    void ReleaseScript();

    bool ready_ = false;
    std::vector<int> subscribed_;
    std::vector<std::pair<std::string, std::string>> injectionPaths_;
    // The script path the debug loader reports; shared with the loader, which may outlive the component.
    std::shared_ptr<std::string> debugScriptPath_;
};

// A downloaded script file named by a path relative to the persistent data folder, without its ".lua.txt"
// ending, set up when the component is created.
class LuaBehaviour : public engine::Cloneable<LuaBehaviour, LuaHostBehaviour> {
public:
    LuaBehaviour() = default;
    // For components added from code: the configuration has to be in place before Awake runs.
    explicit LuaBehaviour(std::string luaScriptPath, std::vector<PackageHander> packHander = {},
                          std::vector<Injection> injections = {}, bool bDebug = false);

    std::string luaScriptPath;
    bool bDebug = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationQuit() override;

protected:
    std::string ScriptLabel() const override { return luaScriptPath; }
};

}  // namespace bingo

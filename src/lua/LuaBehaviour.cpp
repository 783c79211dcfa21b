// The shared part of the Lua host components (environment, script functions, subscriptions, destruction)
// and LuaBehaviour, the component that runs a downloaded script file from its creation on.
#include "lua/LuaBehaviour.h"

#include "engine/core/Log.h"
#include "engine/platform/SafePath.h"
#include "lua/LuaEnv.h"
#include "net/NetEventHandler.h"
#include "base/Paths.h"
#include "lua/LuaScripts.h"

#include <algorithm>
#include <ostream>

namespace bingo {

namespace {

// Identifies NetMessage in the handler table: handlers are equal by (component, this key).
const char kNetMessageKey = 0;

// Builds a new handler on each call. Subscribe and Unsubscribe each make their own, and the
// removal still matches the registration because the component and the key are the same, so no
// handler has to be stored.
PackageEventHandler NetMessageHandler(LuaHostBehaviour* component) {
    return PackageEventHandler::Keyed(
        component, reinterpret_cast<std::uintptr_t>(&kNetMessageKey),
        // A chain that a dispatch has begun may still hold the handler of a component destroyed meanwhile.
        [ref = engine::Ref<LuaHostBehaviour>(component)](const PackagePtr& pack) {
            if (LuaHostBehaviour* c = ref.get()) c->NetMessage(pack);
        });
}

}  // namespace

// The environment, the function slots, ready_, subscribed_ and debugScriptPath_ are left at their
// defaults. A copied subscribed_ would claim registrations the copy never made, and a shared
// debugScriptPath_ would let the copy's set-up overwrite the path that the original's loader
// reports.
LuaHostBehaviour::LuaHostBehaviour(const LuaHostBehaviour& other)
    : engine::Component(other),
      injections(other.injections),
      packHander(other.packHander),
      injectionPaths_(other.injectionPaths_) {}

LuaHostBehaviour::~LuaHostBehaviour() = default;

void LuaHostBehaviour::AddInjectionPath(std::string name, std::string path) {
    injectionPaths_.emplace_back(std::move(name), std::move(path));
}

void LuaHostBehaviour::ClearInjections() {
    injections.clear();
    injectionPaths_.clear();
}

// Appends the resolved paths behind the injections set directly, so when both use one name, the
// path's object is set last in MakeEnvironment and wins.
void LuaHostBehaviour::ResolveInjectionPaths() {
    for (auto& [name, path] : injectionPaths_) {
        engine::GameObject* target = path.empty() ? gameObject() : gameObject()->FindChild(path);
        if (!target) {
            engine::Log::Warning("LuaBehaviour " + this->name() + ": injection " + name + " has no object at \"" +
                                 path + "\"");
        }
        // An unknown path still adds its entry, with an empty reference, so the name is set in the
        // environment all the same.
        injections.push_back({name, engine::Ref<engine::GameObject>(target)});
    }
    // Resolved once: a copy of this component gets the resolved references, remapped to its own tree.
    injectionPaths_.clear();
}

bool LuaHostBehaviour::MakeEnvironment() {
    ResolveInjectionPaths();
    LuaEnv& env = LuaEnv::Shared();
    scriptEnv = env.NewEnvironment();
    if (!scriptEnv) return false;
    // Set before the injections, so an injection named "self" replaces it.
    scriptEnv.Set("self", static_cast<LuaHostBehaviour*>(this));
    for (const Injection& injection : injections) {
        if (injection.name.empty()) continue;
        scriptEnv.Set(injection.name, injection.value.get());
    }
    return true;
}

// The path is changed in place, so the caller's own field ends up with slashes: "game\main"
// becomes "game/main" and the file read is game/main.lua.txt under the assets path. Each step
// returns false at its first failure, and Subscribe comes last, so no message reaches a script
// whose run or "awake" failed.
bool LuaHostBehaviour::SetUpFromScriptFile(std::string& luaScriptPath, bool bDebug) {
    if (bDebug) AddDebugLoader();
    if (!MakeEnvironment()) return false;
    std::replace(luaScriptPath.begin(), luaScriptPath.end(), '\\', '/');
    // Set only when the debug loader was added. The loader shares this string, so it sees the path
    // although it was registered before the path was known.
    if (debugScriptPath_) *debugScriptPath_ = luaScriptPath;

    // The path comes with downloaded content: it must stay inside the persistent data folder.
    auto path = engine::SafePath::Join(Paths::GetAssetsPath(), luaScriptPath + ".lua.txt");
    if (!path) {
        engine::Log::Error("LuaBehaviour " + name() + ": script path refused: " + luaScriptPath);
        return false;
    }
    auto bytes = LuaScriptFile::getLuaScript(*path, luaScriptPath);
    if (!bytes || !alive()) return false;
    // The view points into bytes, which therefore has to live until RunAndLookUp returns.
    std::string_view source(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!RunAndLookUp(source, "LuaBehaviour  " + luaScriptPath, Slots::WithEnableAndQuit)) return false;
    Subscribe();
    return true;
}

// The functions are looked up after the source has run, because running it is what defines them. A
// name the script lacks gives an empty function, which the later calls skip. With Slots::Common
// the enable, disable and quit slots are not touched.
bool LuaHostBehaviour::RunAndLookUp(std::string_view source, const std::string& chunkName, Slots slots) {
    if (!scriptEnv) return false;
    if (!LuaEnv::Shared().DoString(source, chunkName, scriptEnv)) return false;
    // The script may have destroyed its own object while it ran.
    if (!alive()) return false;

    auto get = [this](const char* fn) {
        return scriptEnv.GetField<lua::LuaFunction>(fn).value_or(lua::LuaFunction());
    };
    // Kept local because it is called just once, below; the others are stored for later events.
    lua::LuaFunction awake = get("awake");
    start_ = get("start");
    update_ = get("update");
    ondestroy_ = get("ondestroy");
    onmessage_ = get("onmessage");
    onCallFront_ = get("onCallFront");
    onCallBack_ = get("onCallBack");
    if (slots == Slots::WithEnableAndQuit) {
        onEnable_ = get("onEnable");
        onDisable_ = get("onDisable");
        onApplicationQuite_ = get("onApplicationQuite");
    }
    // Set before "awake" runs, so that a release during that call can clear it again and the last
    // line of this method notices. Setting it afterwards would mark a released component as ready.
    ready_ = true;
    if (awake && !awake.Call<void>()) {
        // A failed set-up leaves no script functions behind.
        if (alive()) ReleaseScript();
        return false;
    }
    return alive() && ready_;
}

// Records each id as it registers it. Unsubscribe goes by that record and not by packHander, so a
// list edited in between still has its registered ids removed. An id listed twice is added twice
// and removed twice.
void LuaHostBehaviour::Subscribe() {
    if (!alive()) return;
    for (const PackageHander& entry : packHander) {
        NetEventHandler::AddNetEvent(entry.cmd, NetMessageHandler(this));
        subscribed_.push_back(entry.cmd);
    }
}

void LuaHostBehaviour::Unsubscribe() {
    for (int id : subscribed_) NetEventHandler::RomoveNetEvent(id, NetMessageHandler(this));
    subscribed_.clear();
}

void LuaHostBehaviour::CallIfPresent(lua::LuaFunction fn) {
    if (fn) (void)fn.Call<void>();
}

// Calls through a local copy for the same reason as CallIfPresent: the script may release
// onmessage_ while it runs.
void LuaHostBehaviour::SendMessageToLua(const PackagePtr& pack) {
    lua::LuaFunction onmessage = onmessage_;
    if (onmessage) (void)onmessage.Call<void>(pack);
}

void LuaHostBehaviour::NetMessage(const PackagePtr& pack) { SendMessageToLua(pack); }

void LuaHostBehaviour::OnApplicationFocus(bool hasFocus) { CallIfPresent(hasFocus ? onCallFront_ : onCallBack_); }

// The order matters: messages stop first, then "ondestroy" runs while its environment and slots
// still exist, and only then are the functions and object references dropped.
void LuaHostBehaviour::OnDestroy() {
    Unsubscribe();
    CallIfPresent(ondestroy_);
    ReleaseScript();
    ClearInjections();
}

void LuaHostBehaviour::ReleaseScript() {
    ready_ = false;
    // A new function slot has to be added to this list, or it would keep its Lua function after
    // the release and events would go on calling it.
    for (lua::LuaFunction* fn : {&start_, &update_, &ondestroy_, &onCallBack_, &onCallFront_, &onmessage_,
                                 &onEnable_, &onDisable_, &onApplicationQuite_})
        *fn = lua::LuaFunction();
    scriptEnv = lua::LuaTable();
}

// Covers resolved injections only. Those still held as paths need no mapping, since the copy looks
// them up from its own object.
void LuaHostBehaviour::RemapReferences(const engine::CloneMap& map) {
    for (Injection& injection : injections) injection.value = map.Map(injection.value);
}

// Appends text such as: script="game/main" ready messages=129,130. The label and the messages are
// left out when empty.
void LuaHostBehaviour::Dump(std::ostream& out) const {
    const std::string label = ScriptLabel();
    if (!label.empty()) out << " script=\"" << label << "\"";
    out << (ready_ ? " ready" : " idle");
    if (!subscribed_.empty()) {
        out << " messages=";
        for (std::size_t i = 0; i < subscribed_.size(); ++i) out << (i ? "," : "") << subscribed_[i];
    }
}

void LuaHostBehaviour::AddDebugLoader() {
    if (!debugScriptPath_) debugScriptPath_ = std::make_shared<std::string>();
    LuaEnv::Shared().AddLoader(
        [owner = engine::Ref<LuaHostBehaviour>(this),
         scriptPath = debugScriptPath_](const std::string& moduleName) -> std::optional<std::string> {
            // A component that is gone has no loader any more.
            if (!owner) return std::nullopt;
            engine::Log::Info(Paths::GetAssetsPath());
            // scriptPath is read at each load, not when the loader is added, so it gives the
            // current path. A module "util" is read from util.lua.txt in the assets folder.
            auto bytes = LuaScriptFile::getLuaScript(Paths::GetAssetsPath() + "/" + moduleName + ".lua.txt", *scriptPath);
            if (!bytes) return std::nullopt;
            return std::string(bytes->begin(), bytes->end());
        });
}

// ---- LuaBehaviour

LuaBehaviour::LuaBehaviour(std::string path, std::vector<PackageHander> handers, std::vector<Injection> injected,
                           bool debug)
    : luaScriptPath(std::move(path)), bDebug(debug) {
    // Assigned in the body because both belong to the base class, which this initializer list
    // can't reach.
    packHander = std::move(handers);
    injections = std::move(injected);
}

// The result can be dropped: after a failed set-up the slots are empty and the events below do
// nothing.
void LuaBehaviour::Awake() { SetUpFromScriptFile(luaScriptPath, bDebug); }
void LuaBehaviour::OnEnable() { CallIfPresent(onEnable_); }
void LuaBehaviour::Start() { CallIfPresent(start_); }
void LuaBehaviour::Update() { CallIfPresent(update_); }
void LuaBehaviour::OnDisable() { CallIfPresent(onDisable_); }
void LuaBehaviour::OnApplicationQuit() { CallIfPresent(onApplicationQuite_); }

}  // namespace bingo

// ---- View templates: the component types of the Lua host components and LuaAction.

#include "engine/assets/ComponentTypes.h"
#include "lua/LuaAction.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "lua/LuaBehaviourEx.h"
#include "lua/LuaBehaviourWWW.h"

#include <limits>

namespace bingo {
namespace {

// "packHander": [129, {"cmd": 130}]; "injections": [{"name": "title", "path": "Panel/Title"}].
bool SetPackHander(LuaHostBehaviour& c, const nlohmann::json& v) {
    // The list is built aside and moved in at the end, so one bad entry leaves the previous
    // packHander as it was.
    if (!v.is_array()) return false;
    std::vector<PackageHander> list;
    for (const auto& e : v) {
        // An entry is a bare number or an object with "cmd". An object without it gives null and
        // is refused, as are 129.5 and "129".
        const nlohmann::json* cmd = e.is_object() ? (e.contains("cmd") ? &e["cmd"] : nullptr) : &e;
        if (!cmd || !cmd->is_number_integer()) return false;
        long long id = cmd->get<long long>();
        // Checked before the cast to int, which would otherwise turn an id such as 3000000000 into
        // a different one.
        if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return false;
        list.push_back({static_cast<int>(id)});
    }
    c.packHander = std::move(list);
    return true;
}

// Checks every entry before clearing anything, so a refused value keeps the old injections, while
// an empty array removes them. A missing "path" becomes "", the component's own object. Paths are
// only stored here and resolved in MakeEnvironment.
bool SetInjections(LuaHostBehaviour& c, const nlohmann::json& v) {
    if (!v.is_array()) return false;
    for (const auto& e : v) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return false;
        if (e.contains("path") && !e["path"].is_string()) return false;
    }
    c.ClearInjections();
    for (const auto& e : v) c.AddInjectionPath(e["name"].get<std::string>(), e.value("path", std::string()));
    return true;
}

// Builds the template type of one host component: more adds the fields special to T, then the two
// lists common to all hosts follow. The type is moved away at the end, so everything has to be
// added before Register.
template <class T>
bool DefineHostType(const std::string& name, const std::function<void(engine::ComponentTypes::Fields<T>&)>& more) {
    engine::ComponentTypes::Type type;
    type.name = name;
    type.add = [](engine::GameObject& go) -> engine::Component* { return go.AddComponent<T>(); };
    engine::ComponentTypes::Fields<T> fields(type);
    more(fields);
    // The two lists are records, which the typed fields don't cover.
    type.fields["packHander"] = [](engine::Component& c, const nlohmann::json& v, const engine::TemplateContext&) {
        return SetPackHander(static_cast<T&>(c), v);
    };
    type.fields["injections"] = [](engine::Component& c, const nlohmann::json& v, const engine::TemplateContext&) {
        return SetInjections(static_cast<T&>(c), v);
    };
    type.fieldOrder.push_back("packHander");
    type.fieldOrder.push_back("injections");
    return engine::ComponentTypes::Register(std::move(type));
}

// Initialized for its side effect: the types register during static initialization, before main
// uses them, and nothing reads the value.
[[maybe_unused]] const bool kTypesRegistered = [] {
    DefineHostType<LuaBehaviour>("LuaBehaviour", [](auto& t) {
        t.Member("luaScriptPath", &LuaBehaviour::luaScriptPath);
        t.Member("bDebug", &LuaBehaviour::bDebug);
    });
    DefineHostType<LuaBehaviourCustomStart>("LuaBehaviourCustomStart", [](auto& t) {
        t.Member("luaScriptPath", &LuaBehaviourCustomStart::luaScriptPath);
        t.Member("bDebug", &LuaBehaviourCustomStart::bDebug);
    });
    DefineHostType<LuaBehaviourEx>("LuaBehaviourEx", [](auto& t) {
        t.Member("luaScript", &LuaBehaviourEx::luaScript);
        t.Member("bDebug", &LuaBehaviourEx::bDebug);
    });
    DefineHostType<LuaBehaviourWWW>("LuaBehaviourWWW", [](auto& t) {
        t.Member("wwwluaUrl", &LuaBehaviourWWW::wwwluaUrl);
        t.Member("wwwluaFile", &LuaBehaviourWWW::wwwluaFile);
    });
    // LuaAction is no LuaHostBehaviour and has neither list, so it bypasses DefineHostType.
    return engine::ComponentTypes::Define<LuaAction>("LuaAction", nullptr);
}();

}  // namespace
}  // namespace bingo

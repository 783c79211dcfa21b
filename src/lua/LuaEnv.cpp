// The shared Lua interpreter: set-up of the libraries and searchers, chunks, globals and housekeeping.
#include "lua/LuaEnv.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace bingo {

namespace {

// The table on top of the stack as a handle; the stack loses it.
lua::LuaTable PopTable(lua_State* L) {
    // The handle is made before the pop, because the table can be reached by index only while it
    // is on the stack.
    lua::LuaTable t = lua::LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
    return t;
}

LuaEnv* sharedEnv = nullptr;

// Each outcome fixes what is left on the stack: Found leaves two values, the other two leave one.
// The C callbacks turn this into a return count of 2 or 1, or into a Lua error with the one value
// as its message.
enum class SearchOutcome { Found, NotFound, LoadError };

// Pushes (loader function, module name) when found, a "not found" note when not, the compile error on a
// load error. C++ objects live only in here, so that the searcher raises after they are gone.
SearchOutcome SearchHostLoaders(lua_State* L, LuaEnv* env, const char* name, std::size_t len) noexcept {
    try {
        std::string module(name, len);
        // The check runs on the name with a file suffix and gives the reason for a refusal, empty
        // when there is none. The loaders still get the bare module name. A refusal counts as not
        // found, so require goes on to the next searcher.
        std::string refused = engine::SafePath::Check(module + ".lua.txt");
        if (!refused.empty()) {
            engine::Log::Error("Lua module name refused: \"" + module + "\" (" + refused + ")");
            lua_pushfstring(L, "\n\tmodule name '%s' refused", module.c_str());
            return SearchOutcome::NotFound;
        }
        // By index: a loader may add loaders while it runs.
        for (std::size_t i = 0; i < env->loaders().size(); ++i) {
            // A copy, because an AddLoader call from inside the loader can reallocate the vector
            // and destroy the function object that is still running.
            LuaEnv::Loader loader = env->loaders()[i];
            std::optional<std::string> bytes;
            try {
                bytes = loader(module);
            } catch (const std::exception& e) {
                engine::Log::Error("Lua module loader failed for \"" + module + "\": " + e.what());
                continue;
            }
            if (!bytes) continue;
            std::string chunk = "@" + module;
            if (luaL_loadbufferx(L, bytes->data(), bytes->size(), chunk.c_str(), "t") != LUA_OK)
                return SearchOutcome::LoadError;
            lua_pushlstring(L, module.data(), module.size());
            return SearchOutcome::Found;
        }
        lua_pushfstring(L, "\n\tno host loader has '%s'", module.c_str());
        return SearchOutcome::NotFound;
    } catch (const std::exception& e) {
        lua_pushfstring(L, "module search failed: %s", e.what());
        return SearchOutcome::LoadError;
    }
}

int HostSearcher(lua_State* L) {
    auto* env = static_cast<LuaEnv*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    if (!name) return luaL_error(L, "module name must be a string");
    switch (SearchHostLoaders(L, env, name, len)) {
        case SearchOutcome::Found:
            return 2;
        case SearchOutcome::NotFound:
            return 1;
        case SearchOutcome::LoadError:
            break;
    }
    // luaL_error does not return, so this frame holds only plain values. The name is still valid
    // because its string stays at stack index 1.
    return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
}

// The interpreter's own fallback: "a.b" as "a/b.lua" under the shipped-files folder, as Lua's path
// searcher would, through the safe join.
SearchOutcome SearchShipped(lua_State* L, const char* name, std::size_t len) noexcept {
    try {
        std::string relative(name, len);
        // "ui.main" becomes "ui/main.lua"; the suffix is added after the loop, or its own dot
        // would turn into a slash too.
        for (char& c : relative)
            if (c == '.') c = '/';
        relative += ".lua";
        const std::string& root = engine::Application::streamingAssetsPath();
        if (root.empty() || !engine::SafePath::IsSafe(relative)) {
            lua_pushliteral(L, "\n\tnot in the shipped files");
            return SearchOutcome::NotFound;
        }
        std::string path = root + "/" + relative;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            lua_pushfstring(L, "\n\tno file '%s'", path.c_str());
            return SearchOutcome::NotFound;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string chunk = "@" + path;
        if (luaL_loadbufferx(L, bytes.data(), bytes.size(), chunk.c_str(), "t") != LUA_OK)
            return SearchOutcome::LoadError;
        lua_pushlstring(L, path.data(), path.size());
        return SearchOutcome::Found;
    } catch (const std::exception& e) {
        lua_pushfstring(L, "module search failed: %s", e.what());
        return SearchOutcome::LoadError;
    }
}

int ShippedSearcher(lua_State* L) {
    std::size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    if (!name) return luaL_error(L, "module name must be a string");
    switch (SearchShipped(L, name, len)) {
        case SearchOutcome::Found:
            return 2;
        case SearchOutcome::NotFound:
            return 1;
        case SearchOutcome::LoadError:
            break;
    }
    return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
}

// _G's __index: a named host class becomes a global on first use.
int GlobalIndex(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    std::size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    lua::detail::TypeInfo* info = nullptr;
    // A C++ exception must not travel up through Lua's C frames, so a failed lookup counts as an
    // unknown name and the script reads nil.
    try {
        info = lua::detail::FindNamedType(std::string(key, len));
    } catch (...) {
        info = nullptr;
    }
    if (!info) return 0;
    lua::detail::PushClassTable(L, info);
    // The stack holds the table at 1, the key at 2 and the class table at 3. Copies of key and
    // class go to 4 and 5, and the raw set takes them off, leaving 3 as the result. Later reads
    // find the stored class and do not come here.
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, 1);
    return 1;
}

int IsNullFn(lua_State* L) {
    lua_pushboolean(L, lua::IsNullLike(L, 1));
    return 1;
}

void RemoveField(lua_State* L, const char* table, const char* field) {
    if (lua_getglobal(L, table) == LUA_TTABLE) {
        lua_pushnil(L);
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

}  // namespace

LuaEnv::LuaEnv() : core_(std::make_shared<lua::detail::StateCore>()) {
    L_ = luaL_newstate();
    if (!L_) throw std::bad_alloc();
    *static_cast<std::shared_ptr<lua::detail::StateCore>**>(lua_getextraspace(L_)) = &core_;
    // The state's extra space now holds the address of the member core_ itself, so this object
    // must stay where it is in memory. Coroutines start with a copy of that pointer from the main
    // state.
    core_->L = L_;
    luaL_openlibs(L_);

    RemoveField(L_, "package", "loadlib");
    RemoveField(L_, "io", "popen");
    RemoveField(L_, "os", "execute");
    RemoveField(L_, "os", "exit");
    lua_getglobal(L_, "package");
    lua_pushliteral(L_, "");
    lua_setfield(L_, -2, "cpath");
    lua_pushliteral(L_, "");
    lua_setfield(L_, -2, "path");
    // Searchers: the preload table (built-ins), the host's loaders in order, the shipped-files fallback.
    lua_getfield(L_, -1, "searchers");
    // The stack holds package, the old searchers and their first entry. The insert puts the new
    // table below that entry, which can then be stored as number 1. Lua's own file and C
    // searchers, which follow it in the old table, are not carried over.
    lua_rawgeti(L_, -1, 1);
    lua_createtable(L_, 3, 0);
    lua_insert(L_, -2);
    lua_rawseti(L_, -2, 1);
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, HostSearcher, 1);
    lua_rawseti(L_, -2, 2);
    lua_pushcfunction(L_, ShippedSearcher);
    lua_rawseti(L_, -2, 3);
    lua_setfield(L_, -3, "searchers");
    lua_pop(L_, 2);

    lua_pushglobaltable(L_);
    lua_createtable(L_, 0, 1);
    lua_pushcfunction(L_, GlobalIndex);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, -2);
    lua_pop(L_, 1);

    lua_pushcfunction(L_, IsNullFn);
    lua_setglobal(L_, "IsNull");
}

LuaEnv::~LuaEnv() {
    // lua_close still runs the finalisers of the remaining objects, so the core is cut off from
    // the state first and this local copy keeps the pointer for the close.
    lua_State* L = L_;
    core_->L = nullptr;  // handles dropped from here on only queue their reference
    {
        lua::detail::FinalizerScope scope;
        lua_close(L);
    }
    L_ = nullptr;
}

LuaEnv& LuaEnv::Shared() {
    if (!sharedEnv) sharedEnv = new LuaEnv();
    return *sharedEnv;
}

void LuaEnv::ResetStatics() {
    delete sharedEnv;
    sharedEnv = nullptr;
}

void LuaEnv::AddLoader(Loader loader) {
    if (!loader) return;
    loaders_.push_back(std::move(loader));
}

LuaEnv::Result LuaEnv::DoString(std::string_view code, std::string_view chunkName, const lua::LuaTable& env) {
    Result result;
    std::string name(chunkName);
    if (!lua::CheckMainThread("running the chunk \"" + name + "\"")) return result;
    core_->DrainPending();
    // Each way out from here restores this height, so a call made from inside a host function
    // leaves its caller's stack values alone.
    int top = lua_gettop(L_);
    if (luaL_loadbufferx(L_, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(no message)";
        lua_settop(L_, top);
        engine::Log::Error("Lua error in " + name + ": " + message);
        return result;
    }
    if (env.valid()) {
        env.Push(L_);
        // The first upvalue of a loaded chunk is its _ENV, so replacing it redirects the chunk's
        // global reads and writes. lua_setupvalue takes the value off the stack only on success,
        // hence the pop otherwise.
        if (!lua_setupvalue(L_, -2, 1)) lua_pop(L_, 1);
    }
    if (!lua::detail::ProtectedCall(L_, 0, LUA_MULTRET, name)) {
        lua_settop(L_, top);
        return result;
    }
    // With LUA_MULTRET the result count shows only in the stack height: from top 2 to height 5
    // means three values, at indices 3 to 5.
    int n = lua_gettop(L_) - top;
    for (int i = 1; i <= n; ++i) result.values.push_back(lua::LuaRef::FromStack(L_, top + i));
    lua_settop(L_, top);
    result.ok = true;
    return result;
}

lua::LuaTable LuaEnv::Global() const {
    if (!lua::CheckMainThread("reading the Lua globals")) return {};
    lua_pushglobaltable(L_);
    return PopTable(L_);
}

lua::LuaTable LuaEnv::NewTable() const {
    if (!lua::CheckMainThread("making a Lua table")) return {};
    lua_newtable(L_);
    return PopTable(L_);
}

lua::LuaTable LuaEnv::NewEnvironment() const {
    if (!lua::CheckMainThread("making a Lua environment")) return {};
    lua_newtable(L_);
    // The metatable has no __newindex, so writes stay in the new table. A read that misses there
    // goes on to the globals and from them to GlobalIndex, so host classes are found here too and
    // are stored in the globals.
    lua_createtable(L_, 0, 1);
    lua_pushglobaltable(L_);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, -2);
    return PopTable(L_);
}

void LuaEnv::Tick() {
    if (!lua::CheckMainThread("the Lua housekeeping")) return;
    // Draining comes before the collector step, so that values whose last host reference was just
    // released can already be collected by it.
    core_->DrainPending();
    lua_gc(L_, LUA_GCSTEP, 0);
    ++tickCount_;
}

}  // namespace bingo

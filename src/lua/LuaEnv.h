// The Lua interpreter that runs every script of the client: chunks with names and environments, the
// ordered module searchers (built-ins, the host's loaders in order, then the shipped-files fallback), the
// host's class tables as globals, and the periodic housekeeping.
//
// Scripts are the system's own downloaded code, but get no native-code loading: package.loadlib, the C
// searchers, io.popen, os.execute and os.exit are absent, and only source text is loaded (no precompiled
// chunks). Every entry checks that it runs on the main thread and refuses, with an error log, otherwise.
#pragma once

#include "engine/core/Engine.h"

#include "lua/LuaClass.h"
#include "lua/LuaStack.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bingo {

class LuaEnv {
public:
    // Module name exactly as passed to require -> the module's source, or none when this loader has no
    // such module. Called on the main thread, inside require.
    using Loader = std::function<std::optional<std::string>(const std::string& moduleName)>;

    struct Result {
        bool ok = false;
        std::vector<lua::LuaRef> values;  // the chunk's return values
        explicit operator bool() const { return ok; }
    };

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // The one shared interpreter, created on first use and never closed.
    static LuaEnv& Shared();
    // Tests: closes the shared interpreter; the next Shared() makes a new one.
    static void ResetStatics();

    lua_State* state() const { return L_; }

    // Adds a host loader after those added before. A module name that could leave the scripts' folder
    // (absolute, "..", backslash, NUL or a drive prefix) never reaches the host loaders: it is a missing
    // module, with an error log.
    void AddLoader(Loader loader);
    std::size_t loaderCount() const { return loaders_.size(); }

    // Loads and runs source text under the chunk name, in env when given (else the globals). A syntax or
    // runtime error is logged with the chunk name and a traceback and gives a failed result; the
    // interpreter stays usable.
    Result DoString(std::string_view code, std::string_view chunkName = "chunk", const lua::LuaTable& env = {});

    lua::LuaTable Global() const;
    // A read of a global as a script would see it (class tables included); none when absent or not a T.
    template <class T>
    std::optional<T> GetGlobal(const std::string& name) const {
        return Global().GetField<T>(name);
    }
    template <class T>
    bool SetGlobal(const std::string& name, const T& value) const {
        return Global().Set(name, value);
    }
    lua::LuaTable NewTable() const;
    // A new table whose reads fall back to the globals and whose writes stay in it.
    lua::LuaTable NewEnvironment() const;

    // Housekeeping, at most once a second from the frame loop: releases the references that the host has
    // dropped while it could not enter Lua (other threads, finalisers) and runs one incremental step of the
    // garbage collector, which frees the host objects that Lua no longer reaches.
    void Tick();
    std::uint64_t tickCount() const { return tickCount_; }

    // Used by the searcher; public for the C callback only.
    const std::vector<Loader>& loaders() const { return loaders_; }

private:
    lua_State* L_ = nullptr;
    std::shared_ptr<lua::detail::StateCore> core_;
    std::vector<Loader> loaders_;
    std::uint64_t tickCount_ = 0;
};
ENGINE_RESET_HOOK(LuaEnv);

}  // namespace bingo

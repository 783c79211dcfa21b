// Fixture of the Lua tests: a fresh engine and a fresh shared interpreter per test, log lines captured.
#pragma once

#include "lua/LuaEnv.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace bingotest {

class LuaTest : public testsupport::EngineFixture {
protected:

    bingo::LuaEnv& env() { return bingo::LuaEnv::Shared(); }
    lua_State* L() { return env().state(); }

    // Runs a chunk that must succeed.
    void Run(const std::string& code) {
        auto r = env().DoString(code, "test");
        ASSERT_TRUE(r.ok) << log.All();
    }
    template <class T>
    T Eval(const std::string& expr) {
        auto r = env().DoString("return " + expr, "test");
        EXPECT_TRUE(r.ok) << log.All();
        if (!r.ok || r.values.empty()) return T{};
        r.values[0].Push(L());
        T v = bingo::lua::Read<T>(L(), -1);
        lua_pop(L(), 1);
        return v;
    }

    testsupport::LogCapture log{true};
};

}  // namespace bingotest

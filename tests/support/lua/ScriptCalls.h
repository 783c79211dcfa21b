// Script calls for any test fixture: a chunk that must run, one that must fail, an expression's value and
// the error text of a call that must fail, in the interpreter env() names (the shared one unless a fixture
// names another); the lines logged meanwhile are shown when a chunk does not do what it must.
#pragma once

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace luatest {

template <class Base>
class WithScripts : public Base {
protected:
    virtual bingo::LuaEnv& env() { return bingo::LuaEnv::Shared(); }

    void Run(const std::string& code) { ASSERT_TRUE(env().DoString(code, "test").ok) << log.All(); }
    bool RunFails(const std::string& code) { return !env().DoString(code, "test").ok; }
    // The expression's value; T{} when it does not evaluate or does not read as a T.
    template <class T>
    T Eval(const std::string& expr) {
        auto r = env().DoString("return " + expr, "test");
        EXPECT_TRUE(r.ok) << log.All();
        if (!r.ok || r.values.empty()) return T{};
        lua_State* L = env().state();
        r.values[0].Push(L);
        T v = bingo::lua::TryRead<T>(L, -1).value_or(T{});
        lua_pop(L, 1);
        return v;
    }
    // The error text of a call that must fail ("" when it did not).
    std::string ErrorOf(const std::string& code) {
        return Eval<std::string>("(function() local ok, e = pcall(function() " + code +
                                 " end) if ok then return '' end return tostring(e) end)()");
    }

    testsupport::LogCapture log{true};
};

}  // namespace luatest

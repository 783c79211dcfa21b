// Fixture of the Lua tests: a fresh engine and a fresh shared interpreter per test, log lines captured.
#pragma once

#include "lua/LuaEnv.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/lua/ScriptCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace bingotest {

class LuaTest : public luatest::WithScripts<testsupport::EngineFixture> {
protected:
    lua_State* L() { return env().state(); }
};

}  // namespace bingotest

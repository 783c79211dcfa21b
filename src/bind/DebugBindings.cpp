// Script bindings of the log console and the log file writer.
#include "debug/ShowLog.h"
#include "lua/LuaClass.h"
#include "debug/WriteLog.h"

namespace bingo {

BINGO_LUA_BINDING(ShowLog) {
    lua::Class<ShowLog>("ShowLog")
        .Method("ShowTextLog", &ShowLog::ShowTextLog)
        .StaticProperty("instance", [] { return ShowLog::instance; });
}

BINGO_LUA_BINDING(WriteLog) {
    lua::Class<WriteLog>("WriteLog").StaticFunction("MyWrite", &WriteLog::MyWrite);
}

}  // namespace bingo

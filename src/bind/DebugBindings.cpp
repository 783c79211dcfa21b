// Script bindings of the log console, the log file writer and the frame-rate counter.
#include "debug/FpsText.h"
#include "debug/MyDebug.h"
#include "debug/ShowLog.h"
#include "lua/LuaClass.h"
#include "debug/WriteLog.h"

#include <string>

namespace bingo {

namespace {

// A log type by its number (0 Log, 1 Warning, 2 Error, 3 Exception).
engine::LogType LogTypeOf(int type) {
    // The range is tested before the cast, so -1 and 4 raise an error instead of becoming a value
    // that names no log type. The limit follows Exception, but the message spells out 0..3; a type
    // added at the end needs both changed.
    if (type < 0 || type > static_cast<int>(engine::LogType::Exception))
        throw lua::LuaArgError("log type " + std::to_string(type) + " is not one of 0..3");
    return static_cast<engine::LogType>(type);
}

}  // namespace

BINGO_LUA_BINDING(ShowLog) {
    // Unlike the other classes here, this one is registered without the component base, so scripts
    // get just the members listed.
    lua::Class<ShowLog>("ShowLog")
        .Method("ShowTextLog", &ShowLog::ShowTextLog)
        .StaticProperty("instance", [] { return ShowLog::instance; });
}

BINGO_LUA_BINDING(WriteLog) {
    // line has a getter and no setter, and each read calls WriteLog::line() afresh.
    lua::Class<WriteLog>("WriteLog")
        .Base<engine::Component>()
        .StaticFunction("MyWrite", &WriteLog::MyWrite)
        .StaticProperty("line", [] { return WriteLog::line(); })
        .Method("HandleLog", [](WriteLog& w, const std::string& logString, const std::string& stackTrace, int type) {
            // The number is converted first, so a bad one raises an error and HandleLog is not
            // called.
            w.HandleLog(logString, stackTrace, LogTypeOf(type));
        });
}

BINGO_LUA_BINDING(MyDebug) {
    // keyOpenLog crosses to scripts as the key code's integer in both directions. m_logs can be
    // read but not assigned.
    lua::Class<MyDebug>("MyDebug")
        .Base<engine::Component>()
        .Field("Log", &MyDebug::Log)
        .Field("isShowLog", &MyDebug::isShowLog)
        .Property("keyOpenLog", [](const MyDebug& d) { return static_cast<int>(d.keyOpenLog); },
                  [](MyDebug& d, int key) { d.keyOpenLog = static_cast<engine::KeyCode>(key); })
        .Field("m_scroll", &MyDebug::m_scroll)
        .Field("labelStyle", &MyDebug::labelStyle)
        .Property("m_logs", [](const MyDebug& d) { return d.m_logs(); })
        .Method("HandleLog", [](MyDebug& d, const std::string& logString, const std::string& stackTrace, int type) {
            d.HandleLog(logString, stackTrace, LogTypeOf(type));
        });
}

BINGO_LUA_BINDING(FpsText) {
    // The counter's fields are bound directly, so a script's write changes the values the
    // component itself holds.
    lua::Class<FpsText>("FpsText")
        .Base<engine::Component>()
        .Field("m_LastUpdateShowTime", &FpsText::m_LastUpdateShowTime)
        .Field("m_UpdateShowDeltaTime", &FpsText::m_UpdateShowDeltaTime)
        .Field("m_FrameUpdate", &FpsText::m_FrameUpdate)
        .Field("m_FPS", &FpsText::m_FPS)
        .Field("tvfpsinfo", &FpsText::tvfpsinfo);
}

}  // namespace bingo

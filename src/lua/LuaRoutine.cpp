// Enumerator tables and coroutine functions of the scripts as engine routines.
#include "lua/LuaRoutine.h"

#include "engine/core/Log.h"
#include "lua/LuaClass.h"

namespace bingo::lua {

namespace {

// Drives an engine routine from a Lua value, one step per pass of the loop in LuaRoutine. A
// function is resumed as a coroutine by StepCoroutine, a table is advanced by StepEnumerator, and
// both pass what the script yields to WaitOf. The resulting StepResult tells the loop what to
// await before the next step, or that the routine has ended.
enum class WaitKind { Next, Scaled, Real, EndOfFrame, Nested, Done };

struct StepResult {
    // Done is the default, so a step that returns its untouched result on an error ends the
    // routine.
    WaitKind kind = WaitKind::Done;
    float seconds = 0;
    LuaRef nested;
};

// The wait named by the value at idx.
StepResult WaitOf(lua_State* L, int idx) {
    StepResult r;
    // The fallback for nil and for a value that matches no case below, such as a string or a
    // boolean.
    r.kind = WaitKind::Next;
    if (lua_type(L, idx) == LUA_TNUMBER) {
        r.kind = WaitKind::Scaled;
        r.seconds = static_cast<float>(lua_tonumber(L, idx));
    } else if (detail::Box* b = detail::ToBox(L, idx)) {
        if (b->type == &detail::TypeOf<engine::Seconds>()) {
            r.kind = WaitKind::Scaled;
            r.seconds = static_cast<engine::Seconds*>(b->ptr)->seconds;
        } else if (b->type == &detail::TypeOf<engine::RealSeconds>()) {
            r.kind = WaitKind::Real;
            r.seconds = static_cast<engine::RealSeconds*>(b->ptr)->seconds;
        } else if (b->type == &detail::TypeOf<engine::EndOfFrameWait>()) {
            r.kind = WaitKind::EndOfFrame;
        }
    } else if (lua_type(L, idx) == LUA_TTABLE || lua_type(L, idx) == LUA_TFUNCTION) {
        r.kind = WaitKind::Nested;
        // The reference keeps the nested value alive after the caller pops it from the stack.
        r.nested = LuaRef::FromStack(L, idx);
    }
    return r;
}

// One step of an enumerator table: MoveNext(), then Current.
StepResult StepEnumerator(const LuaRef& table) {
    StepResult done;
    LuaTable t(table);
    auto moveNext = t.GetField<LuaFunction>("MoveNext");
    if (!moveNext) {
        engine::Log::Error("Lua routine: the enumerator has no MoveNext");
        return done;
    }
    auto more = moveNext->Call<bool>(table);
    // Both an empty result (the call failed) and a plain false end the enumeration.
    if (!more || !*more) return done;
    lua_State* L = table.state();
    if (!detail::GetFieldProtected(L, table, "Current")) return done;
    StepResult r = WaitOf(L, -1);
    lua_pop(L, 1);
    return r;
}

// One resume of a coroutine thread.
StepResult StepCoroutine(const LuaRef& thread, bool first, const LuaRef& fn) {
    StepResult done;
    lua_State* L = thread.state();
    thread.Push(L);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    if (!co) return done;
    if (first) {
        // Only the first resume needs the function on the coroutine's stack; later ones continue
        // from the last yield.
        fn.Push(L);
        lua_xmove(L, co, 1);
    }
    int nres = 0;
    int rc = lua_resume(co, L, 0, &nres);
    if (rc == LUA_OK) {
        lua_pop(co, nres);
        return done;
    }
    if (rc != LUA_YIELD) {
        const char* msg = lua_tostring(co, -1);
        // A failed coroutine keeps its call stack, so the traceback is read from co while the text
        // is built on L.
        luaL_traceback(L, co, msg ? msg : "(error object is not a string)", 0);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        lua_settop(co, 0);
        engine::Log::Error("Lua error in routine: " + text);
        return done;
    }
    // Only the first yielded value counts: after yield(2, "x") nres is 2, and index -2 is the
    // number 2, a two-second wait.
    StepResult r = nres > 0 ? WaitOf(co, -nres) : StepResult{WaitKind::Next, 0, {}};
    // Yielded values have to leave the coroutine's stack before it is resumed again.
    lua_pop(co, nres);
    return r;
}

}  // namespace

engine::Routine LuaRoutine(LuaRef value) {
    if (!value || !CheckMainThread("a Lua routine")) co_return;
    lua_State* L = value.state();
    int type = value.type();
    LuaRef thread;
    if (type == LUA_TFUNCTION) {
        lua_newthread(L);
        // Anchored in the registry before the pop; otherwise the collector could free the
        // coroutine between steps.
        thread = LuaRef::FromStack(L, -1);
        lua_pop(L, 1);
    } else if (type != LUA_TTABLE) {
        engine::Log::Error("Lua routine: an enumerator table or a function expected");
        co_return;
    }
    bool first = true;
    for (;;) {
        // Tested on each pass because the interpreter may have closed during the wait.
        if (!value.valid() || !CheckMainThread("a Lua routine")) co_return;
        StepResult step = thread ? StepCoroutine(thread, first, value) : StepEnumerator(value);
        first = false;
        switch (step.kind) {
            case WaitKind::Done:
                co_return;
            case WaitKind::Next:
                co_await engine::NextFrame;
                break;
            case WaitKind::Scaled:
                co_await engine::Seconds(step.seconds);
                break;
            case WaitKind::Real:
                co_await engine::RealSeconds(step.seconds);
                break;
            case WaitKind::EndOfFrame:
                co_await engine::EndOfFrame;
                break;
            case WaitKind::Nested:
                // An error inside the nested routine ends only that one; this loop then goes on
                // with its next step.
                co_await LuaRoutine(step.nested);
                break;
        }
    }
}

engine::RoutineHandle StartLuaRoutine(engine::Component* owner, LuaRef value) {
    if (!owner) return {};
    return owner->StartRoutine(LuaRoutine(std::move(value)));
}

}  // namespace bingo::lua

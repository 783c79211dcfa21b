// Lua values driving engine routines: an enumerator table (MoveNext() and Current, as the scripts build
// them) or a plain function run as a coroutine whose yields are its waits. A step yields the wait it
// names: nil for the next frame, a number for that many seconds of scaled time, Seconds(s), RealSeconds(s),
// NextFrame(), EndOfFrame(), or another enumerator or function to run to its end first. A Lua error ends
// the routine with a logged error. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "lua/LuaRef.h"

namespace bingo::lua {

// The routine of an enumerator table or a function; an empty routine for any other value.
engine::Routine LuaRoutine(LuaRef enumeratorOrFunction);
// Starts it on owner (see Component::StartRoutine).
engine::RoutineHandle StartLuaRoutine(engine::Component* owner, LuaRef enumeratorOrFunction);

}  // namespace bingo::lua

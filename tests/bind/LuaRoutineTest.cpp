// Lua tables and functions driving engine routines with waits.
#include "support/lua/LuaTestFixture.h"

#include "engine/core/GameObject.h"
#include "lua/LuaRoutine.h"

namespace bingotest {
namespace {

// Serves as the owner that routines are started on and adds nothing to Component. Each test
// defines a table or function in Lua, hands it to StartLuaRoutine with this owner, advances frames
// with Step or StepSeconds, and then checks the handle and the Lua globals.
struct Host : engine::Component {};

class LuaRoutines : public LuaTest {
protected:
    // Returns the first result as a LuaRef, so the same helper serves enumerator tables and
    // functions. An expression without a result makes at(0) throw.
    bingo::lua::LuaRef Value(const std::string& expr) {
        auto r = env().DoString("return " + expr, "routine source");
        EXPECT_TRUE(r.ok) << log.All();
        return r.values.at(0);
    }
    Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(LuaRoutines, AnEnumeratorTableDrivesARoutineWithItsWaits) {
    // The enumerator shape the scripts build: MoveNext() steps, Current names the wait.
    Run(R"(
        steps = {}
        local waits = {Seconds(0.5), nil, 1}
        local i = 0
        enum = {}
        function enum:MoveNext()
            i = i + 1
            steps[#steps + 1] = i
            if i > 3 then return false end
            self.Current = waits[i]
            return true
        end
    )");
    // MoveNext runs four times in all: once here and three times after a wait, the last returning
    // false to end the routine.
    auto handle = bingo::lua::StartLuaRoutine(host, Value("enum"));
    EXPECT_EQ(Eval<int>("#steps"), 1);  // ran up to its first wait at once
    // The frame (of 1/30 s) in which each later step ran.
    std::vector<int> frameOfStep;
    // The waits add up to about 15 + 1 + 30 = 46 frames, so 60 leaves room and still stops a
    // routine that never ends.
    for (int frame = 1; frame <= 60 && handle.running(); ++frame) {
        int before = Eval<int>("#steps");
        Step();
        // Counts up step by step, so two steps within one frame would both be recorded.
        for (int n = Eval<int>("#steps"); before < n; ++before) frameOfStep.push_back(frame);
    }
    ASSERT_EQ(frameOfStep.size(), 3u);
    // 0.5 s at 30 frames a second is 15 frames, give or take one for rounding.
    EXPECT_NEAR(frameOfStep[0], 15, 1);                 // Seconds(0.5)
    EXPECT_EQ(frameOfStep[1], frameOfStep[0] + 1);      // nil: the next frame
    EXPECT_NEAR(frameOfStep[2], frameOfStep[1] + 30, 1);  // 1: one second
    EXPECT_FALSE(handle.running());
}

TEST_F(LuaRoutines, AFunctionRunsAsACoroutineWhoseYieldsAreWaits) {
    Run(R"(
        log = {}
        function inner() log[#log + 1] = 'inner'; coroutine.yield(0.2); log[#log + 1] = 'inner done' end
        function body()
            log[#log + 1] = 'start'
            coroutine.yield(RealSeconds(0.3))
            log[#log + 1] = 'after real'
            coroutine.yield(inner)
            log[#log + 1] = 'end'
        end
    )");
    // The Lua global log filled by the script is separate from the fixture's log member.
    auto handle = bingo::lua::StartLuaRoutine(host, Value("body"));
    EXPECT_EQ(Eval<std::vector<std::string>>("log"), (std::vector<std::string>{"start"}));
    // 0.35 s passes the 0.3 s wait, and the yielded function starts in the same stretch. body
    // resumes only when inner is done, after its own 0.2 s.
    StepSeconds(0.35f);
    EXPECT_EQ(Eval<std::vector<std::string>>("log"), (std::vector<std::string>{"start", "after real", "inner"}));
    StepSeconds(0.25f);
    EXPECT_EQ(Eval<std::vector<std::string>>("log"),
              (std::vector<std::string>{"start", "after real", "inner", "inner done", "end"}));
    EXPECT_FALSE(handle.running());
}

TEST_F(LuaRoutines, AnErrorEndsTheRoutineWithALogLine) {
    // The bare yield waits for the next frame, so the error is raised while stepping and not
    // inside StartLuaRoutine.
    Run("function bad() coroutine.yield(); error('routine broke') end");
    auto handle = bingo::lua::StartLuaRoutine(host, Value("bad"));
    Step(2);
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(log.Contains("routine broke", engine::LogType::Error));
}

TEST_F(LuaRoutines, TheRoutineStopsWithItsOwner) {
    // The loop has no end of its own, so only the owner's destruction can stop it. The yield hands
    // control back each frame.
    Run("count = 0; function forever() while true do count = count + 1; coroutine.yield() end end");
    auto handle = bingo::lua::StartLuaRoutine(host, Value("forever"));
    Step(3);
    int seen = Eval<int>("count");
    engine::Destroy(host->gameObject());
    Step(3);
    EXPECT_FALSE(handle.running());
    // Allows one more pass around the moment of destruction, but no further counting over the
    // three frames.
    EXPECT_LE(Eval<int>("count"), seen + 1);
}

}  // namespace
}  // namespace bingotest

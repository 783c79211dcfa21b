// Routines: running to the first wait, each kind of wait, time scale, stopping, nesting, invokes, errors.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Routine;

// Drives coroutines owned by a component and checks the frame in which they resume. StartRoutine
// runs a body up to its first wait inside the call; later parts run while Step advances frames,
// and the routines write text or counters that the tests compare. Host is an empty component that
// serves as owner, because a routine's life is tied to the object it was started on. The routines
// take logs and counters by reference, so those must outlive the routine; the tests keep them in
// the fixture or in locals that are alive during the steps.
class Host : public engine::Component {};

class RoutineTest : public testsupport::EngineFixture {
protected:
    Host* host = nullptr;
    std::vector<std::string> log;
    // Gives each test an active owner, as routines are refused on an inactive object.
    void SetUp() override { host = GameObject::Create("host")->AddComponent<Host>(); }
};

// Logs the frame number after each wait, which shows both that it resumed and when.
Routine Steps(std::vector<std::string>& log) {
    log.push_back("begin");
    co_await engine::NextFrame;
    log.push_back("frame " + std::to_string(engine::Time::frameCount()));
    co_await engine::NextFrame;
    log.push_back("frame " + std::to_string(engine::Time::frameCount()));
}

Routine Never(std::vector<std::string>& log) {
    // With no wait before it, this runs during StartRoutine. The co_return below is what makes the
    // function a coroutine at all.
    log.push_back("ran");
    co_return;
}

Routine WaitSeconds(std::vector<std::string>& log, float seconds) {
    co_await engine::Seconds(seconds);
    log.push_back("after " + std::to_string(engine::Time::frameCount()));
}

Routine WaitReal(std::vector<std::string>& log, float seconds) {
    co_await engine::RealSeconds(seconds);
    log.push_back("real " + std::to_string(engine::Time::frameCount()));
}

TEST_F(RoutineTest, RunsToItsFirstWaitAtStartThenOncePerFrame) {
    auto handle = host->StartRoutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(handle.running());
    // The frame count is already raised when routines resume, so the first step logs "frame 1" and
    // not "frame 0".
    Step(1);
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame 1", "frame 2"}));
    EXPECT_FALSE(handle.running());

    log.clear();
    auto done = host->StartRoutine(Never(log));
    EXPECT_EQ(log, (std::vector<std::string>{"ran"}));
    EXPECT_FALSE(done.running()) << "a routine that never waits finishes inside the start call";
}

TEST_F(RoutineTest, SecondsWaitInScaledTimeAndPauseAtTimeScaleZero) {
    host->StartRoutine(WaitSeconds(log, 0.2f));
    // The expected frames fit a step of about 1/30 s: five steps give 0.167 s, which is short of
    // 0.2, and the sixth reaches it.
    Step(5);
    EXPECT_TRUE(log.empty());
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"after 6"}));

    log.clear();
    host->StartRoutine(WaitSeconds(log, 0.1f));
    host->StartRoutine(WaitReal(log, 0.1f));
    // Both waits begin after frame 6. The real one needs three steps and ends in frame 9, while
    // the scaled one gains nothing through frame 16.
    engine::Time::SetTimeScale(0);
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"real 9"})) << "real time goes on; scaled time is paused";
    // At double speed a step adds about 0.067 s of scaled time, so 0.1 s is passed on the second
    // step, frame 18.
    engine::Time::SetTimeScale(2);
    Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"real 9", "after 18"}));
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsOneFrame) {
    // A wait of zero still suspends, so code after it does not run inside StartRoutine.
    host->StartRoutine(WaitSeconds(log, 0));
    EXPECT_TRUE(log.empty());
    Step(1);
    EXPECT_EQ(log.size(), 1u);
}

Routine Forever(int& ticks) {
    for (;;) {
        // Counts before waiting, so the start call itself gives 1 and n further frames give n + 1.
        ++ticks;
        co_await engine::NextFrame;
    }
}

TEST_F(RoutineTest, StopsOnDestroyDeactivationAndRequest) {
    int a = 0;
    int b = 0;
    int c = 0;
    auto* other = GameObject::Create("other")->AddComponent<Host>();
    auto* third = GameObject::Create("third")->AddComponent<Host>();
    host->StartRoutine(Forever(a));
    other->StartRoutine(Forever(b));
    auto handle = third->StartRoutine(Forever(c));
    Step(2);
    EXPECT_EQ(a, 3);
    engine::Destroy(host->gameObject());
    // Deactivating the object and StopRoutine act at once, so b and c stay at 3. Destroy is
    // deferred, which gives a one more tick.
    other->gameObject()->SetActive(false);
    third->StopRoutine(handle);
    Step(3);
    EXPECT_EQ(a, 4) << "the frame of the destroy still resumed it before the deferred destroy; then it stops";
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 3);
    EXPECT_FALSE(handle.running());
    other->gameObject()->SetActive(true);
    Step(2);
    EXPECT_EQ(b, 3) << "reactivation does not restart a stopped routine";
    EXPECT_EQ(engine::Routines::runningCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentKeepsItsRoutinesRunning) {
    int ticks = 0;
    host->StartRoutine(Forever(ticks));
    // Routines depend on the object being active and not on the component being enabled: one tick
    // at the start plus two frames makes 3.
    host->SetEnabled(false);
    Step(2);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, RefusedOnAnInactiveObject) {
    testsupport::LogCapture capture(true);
    host->gameObject()->SetActive(false);
    int ticks = 0;
    // Calling Forever only creates the routine; its body waits for StartRoutine to run it. As the
    // start is refused, ticks stays 0 and the handle is not running.
    auto handle = host->StartRoutine(Forever(ticks));
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(capture.Contains("inactive", engine::LogType::Warning));
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await engine::NextFrame;
    co_await engine::NextFrame;
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    // Starts the child within the same call, so both start entries are logged before a frame
    // passes.
    co_await Child(log);
    log.push_back("parent end " + std::to_string(engine::Time::frameCount()));
}

TEST_F(RoutineTest, AwaitsAnotherRoutine) {
    host->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    Step(2);
    EXPECT_EQ(log.back(), "child end");
    // The child ends in frame 2 and the parent notices in the next one, hence "parent end 3".
    Step(1);
    EXPECT_EQ(log.back(), "parent end 3");
}

Routine AwaitHandle(Host* host, std::vector<std::string>& log) {
    auto inner = host->StartRoutine(Child(log));
    // The inner routine was started on the host in its own right; awaiting the handle just waits
    // for it to finish.
    co_await inner;
    log.push_back("after handle");
}

TEST_F(RoutineTest, AwaitsAStartedRoutineThroughItsHandle) {
    host->StartRoutine(AwaitHandle(host, log));
    Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "after handle"}));
}

Routine UntilFlag(bool& flag, std::vector<std::string>& log) {
    // The condition reads the caller's flag by reference and is checked again as frames pass, so
    // the flag has to stay alive until the routine ends.
    co_await engine::WaitUntil([&flag] { return flag; });
    log.push_back("until");
    co_await engine::WaitWhile([&flag] { return flag; });
    log.push_back("while");
}

TEST_F(RoutineTest, WaitsOnConditions) {
    bool flag = false;
    host->StartRoutine(UntilFlag(flag, log));
    Step(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until"}));
    // The flag is still true here, so the second wait holds for two frames until it is cleared.
    Step(2);
    flag = false;
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"until", "while"}));
}

class LateRecorder : public engine::Component {
public:
    // Must be set before the first frame, because LateUpdate uses it without a check. Assigning it
    // right after AddComponent is early enough.
    std::vector<std::string>* log = nullptr;
    void LateUpdate() override { log->push_back("late"); }
};

Routine EndOfFrames(std::vector<std::string>& log) {
    co_await engine::EndOfFrame;
    log.push_back("eof");
    co_await engine::EndOfFrame;
    log.push_back("eof");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdate) {
    host->gameObject()->AddComponent<LateRecorder>()->log = &log;
    host->StartRoutine(EndOfFrames(log));
    // The second wait moves on to the next frame instead of resuming in the same one, which gives
    // the alternating entries.
    Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "eof", "late", "eof"}));
}

// Takes the pointer by value, so the routine shares ownership of the operation while it waits.
Routine AwaitOperation(std::shared_ptr<engine::AsyncOperation> op, std::vector<std::string>& log) {
    co_await op;
    log.push_back("op done " + std::to_string(engine::Time::frameCount()));
}

TEST_F(RoutineTest, AwaitsAnyOperationWithIsDone) {
    auto op = std::make_shared<engine::AsyncOperation>();
    host->StartRoutine(AwaitOperation(op, log));
    Step(2);
    EXPECT_TRUE(log.empty());
    // Completing it between frames does not resume the routine by itself; the next step, frame 3,
    // does.
    op->Complete();
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"op done 3"}));

    log.clear();
    host->StartRoutine(AwaitOperation(op, log));
    EXPECT_EQ(log.size(), 1u) << "a finished operation does not wait";
}

Routine Throws(std::vector<std::string>& log) {
    log.push_back("before");
    // The wait moves the throw into a frame, out of the StartRoutine call.
    co_await engine::NextFrame;
    throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    testsupport::LogCapture capture(true);
    int ticks = 0;
    host->StartRoutine(Throws(log));
    host->StartRoutine(Forever(ticks));
    Step(3);
    // One tick at the start and one in each of three frames: the failing routine does not hold up
    // the other, which is the one still running at the end.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(capture.Contains("Host routine on 'host': routine broke", engine::LogType::Exception));
    EXPECT_EQ(engine::Routines::runningCount(), 1u);
}

Routine StopsItself(Host* host, int& after) {
    co_await engine::NextFrame;
    host->StopAllRoutines();
    ++after;  // runs on to the next wait, then the routine ends
    co_await engine::NextFrame;
    ++after;
}

TEST_F(RoutineTest, StoppingFromInsideARoutineIsSafe) {
    int after = 0;
    host->StartRoutine(StopsItself(host, after));
    Step(3);
    // The first increment runs because a routine is not torn down while it is executing; the
    // second would need a resume that no longer comes.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine::Routines::runningCount(), 0u);
}

Routine DestroysOwner(Host* host, int& after) {
    co_await engine::NextFrame;
    // The host pointer is not used past this point. The routine keeps its own state until the next
    // wait, so it can still count once.
    engine::DestroyImmediate(host->gameObject());
    ++after;
    co_await engine::NextFrame;
    ++after;
}

TEST_F(RoutineTest, DestroyingTheOwnerFromInsideItsRoutineIsSafe) {
    int after = 0;
    host->StartRoutine(DestroysOwner(host, after));
    Step(3);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(GameObject::Find("host"), nullptr);
}

TEST_F(RoutineTest, InvokeAndInvokeRepeatingRunNamedOperations) {
    testsupport::LogCapture capture(true);
    int calls = 0;
    int repeats = 0;
    host->RegisterOperation("Ping", [&calls] { ++calls; });
    host->RegisterOperation("Tick", [&repeats] { ++repeats; });
    host->Invoke("Ping", 0.1f);
    // First run after 0.1 s, then every 0.2 s. At about 1/30 s per step that is frame 3, together
    // with Ping, and then frame 9.
    host->InvokeRepeating("Tick", 0.1f, 0.2f);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    Step(2);
    EXPECT_EQ(calls, 0);
    Step(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(repeats, 1);
    host->StopAllRoutines();
    Step(6);
    EXPECT_EQ(repeats, 2) << "StopAllRoutines leaves invokes alone";
    host->CancelInvoke("Tick");
    EXPECT_FALSE(host->IsInvoking("Tick"));
    // Long enough for two more ticks if the cancel had failed, and for a second Ping if a plain
    // Invoke repeated.
    Step(12);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(calls, 1);
    // The warning is there without another step, so the name is checked when Invoke is called.
    host->Invoke("Missing", 0);
    EXPECT_TRUE(capture.Contains("Missing", engine::LogType::Warning));
}

}  // namespace

namespace {

// The pointer is taken by value and copied into the condition, so the flag stays alive for as long
// as the routine waits on it.
Routine WaitOnSharedFlag(std::shared_ptr<bool> flag, int& resumed) {
    auto ready = [flag] { return *flag; };  // named: see the note on WaitUntil
    co_await engine::WaitUntil(ready);
    ++resumed;
}

TEST_F(RoutineTest, ConditionCapturingASharedPointerOutlivesTheWait) {
    int resumed = 0;
    auto flag = std::make_shared<bool>(false);
    host->StartRoutine(WaitOnSharedFlag(flag, resumed));
    Step(3);
    EXPECT_EQ(resumed, 0);
    EXPECT_GE(flag.use_count(), 2) << "the waiting condition still holds the flag";
    *flag = true;
    Step(2);
    EXPECT_EQ(resumed, 1);
    // Just the test's own pointer is left, so finishing freed the routine's state, including its
    // parameter and the copies in the condition.
    EXPECT_EQ(flag.use_count(), 1) << "the finished routine released its condition";
}

}  // namespace

// Tweens under a stepped clock: timing, delay, loops, time scale, kill, kill by target, destroyed targets,
// capacity and failing callbacks.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Distance of an angle in degrees from 0, the short way round.
float FromZero(float degrees) { return std::fabs(std::remainder(degrees, 360.0f)); }

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tweens;
using engine::Vector3;

// Checks the tween engine by putting tweens on fixture objects, advancing frames with Step and
// comparing transforms, callback counts and handle states with values worked out by hand. The
// arithmetic rests on a step of 1/30 s, so a 0.1 s tween takes three frames and x moves by a third
// of its distance in each under linear easing. Nothing moves between steps except through direct
// calls such as Rewind, From or Kill with completion. Many callbacks write to locals captured by
// reference, so those locals must outlive the frames in which their tween runs.
class TweenTest : public testsupport::EngineFixture {
protected:
    // The test framework builds a new fixture object for each test, so every test starts with its
    // own Mover. The order of the members matters: tf is initialised from go and has to be
    // declared after it.
    GameObject* go = GameObject::Create("Mover");
    engine::Transform* tf = go->transform();
    float x() const { return tf->localPosition().x; }
};

TEST_F(TweenTest, ReachesTheEndOnTheFrameItsDurationElapsesAndFiresCompleteOnce) {
    int completes = 0;
    int updates = 0;
    // Linear easing makes the intermediate positions simple fractions of the distance. The default
    // ease would give other values at one and two thirds of the time.
    auto t = Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnUpdate([&] {
        ++updates;
    });
    Step(1);
    EXPECT_NEAR(x(), 10.0f / 3, 1e-3);
    Step(1);
    EXPECT_NEAR(x(), 20.0f / 3, 1e-3);
    EXPECT_EQ(completes, 0);
    // The third frame brings the elapsed time to 0.1 s. It counts as an update as well as the
    // completion, hence three updates and one complete.
    Step(1);
    EXPECT_FLOAT_EQ(x(), 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(t.IsActive());  // auto-killed
    // Further frames show that the finished tween neither fires again nor moves the object.
    Step(5);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Tweens::LocalMoveX(tf, 100, 0.2f);
    // Three of six frames give t = 0.5, and OutQuad yields 1 - (1 - 0.5)^2 = 0.75, so x is 75
    // where linear easing would give 50.
    Step(3);  // half way
    EXPECT_NEAR(x(), 75, 1e-2);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheDelayEnds) {
    std::vector<std::string> events;
    // The delay lasts six frames and the move three more. OnStart is tied to the end of the delay,
    // not to the creation of the tween.
    Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear).SetDelay(0.2f).OnStart([&] { events.push_back("start"); });
    Step(3);
    tf->SetLocalPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    Step(2);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(x(), 4);
    Step(1);  // 0.2 s: leaves the delay
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(x(), 4);
    // The end value is absolute: from 4 the tween runs to 10, not to 14, and takes its full 0.1 s
    // after the delay.
    Step(3);
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, LoopsRestartYoyoAndEndless) {
    struct Case {
        int loops;
        LoopType type;
        int frames;
        float expectedX;
        int expectedSteps;
        bool complete;
    };
    // One loop is three frames. Four frames are one finished loop plus a third of the next: 10/3
    // for Restart, and 10 - 10/3 = 20/3 for Yoyo on its way back. 301 frames are 100 loops plus
    // one frame, and after an even number of Yoyo loops the motion is forward again, so both
    // endless cases expect 10/3. The last loop of a finite tween also counts as a step.
    const Case cases[] = {
        {3, LoopType::Restart, 9, 10, 3, true},     // ends at the end value
        {3, LoopType::Restart, 4, 10.0f / 3, 1, false},
        {2, LoopType::Yoyo, 6, 0, 2, true},         // back where it started
        {2, LoopType::Yoyo, 4, 20.0f / 3, 1, false},
        {-1, LoopType::Restart, 301, 10.0f / 3, 100, false},
        {-1, LoopType::Yoyo, 301, 10.0f / 3, 100, false},
    };
    for (const Case& c : cases) {
        // Resets the engine between cases, which matters after the endless ones. The case then
        // works on an object of its own and leaves go and tf alone, as they were made before the
        // reset.
        engine::Engine::ResetStatics();
        GameObject* g = GameObject::Create("Looper");
        int steps = 0;
        int completes = 0;
        auto t = Tweens::LocalMoveX(g->transform(), 10, 0.1f)
                     .SetEase(Ease::Linear)
                     .SetLoops(c.loops, c.type)
                     .OnStepComplete([&] { ++steps; })
                     .OnComplete([&] { ++completes; });
        Step(c.frames);
        SCOPED_TRACE(::testing::Message() << "loops " << c.loops << " frames " << c.frames);
        EXPECT_NEAR(g->transform()->localPosition().x, c.expectedX, 1e-3);
        EXPECT_EQ(steps, c.expectedSteps);
        EXPECT_EQ(completes, c.complete ? 1 : 0);
        // With auto-kill left on, a handle is active exactly as long as its tween has loops left
        // to play.
        EXPECT_EQ(t.IsActive(), !c.complete);
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeScaleIsZero) {
    GameObject* other = GameObject::Create("Other");
    engine::Time::SetTimeScale(0);
    Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear);
    // SetUpdate(true) puts this tween on unscaled time, so it finishes in three frames while the
    // scaled one stays at 0.
    Tweens::LocalMoveX(other->transform(), 10, 0.1f).SetEase(Ease::Linear).SetUpdate(true);
    Step(3);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_FLOAT_EQ(other->transform()->localPosition().x, 10);
    // The scaled tween has gained no time so far and still needs its whole 0.1 s. Two frames at
    // double speed give 4/30 s, about 0.133 s, and the excess does not carry x past 10.
    engine::Time::SetTimeScale(2);
    Step(2);  // 2 frames at double speed cover the 0.1 s
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
    std::vector<std::string> events;
    auto a = Tweens::LocalMoveX(tf, 10, 0.3f)
                 .SetEase(Ease::Linear)
                 .OnComplete([&] { events.push_back("a complete"); })
                 .OnKill([&] { events.push_back("a kill"); });
    GameObject* other = GameObject::Create("Other");
    auto b = Tweens::LocalMoveX(other->transform(), 10, 0.3f)
                 .SetEase(Ease::Linear)
                 .OnComplete([&] { events.push_back("b complete"); })
                 .OnKill([&] { events.push_back("b kill"); });
    Step(3);
    // A plain Kill leaves the value where it is and fires only the kill callback. Kill(true) first
    // jumps to the end value and fires complete, then kill. Both act within the call, with no
    // further step.
    a.Kill();
    b.Kill(true);
    EXPECT_NEAR(x(), 10.0f / 3, 1e-3);  // stays where it was
    EXPECT_FLOAT_EQ(other->transform()->localPosition().x, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"a kill", "b complete", "b kill"}));
    EXPECT_FALSE(a.IsActive());
    a.Kill();  // harmless on a dead handle
    // Setters and Restart on a dead handle can still be chained but have no effect. The frames
    // that follow prove that the tween was not revived.
    a.SetEase(Ease::InBack).Restart();
    Step(3);
    EXPECT_NEAR(x(), 10.0f / 3, 1e-3);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(TweenTest, KillByTargetAndById) {
    GameObject* other = GameObject::Create("Other");
    int killed = 0;
    // One second is 30 frames, so none of these four tweens can end by itself in the two frames of
    // this test. The counts come from the kills alone.
    Tweens::LocalMoveX(tf, 10, 1).OnKill([&] { ++killed; });
    Tweens::Scale(tf, 2.0f, 1).OnKill([&] { ++killed; });
    Tweens::LocalMoveX(other->transform(), 10, 1).SetId("keep");
    Tweens::Scale(other->transform(), 3.0f, 1).SetId("drop");
    Step(1);
    EXPECT_TRUE(Tweens::IsTweening(tf));
    // Killing by target returns how many tweens it ended, here the move and the scale, and their
    // kill callbacks have run by the time it returns. The tweens of the other object are
    // untouched.
    EXPECT_EQ(Tweens::Kill(tf), 2);
    EXPECT_EQ(killed, 2);
    EXPECT_FALSE(Tweens::IsTweening(tf));
    // A string selects tweens by id instead of by target. Of the two on the other object only
    // "drop" goes, which leaves "keep" as the single active tween at the end.
    EXPECT_EQ(Tweens::Kill("drop"), 1);
    EXPECT_EQ(Tweens::Kill("nothing"), 0);
    EXPECT_TRUE(Tweens::IsTweening(other->transform()));
    Step(1);
    EXPECT_EQ(Tweens::TotalActive(), 1);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensWithoutCallbacks) {
    std::vector<std::string> events;
    // Builds a callback that logs one name. The pointer is captured by value because the parameter
    // is gone once record returns, while the literal it points to lasts for the whole program.
    auto record = [&](const char* what) { return [&events, what] { events.push_back(what); }; };
    Tweens::LocalMoveX(tf, 10, 0.5f).OnUpdate(record("update")).OnComplete(record("complete")).OnKill(record("kill"));
    GameObject* keeper = GameObject::Create("Keeper");
    // The sequence mixes targets: its first part moves the keeper, its second scales the doomed
    // object. It therefore shows that losing the target of one part ends the whole sequence.
    auto seq = Tweens::CreateSequence();
    seq.Append(Tweens::LocalMoveX(keeper->transform(), 5, 0.1f))
        .Append(Tweens::Scale(tf, 2.0f, 0.5f))
        .AppendCallback(record("sequence callback"))
        .OnComplete(record("sequence complete"))
        .OnKill(record("sequence kill"));
    Step(2);
    engine::Destroy(go);
    Step(1);  // the object lives to the end of this frame
    // The move logged updates while its target was alive. Clearing them here makes the next check
    // cover just the time after the destruction.
    events.clear();
    // With the three frames before, this is 23 frames or about 0.77 s. That is past the 0.5 s move
    // and the 0.6 s sequence, so a survivor would have had time to log something.
    Step(20);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::TotalActive(), 0);
    EXPECT_EQ(Tweens::liveTweens(), 0);
    EXPECT_EQ(Tweens::liveSequences(), 0);
}

TEST_F(TweenTest, TweensKeepRunningOnAnInactiveTarget) {
    go->SetActive(false);
    Tweens::LocalMoveX(tf, 10, 0.1f);
    Step(3);
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, PauseAndPlayByHandleAndTarget) {
    auto t = Tweens::LocalMoveX(tf, 10, 0.2f).SetEase(Ease::Linear);
    Step(3);
    t.Pause();
    // Paused frames add nothing to the elapsed time: x stays at 5, and after Play the remaining
    // three frames are enough to reach 10.
    Step(3);
    EXPECT_NEAR(x(), 5, 1e-3);
    EXPECT_EQ(Tweens::Play(tf), 1);
    Step(3);
    EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(TweenTest, RestartAndRewindWithAutoKillOff) {
    int completes = 0;
    // Without auto-kill the handle stays active after completion, which is what lets Rewind and
    // Restart use it again.
    auto t = Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completes; });
    Step(3);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    // Rewind writes the start value back at once, before another frame runs.
    t.Rewind();
    EXPECT_FLOAT_EQ(x(), 0);
    Step(3);
    EXPECT_FLOAT_EQ(x(), 0);  // rewound and paused
    t.Restart();
    Step(3);
    EXPECT_FLOAT_EQ(x(), 10);
    // Completion fires once per run: for the first play and again after Restart.
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, RelativeAndFrom) {
    tf->SetLocalPosition({5, 0, 0});
    // SetRelative adds the end value to the start, so 5 + 10 = 15.
    Tweens::LocalMoveX(tf, 10, 0.1f).SetRelative();
    Step(3);
    EXPECT_FLOAT_EQ(x(), 15);
    GameObject* other = GameObject::Create("Other");
    other->transform()->SetLocalScale({1, 1, 1});
    // From swaps the direction: the given 0 becomes the start and the present scale of 1 the end.
    Tweens::Scale(other->transform(), 0.0f, 0.1f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(other->transform()->localScale().x, 0);  // jumps to the from value at once
    Step(3);
    EXPECT_FLOAT_EQ(other->transform()->localScale().x, 1);
}

TEST_F(TweenTest, ValueTweensForFloatsAndInts) {
    std::vector<int> ints;
    // Starts outside the range 0 to 1, so a final 1 can only have come from the tween.
    float last = -1;
    Tweens::Value(100, 250, 0.1f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
    Tweens::Value(0.0f, 1.0f, 0.1f, [&](float v) { last = v; }).SetEase(Ease::Linear);
    Step(3);
    // 100 + 150 * k / 3 for k = 1, 2, 3. The start value 100 is not reported, since the first call
    // comes after the first frame.
    EXPECT_EQ(ints, (std::vector<int>{150, 200, 250}));
    EXPECT_FLOAT_EQ(last, 1);
}

TEST_F(TweenTest, RotationsPastThreeSixtyAndAddedAboutTheLocalAxes) {
    Tweens::LocalRotate(tf, {0, 0, -360}, 0.3f, engine::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Step(3);  // a third of the way: -120 degrees
    EXPECT_NEAR(tf->localEulerAngles().z, 240, 1e-2);
    // Completes the nine frames. A full turn may read back as just above 0 or just below 360,
    // hence the comparison through FromZero.
    Step(6);
    EXPECT_NEAR(FromZero(tf->localEulerAngles().z), 0, 1e-2);
    GameObject* other = GameObject::Create("Other");
    other->transform()->SetLocalEulerAngles({0, 0, 30});
    Tweens::LocalRotate(other->transform(), {0, 0, 90}, 0.1f, engine::RotateMode::LocalAxisAdd);
    Step(3);
    EXPECT_NEAR(other->transform()->localEulerAngles().z, 120, 1e-2);
    // The fast mode takes the short way: 350 -> 10 passes through 0, not 180.
    GameObject* third = GameObject::Create("Third");
    third->transform()->SetLocalEulerAngles({0, 0, 350});
    Tweens::LocalRotate(third->transform(), {0, 0, 10}, 0.2f).SetEase(Ease::Linear);
    // Half of six frames. The short way covers 20 degrees, so the middle is 350 + 10 = 360, where
    // the long way would be at 180.
    Step(3);
    EXPECT_NEAR(FromZero(third->transform()->localEulerAngles().z), 0, 1e-2);
}

TEST_F(TweenTest, CatmullRomPathPassesThroughItsWaypointsAtEvenSpeed) {
    std::vector<Vector3> seen;
    Tweens::LocalPath(tf, {{0, 0, 0}, {10, 10, 0}, {20, 0, 0}}, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        seen.push_back(tf->localPosition());
    });
    // One sample per frame: index 14 is the fifteenth, at 0.5 s, and index 29 the end. The
    // starting position itself is not among them.
    Step(30);
    ASSERT_EQ(seen.size(), 30u);
    EXPECT_TRUE(engine::Approximately(seen.back(), {20, 0, 0}, 1e-3f));
    EXPECT_TRUE(engine::Approximately(seen[14], {10, 10, 0}, 0.5f));  // the middle waypoint at half time
    // Even speed: every frame covers about the same distance.
    float minStep = 1e9f;
    float maxStep = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const float d = Vector3::Distance(seen[i - 1], seen[i]);
        minStep = std::min(minStep, d);
        maxStep = std::max(maxStep, d);
    }
    // Allows the longest step to exceed the shortest by less than 15 percent, as equal times give
    // nearly equal lengths along the curve.
    EXPECT_LT(maxStep / minStep, 1.15f);
}

TEST_F(TweenTest, CapacityGrowsPastTheSettingWithAWarning) {
    testsupport::LogCapture log(true);
    Tweens::SetCapacity(2, 1);
    EXPECT_EQ(Tweens::tweenCapacity(), 2);
    // Two tweens just fill the capacity and must not warn. The third goes over it.
    for (int i = 0; i < 2; ++i) Tweens::LocalMoveX(tf, 1, 1);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
    Tweens::LocalMoveX(tf, 1, 1);
    EXPECT_TRUE(log.Contains("Tween capacity exceeded", engine::LogType::Warning));
    // A lower bound, so the test does not fix how far the capacity grows.
    EXPECT_GE(Tweens::tweenCapacity(), 3);
    Tweens::SetCapacity(1000, 500);
    EXPECT_EQ(Tweens::tweenCapacity(), 1000);
    EXPECT_EQ(Tweens::sequenceCapacity(), 500);
}

TEST_F(TweenTest, AnExceptionInACallbackIsLoggedAndPlayGoesOn) {
    testsupport::LogCapture log(true);
    GameObject* other = GameObject::Create("Other");
    // Throws on each update, yet the tween still has to reach its end and the other tween has to
    // advance in the same frames.
    Tweens::LocalMoveX(tf, 10, 0.1f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tweens::LocalMoveX(other->transform(), 10, 0.1f);
    Step(3);
    EXPECT_TRUE(log.Contains("boom", engine::LogType::Exception));
    EXPECT_TRUE(log.Contains("'Mover'"));
    EXPECT_FLOAT_EQ(x(), 10);
    EXPECT_FLOAT_EQ(other->transform()->localPosition().x, 10);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    Tweens::LocalMoveX(tf, 10, 0.1f).OnComplete([this] { Tweens::Scale(tf, 2.0f, 0.1f).SetEase(Ease::Linear); });
    Step(3);
    EXPECT_FLOAT_EQ(tf->localScale().x, 1);  // the new tween starts with the next frame
    Step(3);
    EXPECT_FLOAT_EQ(tf->localScale().x, 2);
    engine::Tween self;
    // The handle is captured by reference because it is assigned only after the callback has been
    // built. A copy would hold the empty handle. The tween then kills itself from within its own
    // update, and the second frame runs after that.
    self = Tweens::LocalMoveX(tf, 0, 1).OnUpdate([&self] { self.Kill(); });
    Step(2);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, NullTargetsGiveInactiveHandles) {
    testsupport::LogCapture log(true);
    auto t = Tweens::Scale(nullptr, 2.0f, 1);
    EXPECT_FALSE(t.IsActive());
    // Chaining on the inactive handle must be possible without a check by the caller. The null
    // target shows up as a logged error, not as an exception.
    t.SetEase(Ease::Linear).OnComplete([] {}).Kill();
    EXPECT_TRUE(log.Contains("target is null", engine::LogType::Error));
}

}  // namespace

// Sequences under a stepped clock: append, join, insert, prepend, intervals and callbacks fire in time
// order on the right frame; chained start values; loops; nesting; refused additions.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tweens;

// Plays sequences on a clock stepped frame by frame and checks what fired, in which order and on
// which frame. The helpers build named tweens and callbacks that append the current frame number
// and a label to a shared event list, which the tests compare with a timetable worked out from the
// durations. A tenth of a second takes three frames, so an item at time t fires on the first frame
// whose elapsed time reaches t. Other tests look at transform values, at loops and nesting, and at
// killing, pausing or wrongly extending a sequence.
class SequenceTest : public testsupport::EngineFixture {
protected:
    int frame = 0;
    std::vector<std::string> events;
    // The label is copied into the closure, but the frame number is read when it fires, so one
    // recorder can log different frames.
    std::function<void()> Record(std::string what) {
        return [this, what] { events.push_back(std::to_string(frame) + " " + what); };
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted up before the step, so events in the first step are labelled 1.
            ++frame;
            Step(1);
        }
    }
    engine::Tween Named(const std::string& name, float duration) {
        // The setter does nothing, as only the start and completion events matter.
        return Tweens::Value(0.0f, 1.0f, duration, [](float) {}).OnStart(Record(name + " start")).OnComplete(
            Record(name + " done"));
    }
    // Append and its variants add at the current end, Join shares the start of the last appended
    // tween, and Insert takes an absolute time. C outlasts B, so it sets the total of 0.4 seconds.
    engine::Sequence Timeline() {
        auto seq = Tweens::CreateSequence();
        seq.Append(Named("A", 0.1f))                // 0.0 - 0.1
            .AppendCallback(Record("cb1"))          // 0.1
            .AppendInterval(0.1f)                   // 0.1 - 0.2
            .Append(Named("B", 0.1f))               // 0.2 - 0.3
            .Join(Named("C", 0.2f))                 // 0.2 - 0.4
            .InsertCallback(0.05f, Record("ins"))   // 0.05
            .Insert(0.25f, Named("D", 0.0f))        // 0.25, instant
            .OnComplete(Record("sequence done"));
        return seq;
    }
};

TEST_F(SequenceTest, ItemsFireInTimeOrderOnTheirFrames) {
    auto seq = Timeline();
    EXPECT_FLOAT_EQ(seq.Duration(), 0.4f);
    // The timeline ends on frame 12; the extra frame would show anything that fired too late. Time
    // 0.05 falls between frames 1 and 2 and fires on 2, and 0.25 likewise fires on 8.
    Frames(13);
    const std::vector<std::string> expected = {
        "1 A start", "2 ins", "3 A done", "3 cb1", "6 B start", "6 C start",
        "8 D start", "8 D done", "9 B done", "12 C done", "12 sequence done",
    };
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, OneLongFrameStillFiresEverythingInTimeOrder) {
    Timeline();
    // The engine is stepped directly below, so the counter has to be advanced by hand.
    ++frame;
    engine::Engine::Step(1.0f);
    const std::vector<std::string> expected = {
        "1 A start", "1 ins",     "1 A done", "1 cb1",     "1 B start", "1 C start",
        "1 D start", "1 D done", "1 B done", "1 C done", "1 sequence done",
    };
    EXPECT_EQ(events, expected);
}

TEST_F(SequenceTest, AppendedTweensStartFromWhereThePreviousOneEnded) {
    GameObject* go = GameObject::Create("Piece");
    auto* tf = go->transform();
    auto seq = Tweens::CreateSequence();
    // Both moves are created while x is still 0. The second must read its start value when its
    // turn comes, or it would jump back from 10.
    seq.Append(Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMoveX(tf, 20, 0.1f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(tf, 2.0f, 0.1f).SetEase(Ease::Linear));
    Frames(3);
    EXPECT_FLOAT_EQ(tf->localPosition().x, 10);
    EXPECT_FLOAT_EQ(tf->localScale().x, 1);
    // The fourth frame is one third into the second pair, so x is 10 + 10/3 and the scale is 1 +
    // 1/3.
    Frames(1);
    EXPECT_NEAR(tf->localPosition().x, 10 + 10.0f / 3, 1e-3);
    EXPECT_NEAR(tf->localScale().x, 1 + 1.0f / 3, 1e-3);
    Frames(2);
    EXPECT_FLOAT_EQ(tf->localPosition().x, 20);
    EXPECT_FLOAT_EQ(tf->localScale().x, 2);
}

TEST_F(SequenceTest, PrependShiftsTheTimeline) {
    auto seq = Tweens::CreateSequence();
    // Each prepend pushes back what is already there: A moves to 0.1 when P goes in front, then
    // the interval moves P to 0.1 and A to 0.2.
    seq.Append(Named("A", 0.1f)).Prepend(Named("P", 0.1f)).PrependInterval(0.1f);
    EXPECT_FLOAT_EQ(seq.Duration(), 0.3f);
    Frames(9);
    EXPECT_EQ(events, (std::vector<std::string>{"3 P start", "6 P done", "6 A start", "9 A done"}));
}

TEST_F(SequenceTest, DelayAndRestartLoopsRefireCallbacks) {
    auto seq = Tweens::CreateSequence();
    seq.AppendCallback(Record("begin"))
        .Append(Named("A", 0.1f))
        .AppendCallback(Record("end"))
        .SetDelay(0.1f)
        .SetLoops(2, LoopType::Restart)
        .OnStepComplete(Record("loop"));
    // The delay counts once, so the total is 0.1 + 2 * 0.1 seconds, or nine frames. The tween's
    // start event doesn't repeat in the second loop, while the sequence's callbacks do.
    Frames(9);
    // The delay ends on frame 3; a restart loop rewinds at once and replays the items at its start.
    const std::vector<std::string> expected = {
        "3 begin", "3 A start", "6 A done", "6 end", "6 loop", "6 begin", "9 A done", "9 end", "9 loop",
    };
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, YoyoSequencePlaysBackwardsToTheStart) {
    GameObject* go = GameObject::Create("Piece");
    auto* tf = go->transform();
    int completes = 0;
    auto seq = Tweens::CreateSequence();
    seq.Append(Tweens::LocalMoveX(tf, 10, 0.1f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMoveY(tf, 5, 0.1f).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completes; });
    Frames(6);
    EXPECT_FLOAT_EQ(tf->localPosition().x, 10);
    EXPECT_FLOAT_EQ(tf->localPosition().y, 5);
    Frames(3);  // the y move unwinds first
    EXPECT_FLOAT_EQ(tf->localPosition().y, 0);
    EXPECT_FLOAT_EQ(tf->localPosition().x, 10);
    // Two loops mean one pass forwards and one back, 0.4 seconds in all, and OnComplete runs once
    // after both.
    Frames(3);
    EXPECT_FLOAT_EQ(tf->localPosition().x, 0);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, NestedSequencesRunOnTheOuterTimeline) {
    auto inner = Tweens::CreateSequence();
    // The inner callback sits at the very end of the inner sequence, so it shares time 0.2 with
    // the outer callback and must come first.
    inner.AppendInterval(0.1f).AppendCallback(Record("inner"));
    auto outer = Tweens::CreateSequence();
    outer.AppendInterval(0.1f).Append(inner).AppendCallback(Record("outer"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.2f);
    Frames(6);
    EXPECT_EQ(events, (std::vector<std::string>{"6 inner", "6 outer"}));
    // The nested sequence is released together with the outer one.
    EXPECT_EQ(Tweens::liveSequences(), 0);
}

TEST_F(SequenceTest, KillWithCompletionRunsTheRestOfTheTimeline) {
    auto seq = Timeline();
    Frames(1);
    // Just A has started by now. Killing with completion plays the remaining items at once, so
    // they all carry frame 1, and nothing may fire later.
    seq.Kill(true);
    EXPECT_EQ(events.back(), "1 sequence done");
    EXPECT_EQ(std::count(events.begin(), events.end(), "1 cb1"), 1);
    events.clear();
    Frames(20);
    EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, NestedTweensAreSteeredByTheirSequenceOnly) {
    testsupport::LogCapture log(true);
    auto a = Named("A", 0.1f);
    auto seq = Tweens::CreateSequence();
    seq.Append(a);
    // The sequence owns the tween's timing, so a kill through the tween's own handle is refused
    // with a warning.
    a.Kill();
    EXPECT_TRUE(a.IsActive());
    EXPECT_TRUE(log.Contains("inside a sequence", engine::LogType::Warning));
    seq.Append(a);  // already in a sequence
    EXPECT_TRUE(log.Contains("one sequence only", engine::LogType::Error));
    // Adding a sequence to itself must have no effect; the event list at the end shows that
    // playback is undisturbed.
    seq.Append(seq);
    Frames(1);
    seq.Append(Named("late", 0.1f));  // the sequence has started: refused, the tween plays on its own
    EXPECT_TRUE(log.Contains("has started playing", engine::LogType::Error));
    // The refused tween begins on frame 2, the first after its creation, and ends on frame 4,
    // independent of A.
    Frames(5);
    EXPECT_EQ(events, (std::vector<std::string>{"1 A start", "2 late start", "3 A done", "4 late done"}));
}

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRest) {
    engine::Sequence seq = Tweens::CreateSequence();
    // All three callbacks are due at time 0, so the kill has to stop the pass in the middle of a
    // frame. The lambda refers to the local handle, which must stay alive while the frames run.
    seq.AppendCallback(Record("first")).AppendCallback([&seq] { seq.Kill(); }).AppendCallback(Record("never"));
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"1 first"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, CallerKeepsAStoppedSequenceWithAutoKillOff) {
    std::string text;
    auto seq = Tweens::CreateSequence();
    // By default a finished sequence becomes inactive, and the handle could not be restarted
    // below.
    seq.SetAutoKill(false);
    seq.Append(Tweens::Value(100, 250, 1.0f, [&](int v) { text = std::to_string(v); }).SetEase(Ease::Linear));
    // Paused before the first frame, so the setter is not called even with the start value.
    seq.Pause();
    Frames(10);
    EXPECT_EQ(text, "");
    seq.Play();
    Frames(30);
    EXPECT_EQ(text, "250");
    EXPECT_TRUE(seq.IsActive());
    seq.Restart();
    // Fifteen frames are half a second, and 100 + 0.5 * 150 is 175, so the restart began from the
    // original start value.
    Frames(15);
    EXPECT_EQ(text, "175");
}

}  // namespace

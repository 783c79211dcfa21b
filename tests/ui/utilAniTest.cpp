// The tween effect catalogue: press guards, squash-and-stretch steps and timings, panel entrances and
// exits, number rolls, curved flights and the animation-event hooks, stepped in small frames so that the
// peaks of each step can be read.
#include "ui/utilAni.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using bingo::utilAni;
using engine::Transform;
using engine::Vector3;

// Adds nothing to Component. The tests need some live component to call StartRoutine on, because
// the routine-style effects return a routine that must be started by a host, while the
// sequence-style ones run as soon as they are called.
class RoutineHost : public engine::Component {};

class utilAniTest : public testsupport::EngineFixture {
protected:
    // The fixture is built anew for each test, so the host object is created in an engine that the
    // base class has already set up.
    utilAniTest() {
        host = engine::GameObject::Create("host")->AddComponent<RoutineHost>();
    }
    // The click guard keeps its last press time in a static. Without this reset a press in one
    // test could block the first press of the next.
    ~utilAniTest() override { utilAni::ResetStatics(); }

    static Transform* Make(const char* name) { return engine::GameObject::Create(name)->transform(); }
    // Steps in frames of 1 ms, calling watch after each.
    template <class F>
    void Run(float seconds, F watch) {
        // Rounds rather than truncates, so that float error in the product can't drop a frame and
        // move a sample point by a millisecond.
        const int n = static_cast<int>(std::lround(seconds * 1000));
        for (int i = 0; i < n; ++i) {
            // The watcher runs after the step, so it sees the result of each frame but not the
            // state before the first one. Values set at the moment of the call are therefore
            // checked before Run.
            engine::Engine::Step(0.001f);
            watch();
        }
    }
    void Run(float seconds) {
        Run(seconds, [] {});
    }

    RoutineHost* host = nullptr;
};

// The guard is one time shared by all buttons. Button a is pressed at 0 s, b is refused at 0.3 s
// and accepted at 0.55 s. That last press comes 0.25 s after the refused one, so a refused press
// must not restart the half second.
TEST_F(utilAniTest, ButtonClickEffectIgnoresPressesWithinHalfASecondOfAnyButton) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    const Vector3 one = Vector3::one();
    utilAni::ButtonClickEffect(a, one);  // the first press of the run counts, even at time 0
    EXPECT_TRUE(engine::Tweens::IsTweening(a));
    StepSeconds(0.3f);
    utilAni::ButtonClickEffect(b, one);
    EXPECT_FALSE(engine::Tweens::IsTweening(b)) << "0.3 s after a press on another button";
    StepSeconds(0.25f);
    utilAni::ButtonClickEffect(b, one);
    EXPECT_TRUE(engine::Tweens::IsTweening(b));
    float lowest = 1;
    Run(0.35f, [&] { lowest = std::min(lowest, b->localScale().x); });
    EXPECT_NEAR(lowest, 0.7f, 0.01f);
    EXPECT_TRUE(Approximately(b->localScale(), one));
    // The stored time is that of the accepted press, so the 0.35 s stepped since then are taken
    // off the present time.
    EXPECT_FLOAT_EQ(utilAni::btnClickTime, static_cast<float>(engine::Time::time() - 0.35));
}

// The last two arguments scale the steps: 2 goes with factors above one, 1 with factors below.
// With init (1, 2, 3) the peaks are x = 1 × 1.1 × 2 = 2.2 and y = 2 × 0.8 × 1 = 1.6, then x = 1 ×
// 0.8 × 1 = 0.8 and y = 2 × 1.1 × 2 = 4.4. Unequal axes show that each is scaled from its own
// initial value.
TEST_F(utilAniTest, ImageInEffect1AppliesTheRatiosToTheFactorsAboveAndBelowOne) {
    Transform* t = Make("piece");
    auto* image = t->gameObject()->AddComponent<engine::Image>();
    image->SetColor({0.2f, 0.4f, 0.6f, 1});
    const Vector3 init(1, 2, 3);
    t->SetLocalScale(init);
    host->StartRoutine(utilAni::ImageInEffect1(t, 0, init, 2, 1));
    EXPECT_FLOAT_EQ(image->color().a, 0) << "the alpha starts at 0, the colour is kept";
    EXPECT_FLOAT_EQ(image->color().r, 0.2f);
    // Step 1 ends at 0.05 s (x up, y down), step 2 at 0.15 s (x down, y up).
    float maxX1 = 0, minY1 = 10, minX2 = 10, maxY2 = 0;
    Vector3 atStep1;
    int ms = 0;
    // The windows are cut at 100 and 200 ms, away from the step ends at 50 and 150 ms, so each
    // extreme falls well inside its window and a frame of drift can't lose it.
    Run(1.2f, [&] {
        ++ms;
        const Vector3 s = t->localScale();
        if (ms <= 100) maxX1 = std::max(maxX1, s.x), minY1 = std::min(minY1, s.y), atStep1 = s;
        else if (ms <= 200) minX2 = std::min(minX2, s.x), maxY2 = std::max(maxY2, s.y);
    });
    EXPECT_NEAR(maxX1, 2.2f, 0.01f);
    EXPECT_NEAR(minY1, 1.6f, 0.01f);
    EXPECT_NEAR(minX2, 0.8f, 0.01f);
    EXPECT_NEAR(maxY2, 4.4f, 0.02f);
    EXPECT_FLOAT_EQ(atStep1.z, 3);
    EXPECT_TRUE(Approximately(t->localScale(), init)) << "step 7 returns to init_scale exactly";
    EXPECT_FLOAT_EQ(image->color().a, 1);
}

// Runs the routine and the sequence form through the same checks, so the two can't drift apart in
// timing. The three runs add up to 0.45 + 0.25 + 1.5 = 2.2 s, which is the 0.5 s wait plus 1.7 s
// of steps.
TEST_F(utilAniTest, TheSlowStepsTakeOnePointSevenSecondsAfterTheWait) {
    struct Case {
        const char* name;
        bool sequence;
    };
    for (const Case c : {Case{"routine", false}, Case{"sequence", true}}) {
        SCOPED_TRACE(c.name);
        Transform* t = Make(c.name);
        if (c.sequence) utilAni::ImageInEffect2_Seq(t, 0.5f, Vector3::one());
        else host->StartRoutine(utilAni::ImageInEffect2(t, 0.5f, Vector3::one()));
        Run(0.45f);
        EXPECT_TRUE(Approximately(t->localScale(), Vector3::one())) << "still waiting";
        float widest = 0;
        // This window spans 0.45 to 0.7 s, so it takes in the end of the wait and the first
        // widening to 1.1.
        Run(0.25f, [&] { widest = std::max(widest, t->localScale().x); });
        EXPECT_NEAR(widest, 1.1f, 0.01f);
        Run(1.5f);
        EXPECT_TRUE(Approximately(t->localScale(), Vector3::one()));
        // Being back at scale one is not enough: a tween still alive here would mean that the
        // steps last longer than 1.7 s.
        EXPECT_FALSE(engine::Tweens::IsTweening(t));
    }
}

TEST_F(utilAniTest, JellyEffectYTweensOnlyTheYScale) {
    Transform* t = Make("bar");
    // x and z differ from the scale passed to the effect, so a tween that wrote the whole vector
    // would pull them to 1 and be caught.
    t->SetLocalScale({3, 2, 5});
    utilAni::JellyEffectY(t, 0.2f, {1, 2, 1});
    float lowestY = 10;
    Run(1.4f, [&] {
        lowestY = std::min(lowestY, t->localScale().y);
        // An ASSERT inside the lambda returns from the lambda alone. The stepping goes on after a
        // failure and later frames are still checked.
        ASSERT_FLOAT_EQ(t->localScale().x, 3);
        ASSERT_FLOAT_EQ(t->localScale().z, 5);
    });
    // The lowest point is 0.8 of the passed y scale: 2 × 0.8 = 1.6.
    EXPECT_NEAR(lowestY, 1.6f, 0.02f);
    EXPECT_FLOAT_EQ(t->localScale().y, 2);
}

TEST_F(utilAniTest, UIInEffectStaysInvisibleForTheDelayThenBouncesAndCallsBack) {
    Transform* t = Make("panel");
    auto* group = t->gameObject()->AddComponent<engine::CanvasGroup>();
    const Vector3 init(1, 1, 1);
    float calledAt = -1;
    float elapsed = 0;
    // The callback notes the elapsed time while the engine steps, before the watcher adds that
    // frame. The value can thus lag by 1 ms, which the tolerance below allows for.
    utilAni::UIInEffect(t, init, [&] { calledAt = elapsed; }, 1.0f, 0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    // Stops one hundredth of a second short of the 0.3 s delay, to show that the group is still
    // hidden just before the bounce.
    Run(0.29f, [&] { elapsed += 0.001f; });
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    float widest = 0;
    Run(0.7f, [&] {
        elapsed += 0.001f;
        widest = std::max(widest, t->localScale().x);
    });
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_NEAR(widest, 1.03f, 0.002f);
    EXPECT_NEAR(calledAt, 0.9f, 0.01f) << "0.3 s delay and 3 × 0.2 s of bounce";
}

// With a duration of 0.35 and a delay of 0.6 the callback comes near 0.705 s, so the shrink takes
// 0.3 of the duration: 0.6 + 0.3 × 0.35. The bare object below agrees, as its duration of 1 ends
// within 0.35 s.
TEST_F(utilAniTest, UIOutEffectFadesAndShrinksAfterTheDelayAndCallsBackAtTheEndOfTheShrink) {
    Transform* t = Make("panel");
    auto* image = t->gameObject()->AddComponent<engine::Image>();
    float elapsed = 0, calledAt = -1;
    utilAni::UIOutEffect(t, Vector3::one(), [&] { calledAt = elapsed; }, 0.35f, 0.6f);
    Run(0.6f, [&] { elapsed += 0.001f; });
    EXPECT_FLOAT_EQ(image->color().a, 1);
    Run(0.2f, [&] { elapsed += 0.001f; });
    EXPECT_FLOAT_EQ(image->color().a, 0);
    EXPECT_TRUE(Approximately(t->localScale(), Vector3(0.8f, 0.8f, 0.8f)));
    EXPECT_NEAR(calledAt, 0.705f, 0.003f);

    // Nothing to fade: the scale sequence still runs and calls back.
    Transform* bare = Make("bare");
    bool called = false;
    utilAni::UIOutEffect(bare, Vector3::one(), [&] { called = true; }, 1, 0);
    Run(0.35f);
    EXPECT_TRUE(called);
}

// The label first shows 100 + 250 = 350, although the roll itself runs from 100 to 250. The sum is
// thus a separate text set at the call, and the first played frame replaces it.
TEST_F(utilAniTest, NumRollWithMainSeqShowsTheSumThenCountsWhenTheCallersSequencePlays) {
    auto* text = engine::GameObject::Create("money")->AddComponent<engine::Text>();
    engine::Sequence seq = engine::Tweens::CreateSequence();
    utilAni::num_rollWithMainSeq(seq, 100, 250, text, "");
    EXPECT_EQ(text->text(), "350");
    Run(0.5f);
    // Out-quad at half time gives 1 − 0.5² = 0.75, so the value is 100 + 150 × 0.75 = 212.5, shown
    // as 212.
    EXPECT_EQ(text->text(), "212") << "halfway with the default out-quad ease";
    Run(0.6f);
    EXPECT_EQ(text->text(), "250");
    EXPECT_TRUE(seq.IsActive()) << "auto-kill is off: the sequence belongs to the caller";

    // A second sequence on the same label checks the prefix and a roll that starts from zero.
    engine::Sequence head = engine::Tweens::CreateSequence();
    utilAni::num_rollWithMainSeq(head, 0, 9, text, "x");
    Run(1.1f);
    EXPECT_EQ(text->text(), "x9");
}

TEST_F(utilAniTest, NumRollShowsTheSumAndHoldsItsRollUntilPlayed) {
    auto* text = engine::GameObject::Create("money")->AddComponent<engine::Text>();
    engine::Sequence seq = utilAni::num_roll(10000, 5000, text, "$", " coins");
    EXPECT_EQ(text->text(), "15000");
    Run(1.5f);
    EXPECT_EQ(text->text(), "15000");
    ASSERT_TRUE(seq.IsActive());
    seq.Play();
    Run(1.1f);
    EXPECT_EQ(text->text(), "$5000 coins");
}

// The result is a unit vector at a right angle to the direction: (1, 1, 0) gives (−h, h, 0), whose
// dot product with it is zero. A zero vector has no such angle and gives the same answer as a
// flight along x.
TEST_F(utilAniTest, GetVerticalDirOfAxisAndDiagonalDirections) {
    struct Case {
        Vector3 dir, expected;
    };
    const float h = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{3, 0, 0}, {0, -1, 0}}, {{0, 4, 0}, {-1, 0, 0}}, {{1, 1, 0}, {-h, h, 0}}, {{0, 0, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Approximately(utilAni::GetVerticalDir(c.dir), c.expected)) << c.dir;
}

// States 1 and 2 fix the side, and state 0 draws it: a draw of 1 bends like state 1 and a draw of
// 0 like state 2.
TEST_F(utilAniTest, CommonFlyAniBendsToTheChosenSideAndEndsAtTheEnd) {
    struct Case {
        int dirState;
        double scripted;  // the random side draw, used only for dirState 0
        float sign;       // sign of y at mid-flight (v is (0, -1, 0) for a flight along x)
    };
    const Case cases[] = {{1, 0, -1}, {2, 0, 1}, {0, 1, -1}, {0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dirState);
        engine::Random::Script({c.scripted});
        Transform* t = Make("coin");
        utilAni::CommonFlyAni(t, {0, 0, 0}, {300, 0, 0}, 1, {}, 0.35f, 1, 1, c.dirState, -360, true);
        // Holds the signed y that lies farthest from the line, so both the size and the side of
        // the bend can be read from one number.
        float extreme = 0;
        Run(1.05f, [&] {
            if (std::abs(t->position().y) > std::abs(extreme)) extreme = t->position().y;
        });
        // Multiplying by the expected sign makes one test serve both sides: −50 × −1 passes and 50
        // × −1 fails.
        EXPECT_GT(extreme * c.sign, 10.0f);
        EXPECT_TRUE(Approximately(t->position(), Vector3(300, 0, 0), 0.01f));
        // States 1 and 2 leave the scripted draw unused, so the script is cleared before the next
        // case sets its own.
        engine::Random::ResetStatics();
    }
}

// With the relative flag a start of 2 peaks at 2 × 2.4 = 4.8 and ends at 2 × 0.3 = 0.6. From a
// start of zero those products would stay zero and the object would remain invisible, so 2.4 and
// 0.3 are then taken as they are, just as without the flag.
TEST_F(utilAniTest, CommonFlyAniScalesFromThePresentScaleOrAbsolutelyWhenItIsZero) {
    struct Case {
        Vector3 start;
        bool relative;
        float peak, end;
    };
    const Case cases[] = {
        {{2, 2, 1}, true, 4.8f, 0.6f}, {{0, 0, 1}, true, 2.4f, 0.3f}, {{2, 2, 1}, false, 2.4f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peak);
        Transform* t = Make("chest");
        t->SetLocalScale(c.start);
        engine::Sequence seq = engine::Tweens::CreateSequence();
        // Passing a sequence must return that same one, so a caller can append further steps to
        // it. Comparing the cores tests identity, not equal contents.
        EXPECT_TRUE(utilAni::CommonFlyAni(t, {0, 0, 0}, {0, 200, 0}, 1, seq, 0.35f, 2.4f, 0.3f, 1, -360,
                                          c.relative).core() == seq.core());
        float peak = 0;
        Run(1.05f, [&] { peak = std::max(peak, t->localScale().x); });
        EXPECT_NEAR(peak, c.peak, 0.01f);
        EXPECT_NEAR(t->localScale().x, c.end, 0.001f);
    }
}

// The return value is the flight time, which a caller can use to wait. A null transform gives 0.
TEST_F(utilAniTest, BezierStartsAtTheSendPositionAndReachesTheEnd) {
    EXPECT_FLOAT_EQ(utilAni::Bezier(nullptr, {}, {}, 10, 1), 0);
    Transform* t = Make("fly");
    // Fixes the random draw, so the curve is the same in each run.
    engine::Random::Script({1});
    EXPECT_FLOAT_EQ(utilAni::Bezier(t, {0, 0, 0}, {100, 100, 0}, 50, 0.5f), 0.5f);
    EXPECT_TRUE(Approximately(t->position(), Vector3(0, 0, 0)));
    Run(0.55f);
    EXPECT_TRUE(Approximately(t->localPosition(), Vector3(100, 100, 0), 0.01f));
    // Coinciding points: no curve, and no division by zero.
    Transform* still = Make("still");
    utilAni::Bezier(still, {5, 5, 0}, {5, 5, 0}, 50, 0.2f);
    Run(0.25f);
    EXPECT_TRUE(Approximately(still->localPosition(), Vector3(5, 5, 0)));
}

// The scale of 5 set beforehand must be replaced by the passed scale at once. The hop then rises
// 20 above the given position, from 10 to 30, and is back within 0.3 s.
TEST_F(utilAniTest, ImageSpecialEffect1HopsUpAndComesBack) {
    Transform* t = Make("icon");
    t->SetLocalScale({5, 5, 5});
    const Vector3 pos(10, 10, 0);
    utilAni::ImageSpecialEffect1(t, Vector3::one(), pos, 0);
    EXPECT_TRUE(Approximately(t->localScale(), Vector3::one()));
    float highest = 0, widest = 0;
    Run(0.3f, [&] {
        highest = std::max(highest, t->localPosition().y);
        widest = std::max(widest, t->localScale().x);
    });
    EXPECT_NEAR(highest, 30, 0.1f);
    EXPECT_NEAR(widest, 1.3f, 0.01f);
    EXPECT_TRUE(Approximately(t->localPosition(), pos));
}

// The bars leave upwards to 180 and the play button downwards to −220. Bringing them back uses two
// separate callbacks, which are counted rather than flagged so that a double call is noticed.
TEST_F(utilAniTest, MainOutAniMovesTheBarsAwayAndCallsBackWhenThePlayButtonArrives) {
    Transform* lt = Make("lt");
    Transform* rt = Make("rt");
    Transform* play = Make("play");
    bool done = false;
    utilAni::MainOutAni(lt, rt, play, [&] { done = true; });
    Run(0.55f);
    EXPECT_NEAR(lt->localPosition().y, 180, 0.01f);
    EXPECT_NEAR(rt->localPosition().y, 180, 0.01f);
    EXPECT_NEAR(play->localPosition().y, -220, 0.01f);
    EXPECT_TRUE(done);
    int firstDone = 0, secondDone = 0;
    utilAni::MainInAni(lt, {0, 0, 0}, rt, {1, 1, 0}, play, {2, 2, 0}, [&] { ++firstDone; }, [&] { ++secondDone; });
    Run(0.85f);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    EXPECT_TRUE(Approximately(play->localPosition(), Vector3(2, 2, 0)));
}

// The hooks are reached by name through RunOperation, whose result is asserted first: an unknown
// name would otherwise look like a hook without effect.
TEST_F(utilAniTest, AnimatorsSwitchTheBlendAndDestroyTheirObject) {
    auto* go = engine::GameObject::Create("anim");
    auto* animator = go->AddComponent<engine::Animator>();
    auto* hooks = go->AddComponent<bingo::Animators>();
    animator->SetFloat("Blend", 0.7f);
    ASSERT_TRUE(hooks->RunOperation("Switchover"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Blend"), 0);
    // The reference turns false when its object is destroyed, where a raw pointer would dangle and
    // couldn't be tested.
    engine::Ref<engine::GameObject> ref = go;
    ASSERT_TRUE(hooks->RunOperation("DestroyAnimator"));
    EXPECT_FALSE(animator->enabled());
    Step(1);
    EXPECT_FALSE(ref);
}

// The object goes during the 0.1 s wait, before the first scale step. The run then lasts well
// beyond the wait, so a routine that touched the dead transform on waking would fail here.
TEST_F(utilAniTest, ARoutineEndsQuietlyWhenItsObjectIsDestroyed) {
    Transform* t = Make("gone");
    host->StartRoutine(utilAni::ImageInEffect_Y(t, 0.1f, Vector3::one()));
    engine::Destroy(t->gameObject());
    Run(1.5f);
    SUCCEED();
}

// Alpha 0 and scale 3 are set first, so the values read straight after the start can only come
// from the routine, which shows the panel before its wait. The wobble is relative: 1 × 1.05 across
// and 2 × 1.05 = 2.1 in height.
TEST_F(utilAniTest, UIInEffect2ShowsAtOnceThenWobblesBackToItsScale) {
    Transform* t = Make("panel");
    auto* group = t->gameObject()->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(0);
    t->SetLocalScale({3, 3, 3});
    host->StartRoutine(utilAni::UIInEffect2(t, 0.2f, {1, 2, 1}));
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_TRUE(Approximately(t->localScale(), Vector3(1, 2, 1)));
    Run(0.19f);
    EXPECT_TRUE(Approximately(t->localScale(), Vector3(1, 2, 1))) << "waiting";
    float widest = 0, tallest = 0;
    Run(0.6f, [&] {
        widest = std::max(widest, t->localScale().x);
        tallest = std::max(tallest, t->localScale().y);
    });
    EXPECT_NEAR(widest, 1.05f, 0.005f);
    EXPECT_NEAR(tallest, 2.1f, 0.01f);
    EXPECT_TRUE(Approximately(t->localScale(), Vector3(1, 2, 1)));
}

// Starting at alpha 0.5 tells this effect from one that resets the alpha: the lowest value seen
// must not fall under 0.5. The sequence form starts at 0 and is already opaque after 10 frames.
TEST_F(utilAniTest, ImageInEffectWithOutAlphaFadesFromThePresentAlpha) {
    Transform* t = Make("piece");
    auto* image = t->gameObject()->AddComponent<engine::Image>();
    image->SetColor({1, 1, 1, 0.5f});
    host->StartRoutine(utilAni::ImageInEffectWithOutAlpha(t, 0, Vector3::one()));
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    float lowest = 1;
    Run(0.6f, [&] { lowest = std::min(lowest, image->color().a); });
    EXPECT_GE(lowest, 0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 1);

    Transform* seqPiece = Make("seq");
    auto* seqImage = seqPiece->gameObject()->AddComponent<engine::Image>();
    seqImage->SetColor({1, 1, 1, 0});
    utilAni::ImageInEffectWithOutAlpha_Seq(seqPiece, Vector3::one());
    Run(0.01f);
    EXPECT_FLOAT_EQ(seqImage->color().a, 1) << "the fade of the sequence takes no time";
}

// Both scale arguments multiply the present scale: 2 × 1.5 = 3 at the peak and 2 × 0.5 = 1 at the
// end. The flight runs along y, so any x away from zero comes from the bend.
TEST_F(utilAniTest, EnergyFlyGrowsFromThePresentScaleAndTurnsOnce) {
    engine::Random::Script({0});
    Transform* t = Make("energy");
    t->SetLocalScale({2, 2, 2});
    utilAni::EnergyFly(t, {0, 0, 0}, {0, 300, 0}, 1, {}, 0.35f, 1.5f, 0.5f);
    float peak = 0;
    float extremeX = 0;
    Run(1.15f, [&] {  // the shrink ends at 0.4 + 0.7 s
        peak = std::max(peak, t->localScale().x);
        if (std::abs(t->position().x) > std::abs(extremeX)) extremeX = t->position().x;
    });
    EXPECT_NEAR(peak, 3.0f, 0.01f);
    EXPECT_NEAR(t->localScale().x, 1.0f, 0.001f);
    EXPECT_TRUE(Approximately(t->position(), Vector3(0, 300, 0), 0.01f));
    EXPECT_GT(std::abs(extremeX), 10.0f) << "the path is bent to one side";
    EXPECT_NEAR(std::fmod(t->localEulerAngles().z + 360.0f, 360.0f), 0.0f, 0.05f);
}

}  // namespace

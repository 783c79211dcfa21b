// The pop-open and press tweens: values at a few frames, the press debounce in real time, and the
// application-wide flag of the guarded bounce after a kill or the destruction of its object.
#include "support/startup/AppFixture.h"

#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

namespace {

using bingo::Helper;

class HelperTweensTest : public apptest::AppFixture {
protected:
    // The counter gives each button of a test its own name; the scale is set before any tween can
    // record it as the former one.
    engine::GameObject* Button(engine::Vector3 scale = {1, 1, 1}) {
        auto* go = engine::GameObject::Create("Button" + std::to_string(buttons_++));
        go->transform()->SetLocalScale(scale);
        return go;
    }
    // Real time past the first 0.3 s, where every first press is still refused.
    void WarmUp() { StepSeconds(1.0f); }
    int buttons_ = 0;
};

TEST_F(HelperTweensTest, PopOpenGrowsFromAThirdBackToTheFormerScaleWithAnElasticOvershoot) {
    auto* go = Button({2, 2, 2});
    Helper::UIOpenTweener(go);
    // The start scale is set by the call itself, before any frame runs, and is a fixed 0.3 rather
    // than a third of the button's 2.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.3f);
    float highest = 0;
    for (int frame = 1; frame <= 21; ++frame) {
        Step(1);
        // The peak has to be collected frame by frame, because the overshoot is gone again by the
        // time the tween ends.
        highest = std::max(highest, go->transform()->localScale().x);
        if (frame == 3) {
            EXPECT_GT(go->transform()->localScale().x, 0.3f);
        }
    }
    EXPECT_GT(highest, 2.0f) << "elastic-out overshoots";
    StepSeconds(0.1f);
    const auto end = go->transform()->localScale();
    EXPECT_FLOAT_EQ(end.x, 2.0f);
    EXPECT_FLOAT_EQ(end.y, 2.0f);
    EXPECT_FLOAT_EQ(end.z, 2.0f);
}

TEST_F(HelperTweensTest, PopOpenWithReturnEndsAtTheOldScaleOrAtOne) {
    auto* a = Button({1.5f, 1.5f, 1});
    auto* b = Button({1.5f, 1.5f, 1});
    // Both buttons start at 1.5, so the flag alone decides the end: true returns to 1.5, false
    // goes to 1.
    auto ta = Helper::UIOpenTweenerWithReturn(a, true);
    auto tb = Helper::UIOpenTweenerWithReturn(b, false);
    EXPECT_TRUE(ta.IsActive());
    EXPECT_FLOAT_EQ(ta.Duration(), 0.7f);
    // 0.8 s is just past the 0.7 s duration, so both tweens have reached their end value.
    StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(a->transform()->localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f);
    // A null object is answered with an inactive tween, which a caller can test for with IsActive.
    EXPECT_FALSE(Helper::UIOpenTweenerWithReturn(nullptr).IsActive());
}

TEST_F(HelperTweensTest, PressBouncesUpAndBack) {
    WarmUp();
    Helper helper;
    // Mixed signs show that the bounce adds 0.2 in the direction of each sign: x goes from 1 to
    // 1.2, y from -1 to -1.2, and z is left alone.
    auto* go = Button({1, -1, 1});
    helper.ButtonClickTweener(go);
    StepSeconds(0.1f);
    const auto up = go->transform()->localScale();
    EXPECT_NEAR(up.x, 1.2f, 1e-3);
    EXPECT_NEAR(up.y, -1.2f, 1e-3) << "a negative component grows away from zero";
    EXPECT_FLOAT_EQ(up.z, 1.0f);
    // The total is now 0.22 s, a little more than 0.1 s up and 0.1 s back.
    StepSeconds(0.12f);
    const auto back = go->transform()->localScale();
    EXPECT_NEAR(back.x, 1.0f, 1e-3);
    EXPECT_NEAR(back.y, -1.0f, 1e-3);
}

// Whether a press at each offset (seconds after the first) starts a new bounce.
TEST_F(HelperTweensTest, PressDebounceInRealTime) {
    struct Case {
        float gap;
        bool bouncesAgain;
        float timeScale;
    };
    // The last case stops game time during the gap and still expects a new bounce, so the debounce
    // must not count scaled time.
    for (const Case c : {Case{0.2f, false, 1.0f}, Case{0.4f, true, 1.0f}, Case{0.4f, true, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.gap) + " s, time scale " + std::to_string(c.timeScale));
        WarmUp();
        engine::Time::SetTimeScale(c.timeScale);
        Helper helper;
        auto* go = Button();
        helper.ButtonClickTweener(go);
        StepSeconds(c.gap);
        engine::Time::SetTimeScale(1.0f);
        // A gap of 0.2 s is stepped on by 0.05 s, so that second press comes 0.25 s after the
        // first and is still refused. A gap of 0.4 s adds nothing.
        StepSeconds(0.25f - std::min(c.gap, 0.25f));  // the first bounce is over
        go->transform()->SetLocalScale({1, 1, 1});
        helper.ButtonClickTweener(go);
        StepSeconds(0.1f);
        // The limit of 1.05 lies between rest at 1 and the peak of 1.2, so the check does not hang
        // on the exact frame.
        EXPECT_EQ(go->transform()->localScale().x > 1.05f, c.bouncesAgain);
        // Ends what still runs, so that no tween reaches into the next case.
        engine::Tweens::KillAll();
    }
}

TEST_F(HelperTweensTest, GuardedBouncesNeverOverlapAcrossTheApplication) {
    WarmUp();
    // Two helpers are needed: a refusal across them can only come from the static flag they share,
    // not from what one helper remembers.
    Helper first, second;
    auto* a = Button();
    auto* b = Button();
    first.ButtonClickTweenerWithSeq(a);
    EXPECT_FALSE(Helper::isReadToClickBig);
    second.ButtonClickTweenerWithSeq(b);
    StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f) << "refused while another guarded bounce runs";
    StepSeconds(0.15f);
    EXPECT_TRUE(Helper::isReadToClickBig);
    // This press comes 0.25 s after the refused one and must work, so a refused press may not
    // block the next.
    second.ButtonClickTweenerWithSeq(b);
    StepSeconds(0.1f);
    EXPECT_GT(b->transform()->localScale().x, 1.05f);
}

TEST_F(HelperTweensTest, KillingTheGuardedBounceGivesTheFlagBack) {
    WarmUp();
    Helper helper;
    auto* a = Button();
    helper.ButtonClickTweenerWithSeq(a);
    Step(1);
    EXPECT_FALSE(Helper::isReadToClickBig);
    // The tween is found by the transform it animates, and the flag must be back at once, with no
    // further frame.
    engine::Tweens::Kill(a->transform());
    EXPECT_TRUE(Helper::isReadToClickBig);
}

TEST_F(HelperTweensTest, DestroyingTheBouncingObjectGivesTheFlagBack) {
    WarmUp();
    Helper helper, other;
    auto* popupButton = Button();
    helper.ButtonClickTweenerWithSeq(popupButton);
    Step(1);
    engine::Destroy(popupButton);
    // Unlike after a kill, one frame passes between the destruction and the check of the flag.
    Step(1);
    EXPECT_TRUE(Helper::isReadToClickBig) << "a closed popup must not freeze every guarded button";
    auto* b = Button();
    other.ButtonClickTweenerWithSeq(b);
    StepSeconds(0.1f);
    EXPECT_GT(b->transform()->localScale().x, 1.05f);
}

TEST_F(HelperTweensTest, PressesInTheFirstThirdOfASecondAreRefused) {
    Helper helper;
    auto* go = Button();
    // There is no WarmUp before this press, so it falls into the refused opening 0.3 s and the
    // scale stays at exactly 1.
    helper.ButtonClickTweener(go);
    StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.0f);
}

}  // namespace

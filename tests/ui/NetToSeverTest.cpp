// The waiting overlay under scripted timelines of begins and ends, stepped at 30 frames a second.
#include "ui/NetToSever.h"

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bingo::NetToSever;

enum class Op { Begin, End, Wait, Expect };

// The builders below fill this by position, so the order of the fields matters: Expect has to pass
// an empty tag and 0 seconds to reach shown and tags.
struct Step {
    Op op;
    std::string tag;   // Begin/End: "" is the untagged form
    float seconds = 0;  // Wait
    bool shown = false;  // Expect
    int tags = 0;        // Expect
};

// An empty tag selects the overload without a tag, so a script cannot pass an empty string to the
// tagged one.
Step Begin(std::string tag = {}) { return {Op::Begin, std::move(tag)}; }
Step End(std::string tag = {}) { return {Op::End, std::move(tag)}; }
Step Wait(float s) { return {Op::Wait, {}, s}; }
Step Expect(bool shown, int tags) { return {Op::Expect, {}, 0, shown, tags}; }

struct Timeline {
    const char* name;
    std::vector<Step> steps;
};

class NetToSeverTest : public testsupport::EngineFixture {
protected:
    // The background starts inactive, so a timeline begins hidden. A second overlay destroys
    // itself, so the previous one has to be gone before this is called again.
    NetToSever* MakeOverlay() {
        auto* go = engine::GameObject::Create("NetToSever");
        auto* overlay = go->AddComponent<NetToSever>();
        auto* bg = engine::GameObject::Create("progressBg", go->transform());
        bg->SetActive(false);
        overlay->progressBg = bg;
        return overlay;
    }
    // Instance is static and outlives the test's objects, so static state is reset before the next
    // test.
    void TearDown() override { NetToSever::ResetStatics(); }
};

TEST_F(NetToSeverTest, ScriptedTimelines) {
    // The waits stay clear of the two limits: 0.1 s and 0.3 s lie either side of the 0.2 s delay,
    // 4.8 s and 5.1 s either side of the 5 s clearing. In the restart case the second start comes
    // at 3.0 s, so at 6.0 s only 3.0 s have counted and the overlay is up; at 8.2 s the count is
    // 5.2 s and the tag is gone.
    const std::vector<Timeline> timelines = {
        {"tag ended before 0.2 s is never shown",
         {Begin("A"), Wait(0.1f), Expect(false, 1), End("A"), Wait(0.5f), Expect(false, 0)}},
        {"tagged wait shows after 0.2 s until its end",
         {Begin("A"), Wait(0.1f), Expect(false, 1), Wait(0.2f), Expect(true, 1), End("A"), Expect(false, 0)}},
        {"two tags: the overlay stays until both end",
         {Begin("A"), Begin("B"), Wait(0.3f), Expect(true, 2), End("A"), Wait(0.1f), Expect(true, 1), End("B"),
          Expect(false, 0)}},
        {"a duplicate tag is kept once and one end removes it",
         {Begin("A"), Begin("A"), Wait(0.3f), Expect(true, 1), End("A"), Expect(false, 0)}},
        {"ending a tag that is not pending changes nothing",
         {Begin("A"), Wait(0.3f), End("Z"), Expect(true, 1), Wait(0.1f), Expect(true, 1)}},
        {"a tag never ended is cleared 5 s after the start",
         {Begin("A"), Wait(0.3f), Expect(true, 1), Wait(4.5f), Expect(true, 1), Wait(0.3f), Expect(false, 0)}},
        {"an untagged start never shows the overlay",
         {Begin(), Wait(0.3f), Expect(false, 0), Wait(5.0f), Expect(false, 0)}},
        {"a tagless start during a pending tag restarts the 5 s count",
         {Begin("A"), Wait(3.0f), Expect(true, 1), Begin(), Wait(3.0f), Expect(true, 1), Wait(2.2f),
          Expect(false, 0)}},
        {"an untagged end with a tag pending keeps the 5 s clearing",
         {Begin("A"), Wait(0.3f), Expect(true, 1), End(), Wait(0.1f), Expect(true, 1), Wait(4.8f),
          Expect(false, 0)}},
        {"an untagged end with no tags stops the timer",
         {Begin(), Wait(0.1f), End(), Wait(6.0f), Expect(false, 0)}},
    };
    for (const auto& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        NetToSever* overlay = MakeOverlay();
        // Inside the test this name finds the fixture's frame stepper, not the struct above.
        Step(1);
        float elapsed = 0;
        for (const auto& step : timeline.steps) {
            switch (step.op) {
                case Op::Begin:
                    step.tag.empty() ? overlay->BeginNetToSever() : overlay->BeginNetToSever(step.tag);
                    break;
                case Op::End:
                    step.tag.empty() ? overlay->EndNetToSever() : overlay->EndNetToSever(step.tag);
                    break;
                case Op::Wait:
                    StepSeconds(step.seconds);
                    elapsed += step.seconds;
                    break;
                case Op::Expect:
                    // EXPECT lets the script run on after a mismatch, and elapsed tells which of
                    // several checks failed.
                    EXPECT_EQ(overlay->IsShown(), step.shown) << "at " << elapsed << " s";
                    EXPECT_EQ(static_cast<int>(overlay->ProgressSignArr.size()), step.tags) << "at " << elapsed << " s";
                    break;
            }
        }
        // Destroyed at once rather than at a later frame, so the next timeline's overlay does not
        // meet this one and destroy itself.
        engine::DestroyImmediate(overlay->gameObject());
        NetToSever::ResetStatics();
    }
}

TEST_F(NetToSeverTest, ClearingSetsTheTimeOutFlagUntilTheNextStart) {
    NetToSever* overlay = MakeOverlay();
    overlay->BeginNetToSever("A");
    StepSeconds(5.2f);
    EXPECT_TRUE(overlay->hasShowTimeOut);
    EXPECT_FALSE(overlay->startNetToSever);
    EXPECT_EQ(overlay->netToSeverTime, 0.0f);
    // The flag outlives the clearing; an untagged start is enough to drop it and run the timer
    // again.
    overlay->BeginNetToSever();
    EXPECT_FALSE(overlay->hasShowTimeOut);
    EXPECT_TRUE(overlay->startNetToSever);
}

TEST_F(NetToSeverTest, ShowAndHideFromOutsideLeaveTheTimerAlone) {
    NetToSever* overlay = MakeOverlay();
    overlay->ShowProgressUI();
    EXPECT_TRUE(overlay->IsShown());
    // Longer than the 5 s clearing, which does not apply because no begin started the timer.
    StepSeconds(6.0f);
    EXPECT_TRUE(overlay->IsShown()) << "shown from outside: stays until someone hides it";
    overlay->HiddenProgressUI();
    EXPECT_FALSE(overlay->IsShown());
    EXPECT_FALSE(overlay->startNetToSever);
}

TEST_F(NetToSeverTest, HideIsRefusedWhileATagIsPending) {
    NetToSever* overlay = MakeOverlay();
    overlay->BeginNetToSever("A");
    StepSeconds(0.3f);
    overlay->HiddenProgressUI();
    EXPECT_TRUE(overlay->IsShown());
}

TEST_F(NetToSeverTest, ASecondOverlayDestroysItself) {
    NetToSever* first = MakeOverlay();
    auto* second = engine::GameObject::Create("NetToSever2")->AddComponent<NetToSever>();
    // A Ref turns false once its object is destroyed; the raw pointer would be left dangling.
    engine::Ref<NetToSever> secondRef = second;
    Step(1);
    EXPECT_EQ(NetToSever::Instance.get(), first);
    EXPECT_FALSE(secondRef);
}

// Without progressBg nothing can be shown, yet the timer still runs: 0.5 s plus 5.0 s passes the 5
// s limit and the tag is cleared.
TEST_F(NetToSeverTest, WorksWithoutAnOverlayObject) {
    auto* overlay = engine::GameObject::Create("NetToSever")->AddComponent<NetToSever>();
    overlay->BeginNetToSever("A");
    StepSeconds(0.5f);
    EXPECT_FALSE(overlay->IsShown());
    StepSeconds(5.0f);
    EXPECT_TRUE(overlay->ProgressSignArr.empty());
}

}  // namespace

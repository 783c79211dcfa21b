// Panel slides on local messages 5000 and 5001, the layer fade, the screen-fit components on screens of
// several aspects, and the shared helpers.
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "base/Player.h"
#include "support/EngineFixture.h"
#include "ui/CoverSceneEffectCanvasControl.h"
#include "ui/GameSceneInOut.h"
#include "ui/GlobalHelp.h"
#include "ui/InOutControl.h"
#include "ui/ScreenFit.h"
#include "ui/UIFade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

class PanelSlidesTest : public testsupport::EngineFixture {
protected:
    // 1920 by 1080 is an aspect of about 1.78, below the limits at which the fit components and
    // the notch offset act, so a test that sets no aspect sees plain positions.
    PanelSlidesTest() {
        engine::Device::SetScreenSize(1920, 1080);
    }
    ~PanelSlidesTest() override {
    }

    // The slides listen for the message id alone, so an empty package is enough.
    static void Post(bingo::PackCommand id) {
        bingo::NetEventHandler::DispatchEvent(std::make_shared<bingo::Package>(id));
    }
    // The height is fixed at 1000 and the width rounded, so 2.1 gives 2100 even if the product
    // falls just below it; a plain cast would cut it to 2099.
    static void Aspect(double aspect) { engine::Device::SetScreenSize(static_cast<int>(std::lround(1000 * aspect)), 1000); }

    // A room screen with its three pieces and markers at rest positions.
    bingo::GameSceneInOut* RoomScreen() {
        // The root stays inactive while it is put together, so the component does not wake before
        // its pieces and markers are assigned.
        auto* root = GameObject::Create("room");
        root->SetActive(false);
        // Marker and piece share one parent, so their local positions can be compared directly.
        // The piece itself is left at the origin; the component has to place it.
        auto piece = [&](const char* name, Vector3 rest) {
            auto* marker = GameObject::Create(std::string(name) + "_Pos", root->transform())->transform();
            marker->SetLocalPosition(rest);
            return std::pair{GameObject::Create(name, root->transform())->transform(), marker};
        };
        auto* c = root->AddComponent<bingo::GameSceneInOut>();
        // Each assignment fills the fixture's raw pointer and the component's marker reference
        // together; the inner lambda turns the marker into a Ref so that the pair matches the tie.
        std::tie(top, c->top_PosObj) = [&] { auto p = piece("top", {0, 500, 0}); return std::pair{p.first, engine::Ref<Transform>(p.second)}; }();
        std::tie(left, c->left_PosObj) = [&] { auto p = piece("left", {-800, 0, 0}); return std::pair{p.first, engine::Ref<Transform>(p.second)}; }();
        std::tie(right, c->right_PosObj) = [&] { auto p = piece("right", {800, 0, 0}); return std::pair{p.first, engine::Ref<Transform>(p.second)}; }();
        c->top = top;
        c->left = left;
        c->right = right;
        root->SetActive(true);
        return c;
    }

    // These point into the screen built last: each RoomScreen call overwrites them, and they must
    // not be read once that screen is destroyed.
    Transform* top = nullptr;
    Transform* left = nullptr;
    Transform* right = nullptr;
};

TEST_F(PanelSlidesTest, RoomPiecesWaitOffScreenThenSlideInAndOutOnTheMessages) {
    bingo::GameSceneInOut* c = RoomScreen();
    Step(1);
    // The defaults are a distance of 250 and a speed of 90, so a slide takes about 2.78 s. Each
    // piece waits 250 further out than its marker: top 500 + 250 = 750, left -800 - 250 = -1050,
    // right 800 + 250 = 1050.
    EXPECT_FLOAT_EQ(c->time, 250.0f / 90.0f);
    EXPECT_TRUE(Approximately(top->localPosition(), Vector3(0, 750, 0)));
    EXPECT_TRUE(Approximately(left->localPosition(), Vector3(-1050, 0, 0)));
    EXPECT_TRUE(Approximately(right->localPosition(), Vector3(1050, 0, 0)));
    StepSeconds(2.9f);
    EXPECT_TRUE(Approximately(top->localPosition(), Vector3(0, 750, 0))) << "still waiting";
    // The wait ends 3 s after the start. This reaches about 3.1 s plus one whole slide, which
    // leaves a margin of some 0.1 s.
    StepSeconds(0.2f + c->time);
    EXPECT_TRUE(Approximately(top->localPosition(), Vector3(0, 500, 0), 0.01f));
    EXPECT_TRUE(Approximately(left->localPosition(), Vector3(-800, 0, 0), 0.01f));
    EXPECT_TRUE(Approximately(right->localPosition(), Vector3(800, 0, 0), 0.01f));

    Post(bingo::PackCommand::CC_UIOut);
    // Sliding out takes half the time of sliding in, here about 1.39 s; the extra 0.05 s covers
    // frame rounding.
    StepSeconds(c->time * 0.5f + 0.05f);
    EXPECT_TRUE(Approximately(top->localPosition(), Vector3(0, 750, 0), 0.01f));
    EXPECT_TRUE(Approximately(left->localPosition(), Vector3(-1050, 0, 0), 0.01f));
    Post(bingo::PackCommand::CC_UIIn);
    // A slide in started by the message has no 3 s wait before it, so one slide time is enough.
    StepSeconds(c->time + 0.05f);
    EXPECT_TRUE(Approximately(right->localPosition(), Vector3(800, 0, 0), 0.01f));

    engine::Destroy(c->gameObject());
    // Destruction takes effect within the frame; after it no handler for either message may be
    // left, or a later post would reach a dead screen.
    Step(1);
    EXPECT_EQ(bingo::NetEventHandler::Count(5000), 0u);
    EXPECT_EQ(bingo::NetEventHandler::Count(5001), 0u);
}

TEST_F(PanelSlidesTest, OnANotchScreenTheLeftPieceRestsRightOfItsMarker) {
    struct Case {
        double aspect;
        float offset;
    };
    // From 2.0 up the offset is 120 scaled by the aspect over 16:9: 120 * 2.0 / 1.7777778 = 135
    // and 120 * 2.1 / 1.7777778 = 141.75, so the left piece rests at -665 and -658.25. At 1.95 it
    // stays on its marker at -800.
    for (const Case c : {Case{2.1, 120.0f * 2.1f / 1.7777778f}, Case{2.0, 135.0f}, Case{1.95, 0.0f}}) {
        SCOPED_TRACE(c.aspect);
        Aspect(c.aspect);
        bingo::GameSceneInOut* screen = RoomScreen();
        Step(1);
        // Called directly to skip the 3 s wait that follows the start.
        screen->InAni();
        StepSeconds(screen->time + 0.05f);
        EXPECT_NEAR(left->localPosition().x, -800 + c.offset, 0.05f);
        engine::Destroy(screen->gameObject());
        Step(1);
    }
}

TEST_F(PanelSlidesTest, InOutControlStartsOutsideItsSideAndSlidesInAtOnceOutsideTheGameScene) {
    struct Case {
        bingo::InOutDirection dir;
        Vector3 out;
    };
    // The panel rests at (10, 10) and moves 300 along one axis: 10 - 300 = -290 for left and
    // bottom, 10 + 300 = 310 for right and top. The other axis keeps its 10.
    const Case cases[] = {
        {bingo::InOutDirection::Left, {-290, 10, 0}}, {bingo::InOutDirection::Right, {310, 10, 0}},
        {bingo::InOutDirection::Top, {10, 310, 0}},   {bingo::InOutDirection::Bottom, {10, -290, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        auto* go = GameObject::Create("panel");
        go->SetActive(false);
        // The rest position has to be set before activation, because outPos is measured from it.
        go->transform()->SetLocalPosition({10, 10, 0});
        auto* panel = go->AddComponent<bingo::InOutControl>();
        panel->_InOutDirection = c.dir;
        panel->moveDistance = 300;
        go->SetActive(true);
        Step(1);
        // The default speed is 45, so 300 takes about 6.67 s.
        EXPECT_FLOAT_EQ(panel->time, 300.0f / 45.0f);
        EXPECT_TRUE(Approximately(panel->outPos, c.out));
        StepSeconds(panel->time);
        EXPECT_TRUE(Approximately(go->transform()->localPosition(), Vector3(10, 10, 0), 0.01f));
        Post(bingo::PackCommand::CC_UIOut);
        StepSeconds(panel->time * 0.5f + 0.05f);
        EXPECT_TRUE(Approximately(go->transform()->localPosition(), c.out, 0.01f));
        engine::Destroy(go);
        Step(1);
    }
}

TEST_F(PanelSlidesTest, InOutControlWaitsThreeSecondsInTheGameSceneAndJumpsWithNoDistance) {
    bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtGameScene;
    auto* go = GameObject::Create("panel");
    go->SetActive(false);
    auto* panel = go->AddComponent<bingo::InOutControl>();
    panel->_InOutDirection = bingo::InOutDirection::Bottom;
    panel->moveDistance = 90;
    go->SetActive(true);
    StepSeconds(2.9f);
    EXPECT_TRUE(Approximately(go->transform()->localPosition(), Vector3(0, -90, 0)));
    // A distance of 90 at speed 45 takes 2 s. With the 3 s wait the slide ends at about 5.0 s, and
    // this runs to 5.1 s.
    StepSeconds(0.2f + 2.0f);
    EXPECT_TRUE(Approximately(go->transform()->localPosition(), Vector3(0, 0, 0), 0.01f));

    // The scene is static and shared, so it has to change before the second panel starts, or that
    // panel would wait as well. Its distance is left at the default of 0, which gives a time of 0
    // and no movement.
    bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;
    auto* still = GameObject::Create("still")->AddComponent<bingo::InOutControl>();
    Step(2);
    EXPECT_FLOAT_EQ(still->time, 0);
    EXPECT_TRUE(Approximately(still->transform()->localPosition(), Vector3(0, 0, 0)));
}

TEST_F(PanelSlidesTest, UIFadeMovesTowardsTheTargetAndSnapsWithinFiveHundredths) {
    auto* go = GameObject::Create("layer");
    auto* group = go->AddComponent<engine::CanvasGroup>();
    auto* fade = go->AddComponent<bingo::UIFade>();
    Step(1);
    fade->UIHide(2);
    EXPECT_FALSE(group->blocksRaycasts) << "pointer hits pass at once";
    float expected = 1;
    // The same step is worked out beside the component: each frame takes off the share 2 * kFrame
    // of what is left. At 30 frames a second that is 1/15, so alpha goes 1, 0.933, 0.871 and drops
    // below 0.05, hence to 0, on the 44th frame. The bound of 200 keeps a fade that never ends
    // from hanging the test.
    for (int i = 0; i < 200 && group->alpha() > 0; ++i) {
        Step(1);
        expected = expected + (0 - expected) * (2 * kFrame);
        if (expected < 0.05f) expected = 0;
        ASSERT_NEAR(group->alpha(), expected, 1e-4f) << "frame " << i;
    }
    EXPECT_EQ(group->alpha(), 0.0f);
    // At 30 frames a second the factor would be 100 / 30, about 3.33; unclamped it would carry
    // alpha far past 1.
    fade->UIShow(100);
    EXPECT_TRUE(group->blocksRaycasts);
    Step(1);
    EXPECT_EQ(group->alpha(), 1.0f) << "a factor above 1 is clamped";
}

TEST_F(PanelSlidesTest, AutoScaleShrinksByTheXScaleAboveOnePointEight) {
    struct Case {
        double aspect;
        Vector3 before, after;
    };
    // At an aspect of 2.0 the factor is 1.7777778 / 2.0 = 0.888889. The second case shows that y
    // takes its value from x: 2 * 0.888889 = 1.777778 goes into both, although y began at 1. The
    // limit of 1.8 itself leaves the scale alone.
    const Case cases[] = {
        {2.0, {1, 1, 1}, {0.888889f, 0.888889f, 1}},
        {2.0, {2, 1, 1}, {1.777778f, 1.777778f, 1}},
        {1.8, {2, 1, 1}, {2, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        Aspect(c.aspect);
        auto* go = GameObject::Create("fit");
        go->SetActive(false);
        go->transform()->SetLocalScale(c.before);
        auto* fit = go->AddComponent<bingo::AutoScale>();
        // No frame is stepped before the checks, so the scaling has to happen during activation.
        // hasChange is set even where the scale stays as it was.
        go->SetActive(true);
        EXPECT_TRUE(fit->hasChange);
        EXPECT_FLOAT_EQ(fit->oldScale, c.before.x);
        EXPECT_TRUE(Approximately(go->transform()->localScale(), c.after)) << go->transform()->localScale();
    }
    Aspect(2.0);
    auto* again = GameObject::Create("again")->AddComponent<bingo::AutoScale>();
    // Activation has already scaled once, and a refresh multiplies the current scale again rather
    // than starting from oldScale, which gives about 0.79.
    again->RefreshAutoScale();
    const float f = 0.888889f * 0.888889f;
    EXPECT_TRUE(Approximately(again->transform()->localScale(), Vector3(f, f, 1)));
}

TEST_F(PanelSlidesTest, CanvasMatchAndNotchMoveFollowTheAspect) {
    struct Case {
        int width, height;
        float match;
        float moved;
    };
    // The two components have different limits: 1.95 already switches the match to 1 but does not
    // move the edge, while 2.0 does both.
    const Case cases[] = {{1920, 1080, 0, 0}, {2000, 1000, 1, 60}, {1950, 1000, 1, 0}, {1200, 1000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        engine::Device::SetScreenSize(c.width, c.height);
        auto* canvas = GameObject::Create("canvas");
        canvas->SetActive(false);
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        // Neither of the expected values, so a match of 0 shows that the component wrote it.
        scaler->matchWidthOrHeight = 0.5f;
        canvas->AddComponent<bingo::CanvasMatchControl>();
        canvas->SetActive(true);
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);

        auto* edge = GameObject::Create("edge");
        edge->transform()->SetLocalPosition({5, 0, 0});
        auto* notch = edge->AddComponent<bingo::LiuHaiAuto>();
        // The notch component is checked after a frame, unlike the canvas match, which is in place
        // on activation.
        Step(1);
        EXPECT_TRUE(notch->hasChange);
        EXPECT_FLOAT_EQ(edge->transform()->localPosition().x, 5 + c.moved);
    }
}

TEST_F(PanelSlidesTest, GlobalHelpPathPointAdapterScaleAndWait) {
    // The middle point lies halfway in x and y and is then raised by 20: x = 50, y = 25 + 20 = 45.
    // Its z is 0 rather than a blend of 7 and 3; the last point is the target unchanged.
    const auto points = bingo::GlobalHelp::GetPathPoint({0, 0, 7}, {100, 50, 3}, 0.5f, 20);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(Approximately(points[0], Vector3(50, 45, 0)));
    EXPECT_TRUE(Approximately(points[1], Vector3(100, 50, 3)));

    Aspect(2.0);
    EXPECT_TRUE(Approximately(bingo::GlobalHelp::GetAdapterScale(), Vector3(0.9f, 0.9f, 0.9f)));
    Aspect(1.78);
    EXPECT_TRUE(Approximately(bingo::GlobalHelp::GetAdapterScale(), Vector3::one()));

    EXPECT_FLOAT_EQ(bingo::GlobalHelp::greyColor.a, 0.75f);
    EXPECT_FLOAT_EQ(bingo::GlobalHelp::whiteA.a, 0);
    // Any component will do here; it only runs the routines.
    auto* host = GameObject::Create("host")->AddComponent<bingo::UIFade>();
    int calls = 0;
    host->StartRoutine(bingo::GlobalHelp::WaitSeconds(0.5f, [&] { ++calls; }));
    // A null callback must be accepted: this wait runs out at 0.1 s, while the other is still
    // pending.
    host->StartRoutine(bingo::GlobalHelp::WaitSeconds(0.1f, nullptr));
    StepSeconds(0.45f);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(calls, 1);
    // The extra second shows that the callback runs once and does not repeat.
    StepSeconds(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(PanelSlidesTest, TheCoverCanvasIsKeptOnceAcrossScenes) {
    auto* first = GameObject::Create("Cover")->AddComponent<bingo::CoverSceneEffectCanvasControl>();
    // Held by Ref because the later canvas destroys itself during the frame, and the check below
    // needs to see that.
    engine::Ref<bingo::CoverSceneEffectCanvasControl> second =
        GameObject::Create("Cover2")->AddComponent<bingo::CoverSceneEffectCanvasControl>();
    Step(1);
    EXPECT_EQ(bingo::CoverSceneEffectCanvasControl::Instance.get(), first);
    EXPECT_FALSE(second);
}

TEST_F(PanelSlidesTest, ViewTemplatesCarryTheSlidingAndFitComponentsWithTheirFields) {
    // The distances and speeds differ from the defaults, so the times at the end, 100 / 50 = 2 and
    // 45 / 90 = 0.5, can only come from the template. Piece and marker fields name objects that
    // appear later, among the children, and the direction is given by its name.
    auto doc = nlohmann::json::parse(R"({"name": "Room",
        "components": [{"type": "GameSceneInOut", "distance": 100, "speed": 50, "top": "Top", "top_PosObj": "TopPos",
                        "left": "Top", "left_PosObj": "TopPos", "right": "Top", "right_PosObj": "TopPos"},
                       {"type": "UIFade", "alpha": 0}, {"type": "AutoScale"}, {"type": "LiuHaiAuto"}],
        "children": [
            {"name": "Top"},
            {"name": "TopPos", "transform": {"type": "Transform", "localPosition": [0, 300, 0]}},
            {"name": "Panel", "components": [{"type": "InOutControl", "_InOutDirection": "Bottom",
                                              "moveDistance": 45, "moveSpeed": 90}]}]})");
    engine::ViewTemplate view(doc, nullptr);
    GameObject* room = view.Instantiate();
    ASSERT_NE(room, nullptr);
    auto* slides = room->GetComponent<bingo::GameSceneInOut>();
    ASSERT_NE(slides, nullptr);
    EXPECT_FLOAT_EQ(slides->distance, 100);
    EXPECT_EQ(slides->top.get(), room->transform()->Find("Top"));
    auto* panel = room->transform()->Find("Panel")->GetComponent<bingo::InOutControl>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->_InOutDirection, bingo::InOutDirection::Bottom);
    EXPECT_FLOAT_EQ(panel->moveSpeed, 90);
    // Read before any frame has run, so this is the value from the template and not a step of the
    // fade.
    EXPECT_FLOAT_EQ(room->GetComponent<bingo::UIFade>()->alpha, 0);
    EXPECT_NE(room->GetComponent<bingo::AutoScale>(), nullptr);
    EXPECT_NE(room->GetComponent<bingo::LiuHaiAuto>(), nullptr);
    Step(1);
    EXPECT_FLOAT_EQ(slides->time, 2);
    EXPECT_FLOAT_EQ(panel->time, 0.5f);
}

}  // namespace

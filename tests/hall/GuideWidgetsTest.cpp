// The tutorial widgets: the three speech bubbles (typing, closing by themselves or on a click, one
// callback, a new show over a running one, no character), the highlights' hand, the roots of each scene
// and the persistent tutorial canvas.
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CircleGuidanceController.h"
#include "hall/GUID.h"
#include "hall/GUID_Rect.h"
#include "hall/GUID_Talk.h"
#include "hall/Guide.h"
#include "hall/GuideCanvasControl.h"
#include "hall/RectGuidanceController.h"
#include "net/LobbyServices.h"
#include "support/LogCapture.h"
#include "support/hall/HallScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::Vector3;

// Hall is a GUID_Talk that closes by itself. Garden and Ready derive from GuideClickBubble and
// wait for a click, which is why the tests below branch on Hall against the other two.
enum class Kind { Hall, Garden, Ready };

// The pointers own nothing and point into one object tree, so they are good only until the test
// destroys go. closeButton stays null for Hall.
struct Bubble {
    GameObject* go = nullptr;
    bingo::GuideTalkBubble* talk = nullptr;
    engine::Text* text = nullptr;
    engine::Transform* root = nullptr;
    GameObject* closeButton = nullptr;
};

class GuideWidgetsTest : public testsupport::HallScreenFixture {
protected:
    Bubble MakeBubble(Kind kind) {
        Bubble b;
        b.go = Ui("Bubble", nullptr, {640, 360}, {1280, 720});
        // The object starts inactive, so the first test can prove that the show call itself turns
        // the bubble on.
        b.go->SetActive(false);
        // ShowPlayBtnText switches raycastTarget on this image, so the Hall variant needs it on
        // the bubble object itself.
        if (kind == Kind::Hall) b.go->AddComponent<engine::Image>();
        GameObject* root = Ui("Root", b.go);
        root->AddComponent<engine::CanvasGroup>();
        b.root = root->transform();
        GameObject* pao = Ui("pao", root, {640, 360}, {420, 270});
        pao->AddComponent<engine::Image>();
        b.text = Ui("Text", pao)->AddComponent<engine::Text>();
        if (kind != Kind::Hall) {
            // The button sits under the bubble object and not under Root, in a corner well away
            // from the 420 by 270 speech box in the middle, so a press on it lands on the button.
            b.closeButton = Ui("Close", b.go, {100, 100}, {80, 80});
            b.closeButton->AddComponent<engine::Image>();
        }
        // Stays null for Hall, and that guards the button wiring after the switch, where
        // closeButton would be null too.
        bingo::GuideClickBubble* click = nullptr;
        switch (kind) {
            case Kind::Hall: b.talk = b.go->AddComponent<bingo::GUID_Talk>(); break;
            case Kind::Garden:
                // The garden character is created under this child; the roots test checks its
                // parent by this name.
                Ui("RenwuLayer", b.go);
                b.talk = click = b.go->AddComponent<bingo::GUID_Garden_Talk>();
                break;
            case Kind::Ready:
                b.talk = click = b.go->AddComponent<bingo::GUID_Ready_Talk>();
                // Only Ready gets its character from the scene. Hall and Garden leave tf_ren unset
                // here and receive one later, provided the actor bundle was packed.
                b.talk->tf_ren = Ui("ren", b.go)->transform();
                break;
        }
        if (click) click->clickButton = b.closeButton->AddComponent<engine::Button>();
        b.talk->tf_pao = static_cast<engine::RectTransform*>(pao->transform());
        b.talk->talkText = b.text;
        return b;
    }
    // The casts are unchecked, so kind must be the one the bubble was made with. Ready takes its
    // places as arguments: {10, 20, 0} is where the character comes to rest and {0, 50, 0} is
    // where Root ends up.
    static void Show(Kind kind, const Bubble& b, const std::string& text, std::function<void()> cb) {
        switch (kind) {
            case Kind::Hall: static_cast<bingo::GUID_Talk*>(b.talk)->ShowText(text, std::move(cb)); break;
            case Kind::Garden: static_cast<bingo::GUID_Garden_Talk*>(b.talk)->ShowGardenText(text, std::move(cb)); break;
            case Kind::Ready:
                static_cast<bingo::GUID_Ready_Talk*>(b.talk)->ShowText(text, std::move(cb), 2.0f, 9, {10, 20, 0}, {0, 50, 0});
                break;
        }
    }
};

// leaveDx is relative to rest: the hall character leaves from x -847 to -847 - 200 = -1047, the
// garden one from 650 to 1650.
struct KindCase {
    Kind kind;
    const char* name;
    Vector3 rest;   // the character's resting place
    float leaveDx;  // where it leaves to
};
const KindCase kKinds[] = {
    {Kind::Hall, "hall", {-847, -472, 0}, -200},
    {Kind::Garden, "garden", {650, -100, 0}, 1000},
    {Kind::Ready, "Ready", {10, 20, 0}, 1000},
};

TEST_F(GuideWidgetsTest, BubblesTypeCloseAndCallBackOnce) {
    PackActors();
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        Bubble b = MakeBubble(k.kind);
        // The bubble keeps a callback that refers to this local, so the object is destroyed at the
        // end of the loop body, before calls goes out of scope.
        int calls = 0;
        Show(k.kind, b, "<b>Hello</b> there", [&calls] { ++calls; });
        ASSERT_TRUE(b.talk->tf_ren);
        EXPECT_TRUE(b.go->activeSelf());
        EXPECT_EQ(b.text->text(), "");
        // Long enough for the character to arrive, yet short of the 2 s of typing, so the first
        // press below still comes too early.
        StepSeconds(1.6f);
        EXPECT_TRUE(Approximately(b.talk->tf_ren->localPosition(), k.rest));
        if (k.kind == Kind::Ready) {
            EXPECT_TRUE(Approximately(b.root->localPosition(), {0, 50, 0}));
        }
        if (k.kind == Kind::Hall) {
            StepSeconds(1.8f);  // 3.4 s: typed, waited 1 s, shrinking
            EXPECT_EQ(b.text->text(), "<b>Hello</b> there");
            EXPECT_EQ(calls, 0);
            EXPECT_TRUE(b.go->activeSelf());
            StepSeconds(0.2f);
        } else {
            auto* click = static_cast<bingo::GuideClickBubble*>(b.talk);
            Press(b.closeButton);  // still typing: ignored
            EXPECT_FALSE(click->canClose);
            // Takes the clock past 2 s, when typing ends and canClose turns true.
            StepSeconds(0.5f);
            EXPECT_TRUE(click->canClose);
            EXPECT_EQ(b.text->text(), "<b>Hello</b> there");
            Press(b.closeButton);
            // A second press that restarted the close would delay the callback, and one that
            // started another close beside it would raise calls to 2.
            Press(b.closeButton);  // during the close: ignored
            StepSeconds(0.6f);     // 0.73 s after the first click
            EXPECT_EQ(calls, 0);
            // Brings the time since the first click to about 0.93 s, so the callback must fall
            // between 0.73 s and that point.
            StepSeconds(0.2f);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(b.go->activeSelf());
        EXPECT_TRUE(Approximately(b.talk->tf_ren->localPosition(), k.rest + Vector3(k.leaveDx, 0, 0)));
        // The callback is kept: closing again calls it again.
        b.go->SetActive(true);
        // Runs the close directly, without a click. The object had to be switched on again first
        // because the previous close left it inactive.
        b.talk->WaitFinish();
        StepSeconds(0.6f);
        EXPECT_EQ(calls, 2);
        // Idle time, to catch a late second call from the same close.
        StepSeconds(3);
        EXPECT_EQ(calls, 2);
        engine::DestroyImmediate(b.go);
    }
}

// The first bubble is interrupted in the middle of its close, the hardest moment: a close left
// running would call the first callback or switch the object off under the new text.
TEST_F(GuideWidgetsTest, ANewShowOverARunningOnePlaysOnlyTheNewTextAndCallback) {
    PackActors();
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        Bubble b = MakeBubble(k.kind);
        int first = 0, second = 0;
        Show(k.kind, b, "first text", [&first] { ++first; });
        if (k.kind == Kind::Hall) {
            // Typing and the wait end at 3 s and the bubble is gone by 3.6 s, so 3.2 s falls
            // inside the shrinking.
            StepSeconds(3.2f);  // closing
        } else {
            StepSeconds(2.1f);
            Press(b.closeButton);
            // Less than the 0.73 s at which the first test still finds a clicked bubble
            // unfinished, so the close is under way.
            StepSeconds(0.5f);  // closing
        }
        Show(k.kind, b, "second", [&second] { ++second; });
        StepSeconds(1.5f);
        EXPECT_NE(b.text->text(), "second") << "typing over 2 s";
        if (k.kind != Kind::Hall) {
            // The first text had already made the bubble closable, so this holds only if a new
            // show takes canClose back.
            EXPECT_FALSE(static_cast<bingo::GuideClickBubble*>(b.talk)->canClose);
            // 1.5 s + 0.6 s = 2.1 s, just past the typing, so this press counts.
            StepSeconds(0.6f);
            Press(b.closeButton);
        }
        // Covers the rest of both paths: Hall is then 4.5 s into a show that needs at most 3.6 s,
        // and the click bubbles are 3 s past their press.
        StepSeconds(3);
        EXPECT_EQ(b.text->text(), "second");
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        EXPECT_FALSE(b.go->activeSelf());
        engine::DestroyImmediate(b.go);
    }
}

// The character and the callback are both optional: without them the bubble must keep its usual
// timing and still close. The second half reuses the same bubble with the bundle in place.
TEST_F(GuideWidgetsTest, HallBubbleWithoutCharacterOrCallbackStillTypesAndCloses) {
    testsupport::LogCapture log;
    Bubble b = MakeBubble(Kind::Hall);  // no actor bundle
    static_cast<bingo::GUID_Talk*>(b.talk)->ShowText("no guide", nullptr);
    EXPECT_FALSE(b.talk->tf_ren);
    StepSeconds(3.6f);
    EXPECT_EQ(b.text->text(), "no guide");
    EXPECT_FALSE(b.go->activeSelf());
    // The missing bundle is reported in the log, with a message saying that the ab bundle does not
    // exist, and the show goes on.
    EXPECT_TRUE(log.Contains("ab包不存在"));

    // The play-button variant: clicks pass, no close, no callback; undone at the next activation.
    PackActors();
    GameObject* renwu = Ui("renwu", b.go);
    renwu->SetActive(false);
    int calls = 0;
    static_cast<bingo::GUID_Talk*>(b.talk)->ShowPlayBtnText("play", nullptr, {0, 0}, [&calls] { ++calls; });
    EXPECT_FALSE(b.go->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_TRUE(renwu->activeSelf());
    EXPECT_TRUE(Approximately(b.root->localPosition(), {0, 200, 0}));
    // Far beyond the 3.6 s in which an ordinary hall text closes, so the bubble staying open is no
    // matter of timing.
    StepSeconds(6);
    EXPECT_EQ(b.text->text(), "play");
    EXPECT_TRUE(b.go->activeSelf());
    EXPECT_EQ(calls, 0);
    b.go->SetActive(false);
    // The reset hangs on activation, so the object has to go off and on again; the raycast flag,
    // renwu and the place of Root all return together.
    b.go->SetActive(true);
    EXPECT_TRUE(b.go->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_FALSE(renwu->activeSelf());
    EXPECT_TRUE(Approximately(b.root->localPosition(), Vector3::zero()));
}

TEST_F(GuideWidgetsTest, HighlightsPlaceTheHandAndShowItLater) {
    GameObject* panel = Ui("Panel", nullptr, {640, 360}, {400, 400});
    GameObject* target = Ui("Target", panel, {670, 400}, {100, 100});  // local (30, 40) in the panel
    auto* img = target->AddComponent<engine::Image>();

    GameObject* circleGo = Ui("CircleGuid", nullptr, {640, 360}, {1280, 720});
    circleGo->AddComponent<engine::Image>();
    auto* circle = circleGo->AddComponent<bingo::GUID_Circle>();
    circle->controller = circleGo->AddComponent<bingo::CircleGuidanceController>();
    GameObject* circleHand = Ui("hand", circleGo);
    circle->hand = circleHand->AddComponent<engine::Image>();
    circleGo->SetActive(false);

    // A radius of 0 makes the circle fit the target: half the diagonal of a 100 by 100 image is
    // sqrt(50² + 50²) = 70.71.
    circle->Show(img, {5, 5, 0}, 0, false);
    EXPECT_TRUE(circleGo->activeSelf());
    EXPECT_FALSE(circleHand->activeSelf());
    EXPECT_NEAR(circle->controller->_radius, 70.71f, 0.01f);
    circle->Show(img, {5, 5, 0}, 10, true);
    // The hand offset is added to the target's place: 30 + 5 = 35 and 40 + 5 = 45.
    EXPECT_TRUE(Approximately(circleHand->transform()->localPosition(), {35, 45, 0}));  // the target in hand space
    StepSeconds(1.1f);
    EXPECT_FALSE(circleHand->activeSelf());
    // The hand must appear between 1.1 s and 1.3 s after the show.
    StepSeconds(0.2f);
    EXPECT_TRUE(circleHand->activeSelf());
    // A hand waiting from an earlier show does not appear over a show without one.
    circle->Show(img, {}, 0, true);
    circle->Show(img, {}, 0, false);
    // Longer than the hand's delay. The hand was visible before these two shows, so the check also
    // proves that it was hidden again.
    StepSeconds(1.5f);
    EXPECT_FALSE(circleHand->activeSelf());

    GameObject* rectGo = Ui("RectGuid", nullptr, {640, 360}, {1280, 720});
    rectGo->AddComponent<engine::Image>();
    auto* rect = rectGo->AddComponent<bingo::GUID_Rect>();
    rect->controller = rectGo->AddComponent<bingo::RectGuidanceController>();
    // This hand is no child of the highlight object, so hiding the highlight cannot hide it as
    // well.
    GameObject* rectHand = Ui("hand", nullptr, {0, 0}, {10, 10});
    rect->hand = rectHand->AddComponent<engine::Image>();
    rectHand->SetActive(false);
    rect->Show(img, {1, 2, 0}, {10, 20}, true);
    EXPECT_TRUE(Approximately(rectHand->transform()->localPosition(), {31, 42, 0}));  // no conversion
    // Half the target's width plus the margin: 50 + 10 = 60.
    EXPECT_NEAR(rect->controller->_targetOffsetX, 60, 0.01f);
    StepSeconds(1.3f);
    EXPECT_TRUE(rectHand->activeSelf());
    rect->Hide();
    EXPECT_FALSE(rectGo->activeSelf());
    EXPECT_TRUE(rectHand->activeSelf()) << "the hand keeps its state";
    rectHand->SetActive(false);
    rect->OnlyShowHand(img, {0, 0, 0});  // the highlight stays hidden
    // Shown alone, the hand has a shorter delay: it comes between 0.3 s and 0.4 s, against more
    // than a second for the circle's hand.
    StepSeconds(0.3f);
    EXPECT_FALSE(rectHand->activeSelf());
    StepSeconds(0.1f);
    EXPECT_TRUE(rectHand->activeSelf());
    EXPECT_FALSE(rectGo->activeSelf());
}

TEST_F(GuideWidgetsTest, RootsRegisterByTheirRules) {
    PackActors();
    auto* g1 = Ui("Hall1")->AddComponent<bingo::GUID>();
    auto* g2 = Ui("Hall2")->AddComponent<bingo::GUID>();
    EXPECT_EQ(bingo::GUID::instans.get(), g2) << "the later one replaces";
    (void)g1;
    GameObject* r1 = Ui("Ready1");
    auto* ready1 = r1->AddComponent<bingo::ReadyGuide>();
    Ui("Ready2")->AddComponent<bingo::ReadyGuide>();
    EXPECT_EQ(bingo::ReadyGuide::instans.get(), ready1) << "two live ones keep the first";
    engine::DestroyImmediate(r1);
    // The second root is still alive but does not step in when the first goes. The slot stays
    // empty until a new root registers, as the third does.
    EXPECT_FALSE(bingo::ReadyGuide::instans);
    auto* ready3 = Ui("Ready3")->AddComponent<bingo::ReadyGuide>();
    EXPECT_EQ(bingo::ReadyGuide::instans.get(), ready3);

    // The garden root creates the garden bubble's character at once.
    Bubble b = MakeBubble(Kind::Garden);
    GameObject* garden = Ui("Garden");
    // Kept inactive while it is wired: the character is created on activation, so talkGardenGuid
    // must be set by then. The bubble itself stays inactive throughout.
    garden->SetActive(false);
    auto* root = garden->AddComponent<bingo::GUID_Garden>();
    root->talkGardenGuid = static_cast<bingo::GUID_Garden_Talk*>(b.talk);
    garden->SetActive(true);
    EXPECT_EQ(bingo::GUID_Garden::instans.get(), root);
    ASSERT_TRUE(b.talk->tf_ren);
    EXPECT_EQ(b.talk->tf_ren->parent()->gameObject()->name(), "RenwuLayer");
    EXPECT_TRUE(Approximately(b.talk->init_ren_pos, {650, -100, 0}));
}

TEST_F(GuideWidgetsTest, TutorialCanvasTargetsAndResets) {
    auto* control = bingo::GuideCanvasControl::Create();
    ASSERT_EQ(bingo::GuideCanvasControl::Instance.get(), control);
    EXPECT_FALSE(control->blackBg->activeSelf());
    EXPECT_TRUE(control->isReadyToClickNext);
    EXPECT_EQ(control->gameObject()->sceneName(), "DontDestroyOnLoad");

    GameObject* target = Ui("PlayButton");
    // The canvas installs this hook when it is created, so other code can set the target without
    // knowing the canvas.
    ASSERT_TRUE(bingo::LobbyServices::SetGuideTarget);
    bingo::LobbyServices::SetGuideTarget(target);
    EXPECT_EQ(control->GetTarget(), target);
    control->SetTarget(nullptr);
    EXPECT_EQ(control->GetTarget(), target) << "a null target is ignored";
    engine::DestroyImmediate(target);
    // The canvas must not hand out a pointer to a destroyed object; the target reads as null from
    // then on.
    EXPECT_EQ(control->GetTarget(), nullptr);

    // Puts the canvas in a used state first, so that each check after the reset sees a real
    // change.
    control->blackBg->SetActive(true);
    control->NPCPos0->transform()->SetPosition({100, 200, 0});
    control->SayText->GetComponent<engine::Text>()->SetText("hello");
    control->HiddenAndResetNpcModelPos();
    EXPECT_FALSE(control->blackBg->activeSelf());
    EXPECT_TRUE(Approximately(control->NPCModel->transform()->position(), {100, 200, 0}));
    EXPECT_FALSE(control->NPCSayKuangImage->activeSelf());
    EXPECT_EQ(control->SayText->GetComponent<engine::Text>()->text(), "");

    auto* second = bingo::GuideCanvasControl::Create();
    // Taken before the step because second dangles once its object is gone, while the Ref then
    // simply reads as null.
    engine::Ref<GameObject> secondObject = second->gameObject();
    Step();
    EXPECT_FALSE(secondObject) << "a second copy destroys its own object";
    EXPECT_EQ(bingo::GuideCanvasControl::Instance.get(), control);
    // The copy's destruction must leave the hook alone; only the registered canvas takes it away,
    // as the last two lines check.
    EXPECT_TRUE(bingo::LobbyServices::SetGuideTarget);
    engine::DestroyImmediate(control->gameObject());
    EXPECT_FALSE(bingo::LobbyServices::SetGuideTarget);
}

}  // namespace

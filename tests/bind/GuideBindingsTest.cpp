// The tutorial driven from a script by name: a hall bubble with a script callback, a circle highlight and
// the persistent tutorial canvas.
#include "engine/core/GameObject.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hall/CircleGuidanceController.h"
#include "hall/GUID.h"
#include "hall/GUID_Rect.h"
#include "hall/GUID_Talk.h"
#include "hall/GuideCanvasControl.h"
#include "support/lua/LuaTestFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::RectTransform;

class GuideBindingsTest : public bingotest::LuaTest {
protected:
    // The screen size is set before the canvas exists, and the canvas is updated once before a
    // test adds children to it.
    GuideBindingsTest() {
        engine::Device::SetScreenSize(1280, 720);
        canvas_ = GameObject::CreateWith<RectTransform>("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        engine::Canvas::ForceUpdateCanvases();
    }
    // The parent must not be null, as its transform is read. CreateWith gives the new object a
    // RectTransform, which is what makes the cast valid.
    GameObject* Ui(const char* name, GameObject* parent, engine::Vector2 size = {100, 100}) {
        auto* go = GameObject::CreateWith<RectTransform>(name, parent->transform());
        static_cast<RectTransform*>(go->transform())->SetSizeDelta(size);
        return go;
    }
    GameObject* canvas_ = nullptr;
};

TEST_F(GuideBindingsTest, ScriptDrivesATalkACircleAndTheTutorialCanvasByName) {
    GameObject* hall = Ui("GuideRoot", canvas_);
    // The root stays inactive while the talk and circle parts are built and assigned, so that
    // talkGuid and circleGuid are in place when it is switched on below.
    hall->SetActive(false);
    auto* guid = hall->AddComponent<bingo::GUID>();
    GameObject* talkGo = Ui("Talk", hall);
    talkGo->SetActive(false);
    GameObject* root = Ui("Root", talkGo);
    root->AddComponent<engine::CanvasGroup>();
    GameObject* pao = Ui("pao", root);
    pao->AddComponent<engine::Image>();
    auto* talk = talkGo->AddComponent<bingo::GUID_Talk>();
    talk->tf_pao = static_cast<RectTransform*>(pao->transform());
    talk->talkText = Ui("Text", pao)->AddComponent<engine::Text>();
    guid->talkGuid = talk;
    GameObject* circleGo = Ui("Circle", hall, {1280, 720});
    circleGo->AddComponent<engine::Image>();
    auto* circle = circleGo->AddComponent<bingo::GUID_Circle>();
    circle->controller = circleGo->AddComponent<bingo::CircleGuidanceController>();
    circle->hand = Ui("hand", circleGo)->AddComponent<engine::Image>();
    circleGo->SetActive(false);
    guid->circleGuid = circle;
    // Placed directly under the canvas and not under GuideRoot, because the script looks it up as
    // "Canvas/PlayBtn". It keeps the default size of 100 by 100, on which the expected radius
    // depends.
    Ui("PlayBtn", canvas_)->AddComponent<engine::Image>();
    hall->SetActive(true);
    bingo::GuideCanvasControl::Create();

    // The callback counts in the global "done", so the test can tell one call from several. The
    // locals end with this chunk; only the globals can be read by the checks that follow.
    Run(R"(
        done = 0
        local g = GUID.instans
        g.talkGuid:ShowText("welcome", function() done = done + 1 end)
        local btn = GameObject.Find("Canvas/PlayBtn"):GetComponent("Image")
        g.circleGuid:Show(btn, Vector3(0, 0, 0), 5, true)
        local canvas = GuideCanvasControl.Instance
        canvas:SetTarget(btn.gameObject)
        target = canvas:GetTarget().name
        bgActive = canvas:GetBlackBg().activeSelf
        radius = g.circleGuid.controller._radius
    )");
    EXPECT_EQ(Eval<std::string>("target"), "PlayBtn");
    EXPECT_FALSE(Eval<bool>("bgActive"));
    // Half the diagonal of the 100 by 100 button is sqrt(50 * 50 + 50 * 50) = 70.71, and the 5
    // passed to Show brings it to 75.71.
    EXPECT_NEAR(Eval<float>("radius"), 75.71f, 0.01f);
    // The talk's callback and the circle are checked only after 3.7 seconds of frames. By then the
    // callback has run exactly once, the hand is visible and the material's "_Slider" has reached
    // the controller's radius.
    StepSeconds(3.7f);
    EXPECT_EQ(Eval<int>("done"), 1);
    EXPECT_EQ(talk->talkText->text(), "welcome");
    EXPECT_TRUE(circle->hand->gameObject()->activeSelf());
    EXPECT_NEAR(circleGo->GetComponent<engine::Image>()->material()->GetFloat("_Slider"), 75.71f, 0.01f);
    Run("GuideCanvasControl.Instance:HiddenAndResetNpcModelPos() GUID.instans.circleGuid:Hide()");
    EXPECT_FALSE(circleGo->activeSelf());
}

TEST_F(GuideBindingsTest, ScriptRecordsTutorialStepsOnceEach) {
    // "101" is added twice to show that a repeated step is not stored again.
    Run(R"(
        Player.AddGuideForLua("101")
        Player.AddGuideForLua("102")
        Player.AddGuideForLua("101")
        has102 = Player.IsGuideForContain("102")
        has2 = Player.IsGuideForContain("2")
    )");
    EXPECT_TRUE(Eval<bool>("has102"));
    // The stored text "101,102" does contain the character 2, yet "2" is not found: steps are
    // matched as whole entries, not as parts of the text.
    EXPECT_FALSE(Eval<bool>("has2"));
    // The steps are stored comma-separated in the order in which they were first added.
    EXPECT_EQ(engine::Prefs::GetString("guideProgress"), "101,102");
}

}  // namespace

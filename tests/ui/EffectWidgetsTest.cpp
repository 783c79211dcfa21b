// The effect widgets: the clipping rectangle written into the materials of a list's effects (skipped
// materials and inactive children, the second pass at 1.5 s), the endless light turn in real time and by
// frame, and the animator stop.
#include "ui/EffectStop.h"
#include "ui/LightRotation.h"
#include "ui/MaskEffect.h"
#include "ui/MaskParticleSystem2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Device.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Material.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Renderer.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Material;

// Each call makes a material of its own, so a property written on one cannot show up on another
// and every expectation below stands for one renderer's material.
std::shared_ptr<Material> Named(const std::string& name) {
    auto m = std::make_shared<Material>("Effects/Clipped");
    m->SetName(name);
    return m;
}

struct Area {
    float minX, maxX, minY, maxY;
};

// HasProperty is asked first, so a material the mask never wrote gives false before any float is
// read. The floats are compared exactly, which suits only areas whose edges come out as whole
// numbers, as they do here.
bool Clipped(const Material& m, Area a) {
    return m.HasProperty("_MinX") && m.GetFloat("_MinX") == a.minX && m.GetFloat("_MaxX") == a.maxX &&
           m.GetFloat("_MinY") == a.minY && m.GetFloat("_MaxY") == a.maxY;
}

class EffectWidgetsTest : public testsupport::EngineFixture {};

TEST_F(EffectWidgetsTest, AListsEffectsAreClippedToItsRectangleNowAndAgainAfterOneAndAHalfSeconds) {
    GameObject* canvas = GameObject::Create("Canvas");
    // The two scales differ so that a half height taken from the y scale would show: 600 / 2 x
    // 0.02 is 6, while the test expects 3.
    canvas->transform()->SetLocalScale({0.01f, 0.02f, 1});
    GameObject* list = GameObject::CreateWith<engine::RectTransform>("List");
    auto* listRect = static_cast<engine::RectTransform*>(list->transform());
    listRect->SetSizeDelta({400, 600});
    listRect->SetPosition({1, 2, 0});

    GameObject* container = GameObject::Create("Effects");
    // The container stays inactive until the children exist and the mask has its list, because the
    // first pass runs during activation: the expectations after SetActive(true) come before any
    // step.
    container->SetActive(false);
    const auto glow = Named("glow"), skipped = Named("Default-Material (Instance)"), imageMat = Named("image"),
               meshMat = Named("mesh"), spriteMat = Named("sprite"), hiddenMat = Named("hidden");
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->transform()->SetParent(container->transform());
    sparks->AddComponent<engine::ParticleSystem>();
    // The skipped material shares a renderer with one that must be clipped, so leaving out the
    // whole renderer would fail the glow check.
    sparks->AddComponent<engine::ParticleSystemRenderer>()->materials = {skipped, glow};
    // Deep sits two levels below the container and carries both an image and a mesh renderer, so
    // the search has to reach grandchildren and take more than one component from an object.
    GameObject* deep = GameObject::CreateWith<engine::RectTransform>("Deep");
    deep->transform()->SetParent(sparks->transform());
    deep->AddComponent<engine::Image>()->SetMaterial(imageMat);
    deep->AddComponent<engine::MeshRenderer>()->SetMaterial(meshMat);
    GameObject* plain = GameObject::CreateWith<engine::RectTransform>("Plain");
    plain->transform()->SetParent(container->transform());
    plain->AddComponent<engine::Image>();  // the shared default material: left alone
    container->AddComponent<engine::SpriteRenderer>()->SetMaterial(spriteMat);
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(container->transform());
    hidden->AddComponent<engine::MeshRenderer>()->SetMaterial(hiddenMat);
    hidden->SetActive(false);

    auto* mask = container->AddComponent<bingo::MaskParticleSystem2>();
    mask->scrollView_rectTrans = listRect;
    container->SetActive(true);

    // 400 x 600 on a canvas of x scale 0.01 (both halves use it), centred at (1, 2).
    const Area first{-1, 3, -1, 5};
    for (const auto& m : {glow, imageMat, meshMat, spriteMat}) EXPECT_TRUE(Clipped(*m, first)) << m->name();
    EXPECT_FALSE(skipped->HasProperty("_MinX"));
    EXPECT_FALSE(hiddenMat->HasProperty("_MinX"));
    EXPECT_FALSE(plain->GetComponent<engine::Image>()->material()->HasProperty("_MinX"));
    EXPECT_EQ(mask->particleSystems.size(), 1u);
    EXPECT_EQ(mask->images.size(), 2u);
    EXPECT_EQ(mask->renders.size(), 1u);
    EXPECT_EQ(mask->m_materialList.size(), 4u);
    // The half sizes are in world units: 400 / 2 x 0.01 = 2 and 600 / 2 x 0.01 = 3. Around (1, 2)
    // that gives x from -1 to 3 and y from -1 to 5.
    EXPECT_FLOAT_EQ(mask->m_halfWidth, 2);
    EXPECT_FLOAT_EQ(mask->m_halfHeight, 3);
    // The vector's order is minimum x, maximum y, maximum x, minimum y, which differs from the
    // field order of Area above.
    const engine::Vector4 area = mask->CalculateArea({1, 2, 0});
    EXPECT_EQ(area.x, -1);
    EXPECT_EQ(area.y, 5);
    EXPECT_EQ(area.z, 3);
    EXPECT_EQ(area.w, -1);

    // The list moves; the second pass, 1.5 s after creation, follows it, and no third one comes.
    listRect->SetPosition({0, 0, 0});
    StepSeconds(1.4f);
    EXPECT_TRUE(Clipped(*glow, first));
    // The clock now stands at 1.6 s, just past the second pass. The half sizes are unchanged, so a
    // list at the origin gives -2 to 2 and -3 to 3.
    StepSeconds(0.2f);
    const Area second{-2, 2, -3, 3};
    for (const auto& m : {glow, imageMat, meshMat, spriteMat}) EXPECT_TRUE(Clipped(*m, second)) << m->name();
    listRect->SetPosition({5, 5, 0});
    StepSeconds(3);
    EXPECT_TRUE(Clipped(*glow, second));
}

TEST_F(EffectWidgetsTest, WithoutItsListTheMaskDoesNothing) {
    GameObject* container = GameObject::Create("Effects");
    const auto mat = Named("glow");
    container->AddComponent<engine::MeshRenderer>()->SetMaterial(mat);
    container->AddComponent<bingo::MaskParticleSystem2>();
    // Two seconds cover the moment of the second pass as well, so neither pass may write without a
    // list.
    StepSeconds(2);
    EXPECT_FALSE(mat->HasProperty("_MinX"));
}

// Brings an angle into 0 to 360, so a clockwise turn of -90 reads 270. The 360 is added first
// because fmod keeps the sign of its first operand; that covers angles down to -360.
float TurnZ(const GameObject* go) {
    float z = go->transform()->localEulerAngles().z;
    return std::fmod(z + 360.0f, 360.0f);
}

TEST_F(EffectWidgetsTest, TheLightTurnsInRealTimeEvenWhenTheGameIsPaused) {
    // The time scale is shared by the whole engine, so the test puts it back at its end. With
    // expectations only and no assertion, a failed check still reaches that line.
    engine::Time::SetTimeScale(0);
    GameObject* ray = GameObject::Create("Ray");
    ray->SetActive(false);
    auto* light = ray->AddComponent<bingo::LightRotation>();
    light->time = 4;  // a turn in 4 s: 90 degrees a second, clockwise
    ray->SetActive(true);
    StepSeconds(1);
    // The tolerance of 3 degrees is one frame's turn at 30 frames a second.
    EXPECT_NEAR(TurnZ(ray), 270, 3);
    StepSeconds(5);  // turns add up from loop to loop
    // Six seconds make 540 degrees, one and a half turns, which leaves 180.
    EXPECT_NEAR(TurnZ(ray), 180, 3);
    ray->SetActive(false);  // disabling kills the turn
    const float stopped = TurnZ(ray);
    // Switching on and off within one frame starts a turn that must be ended too, or the angle
    // would drift in the next second.
    ray->SetActive(true);
    ray->SetActive(false);
    StepSeconds(1);
    EXPECT_NEAR(TurnZ(ray), stopped, 0.01);
    engine::Time::SetTimeScale(1);
}

TEST_F(EffectWidgetsTest, ByFrameTheLightTurnsThreeDegreesAFrameWhateverItsDirection) {
    GameObject* ray = GameObject::Create("Ray");
    ray->SetActive(false);
    auto* light = ray->AddComponent<bingo::LightRotation>();
    light->IsUpdate = true;
    light->IsClockwise = true;
    ray->SetActive(true);
    Step(10);
    // Ten frames of 3 degrees give plus 30 although IsClockwise is set; a clockwise turn would
    // read 330.
    EXPECT_NEAR(TurnZ(ray), 30, 0.01);
    Step(20);
    EXPECT_NEAR(TurnZ(ray), 90, 0.01);  // 90 degrees a second at 30 frames a second
}

TEST_F(EffectWidgetsTest, TheStripTakesTheScreenWidthAndTheStopSwitchesTheAnimatorOff) {
    engine::Device::SetScreenSize(1280, 720);
    GameObject* strip = GameObject::CreateWith<engine::RectTransform>("Strip");
    strip->SetActive(false);
    static_cast<engine::RectTransform*>(strip->transform())->SetSizeDelta({100, 40});
    strip->AddComponent<bingo::MaskEffect>();
    strip->SetActive(true);
    // Only the width comes from the screen; the height of 40 is kept. No step is run, so
    // activation alone has to do the sizing.
    EXPECT_EQ(static_cast<engine::RectTransform*>(strip->transform())->rect().size(), (engine::Vector2{1280, 40}));

    GameObject* effect = GameObject::Create("Effect");
    auto* animator = effect->AddComponent<engine::Animator>();
    auto* stop = effect->AddComponent<bingo::EffectStop>();
    // Nothing here assigns the animator: the stop must already hold the one on its own object once
    // it has been added.
    ASSERT_EQ(stop->animator.get(), animator);
    EXPECT_TRUE(effect->GetComponent<bingo::EffectStop>()->HasOperation("effectStop"));
    stop->effectStop();
    EXPECT_FALSE(animator->enabled());
}

}  // namespace

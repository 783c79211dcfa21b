// The application object's popup operations on the mid canvas's dim layer.
#include "support/startup/AppFixture.h"

#include "content/ABManager.h"
#include "engine/core/GameObject.h"
#include "hall/MidCanvasControl.h"
#include "startup/GameManager.h"

#include <gtest/gtest.h>

namespace {

using apptest::AppFixture;
using bingo::GameManager;

// Checks that a popup's first request loads its bundle and shows it on the dim layer some frames
// later, while a second request shows another copy within the same call.
class GameManagerTest : public AppFixture {};

TEST_F(GameManagerTest, ShowPrefabClickLoadsTheBundleOnceThenFindsItRegistered) {
    auto* canvas = engine::GameObject::Create("MidCanvas");
    auto* mid = canvas->AddComponent<bingo::MidCanvasControl>();
    auto* bg = engine::GameObject::Create("blackBg", canvas->transform());
    // Starts switched off, so finding it active later proves that showing a popup turns the layer
    // on.
    bg->SetActive(false);
    mid->blackBg = bg;
    GameManager* gm = MakeGameManager();
    Step(1);
    // The bundle must be on disk before ShowPet asks for it.
    PackBundle("UI/UIPet/uipet.abpack", {{"Pet.view.json", R"({"name":"Pet"})"}});
    gm->ShowPet();
    // The first load takes frames, hence the wait; the second call below is checked without any
    // step.
    EXPECT_TRUE(StepUntil([bg] { return bg->childCount() > 0; }));
    ASSERT_EQ(bg->childCount(), 1);
    EXPECT_TRUE(bg->activeSelf());
    EXPECT_EQ(bg->GetChild(0)->name(), "Pet(Clone)");
    EXPECT_TRUE(bingo::ABManager::GetABWithPath("UI/UIPet/uipet.abpack"));
    gm->ShowPet();
    EXPECT_EQ(bg->childCount(), 2) << "the second call finds the bundle in the registry and shows at once";
}

}  // namespace

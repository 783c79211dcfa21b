// The scripts' entry points of the UI toolkit, the extra audio operations and the popup queue, called
// from Lua on real objects.
#include "engine/core/GameObject.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/platform/Device.h"
#include "hall/MidCanvasControl.h"
#include "support/lua/LuaTestFixture.h"
#include "startup/GameManager.h"
#include "ui/GlobalHelp.h"
#include "ui/utilAni.h"

#include <gtest/gtest.h>

namespace {

// Builds small scenes in C++, drives them from one Lua chunk and then checks the C++ objects and
// the Lua globals. Effects and popups need frames to finish, so the tests step the engine between
// the script and the later checks. Results that must be there at once are checked before the step.
class UiBindingsTest : public bingotest::LuaTest {
protected:
    UiBindingsTest() {
    }
    ~UiBindingsTest() override {
    }
    // The four sources are added before the manager and one frame is stepped, so that its audio
    // channels can be used on return. With playOnAwake off, a channel is silent until a test plays
    // it.
    bingo::GameManager* MakeGameManager() {
        auto* go = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* gm = go->AddComponent<bingo::GameManager>();
        Step(1);
        return gm;
    }
};

TEST_F(UiBindingsTest, EffectsRunFromScriptsOnSequencesAndRoutines) {
    MakeGameManager();
    auto* piece = engine::GameObject::Create("piece");
    piece->AddComponent<engine::Image>();
    auto* text = engine::GameObject::Create("money")->AddComponent<engine::Text>();
    (void)text;
    Run(R"(
        local t = GameObject.Find("piece").transform
        utilAni.ButtonClickEffect(t, Vector3(1, 1, 1))
        utilAni.ImageInEffect1(t, 0, Vector3(1, 1, 1), 1, 1)
        seq = utilAni.num_roll(100, 50, GameObject.Find("money"):GetComponent("Text"), "", "")
        dir = utilAni.GetVerticalDir(Vector3(3, 0, 0))
        scale = GlobalHelp.GetAdapterScale()
        GlobalHelp.ItemNum = GlobalHelp.ItemNum + 100
    )");
    // 100 and the change of 50 give 150, which the label shows before any frame has passed, though
    // the sequence is still active.
    EXPECT_EQ(text->text(), "150");
    EXPECT_TRUE(Eval<bool>("seq:IsActive()"));
    EXPECT_FLOAT_EQ(Eval<float>("dir.y"), -1);
    EXPECT_FLOAT_EQ(Eval<float>("scale.x"), 1);
    // The script reads the counter and writes it back, 0 + 100, so this also needs the counter to
    // start at 0.
    EXPECT_EQ(bingo::GlobalHelp::ItemNum, 100);
    EXPECT_GT(bingo::utilAni::btnClickTime, -1);
    // Long enough for both effects on the piece to end, after which its scale must be back at one.
    StepSeconds(1.2f);
    EXPECT_TRUE(Approximately(piece->transform()->localScale(), engine::Vector3::one()));
}

TEST_F(UiBindingsTest, ScriptsStopMusicByChannelOrByNameAndQueuePopups) {
    bingo::GameManager* gm = MakeGameManager();
    for (int ch : {0, 1}) {
        // 80000 samples at 8000 a second last ten seconds, so a channel found silent below was
        // stopped and did not run out.
        gm->audio[ch]->clip = engine::AudioClip::Create(ch == 0 ? "music_main" : "Bingo3_effect", 80000, 1, 8000);
        gm->audio[ch]->Play();
    }
    // A text is matched against part of the clip's name: "Bingo" stops "Bingo3_effect" on channel
    // 1 and leaves "music_main" playing. A number picks the channel itself, and nil fits neither
    // form, so that call fails.
    Run(R"(GameManager.Instance:StopMusic("Bingo"))");
    EXPECT_FALSE(gm->audio[1]->isPlaying());
    EXPECT_TRUE(gm->audio[0]->isPlaying());
    Run(R"(GameManager.Instance:StopMusic(0))");
    EXPECT_FALSE(gm->audio[0]->isPlaying());
    EXPECT_FALSE(env().DoString("GameManager.Instance:StopMusic(nil)", "test").ok);

    auto* canvas = engine::GameObject::Create("MidCanvas");
    auto* mid = canvas->AddComponent<bingo::MidCanvasControl>();
    auto* bg = engine::GameObject::Create("blackBg", canvas->transform());
    bg->AddComponent<engine::Image>();
    mid->blackBg = bg;
    // The second entry has no prefab, only a callback. The count is taken before ShowPush because
    // the queue is empty by the end; the callback must have run exactly once although Stop follows
    // in the same chunk.
    Run(R"(
        local m = MidCanvasControl.Instance
        ran = 0
        local e = m:AddPush(0, "UI/A/a.abpack", "A", -1, nil, nil, false, true, 3, true)
        e.IsShowClickAudio = false
        m:AddPush(0, "", "", 0, nil, function() ran = ran + 1 end, false, false, 1, true)
        count = m.PushCount
        m:ShowPush()
        m:Stop()
        layer = m:GetBlackBg()
        m:HiddenBlackBg()
    )");
    EXPECT_EQ(Eval<int>("count"), 2);
    Step(1);
    EXPECT_EQ(Eval<int>("ran"), 1);
    EXPECT_TRUE(mid->pushPrefabArr.empty());
    EXPECT_FALSE(bg->activeSelf());
    // The getter must hand back the very object that was assigned to blackBg in C++, even after it
    // has been hidden.
    EXPECT_TRUE(Eval<bool>("layer == MidCanvasControl.Instance.blackBg"));
}

}  // namespace

// Audio channels: the stored switches per channel, and the application object's choice of source.
#include "ui/AudioChannels.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "startup/GameManager.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using bingo::AudioChannels;
using bingo::GameManager;

// Checks which audio source a sound request ends up on and whether it is muted. Requests name a
// channel: some operations use the source with that index, while effects search for an idle one,
// and the requested channel's stored switch decides the mute state. Most tests put clips straight
// into the manager's clipDict, so playing needs no file. The manager has static state, which the
// fixture resets around each test.
class AudioChannelsTest : public testsupport::EngineFixture {
protected:
    AudioChannelsTest() { GameManager::ResetStatics(); }
    ~AudioChannelsTest() override { GameManager::ResetStatics(); }

    // The four sources are added before the manager and become audio[0] to audio[3] once a step
    // has run. Play-on-awake is off so that they all start idle.
    GameManager* MakeGameManager() {
        auto* go = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* gm = go->AddComponent<GameManager>();
        Step(1);
        return gm;
    }
    static std::shared_ptr<engine::AudioClip> Clip(const std::string& name, int seconds = 10) {
        // 44100 samples per second of length, so the default clip lasts ten seconds and is still
        // playing when a test looks at it.
        auto c = engine::AudioClip::Create(name, 44100 * seconds, 1, 44100);
        c->SetName(name);
        return c;
    }
};

TEST_F(AudioChannelsTest, SwitchesApplyPerChannel) {
    struct Case {
        int channel;
        const char* stored;  // nullptr: never stored
        bool mutedBefore;
        bool mutedAfter;
    };
    // "2" mutes, while "1", nothing stored and empty text unmute. Other text such as "7" leaves
    // the source as it was, and so do channels without a switch, here 4 and -1.
    const Case cases[] = {
        {0, "1", true, false},    {0, "2", false, true},    {0, nullptr, true, false}, {0, "7", true, true},
        {1, "2", false, true},    {3, "2", false, true},    {2, "2", false, true},     {2, "", true, false},
        {4, "2", false, false},   {-1, "2", false, false},
    };
    auto* source = engine::GameObject::Create("s")->AddComponent<engine::AudioSource>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + " " + (c.stored ? c.stored : "<none>"));
        // Rows share stored keys, so a value left by an earlier row would hide the never-stored
        // case.
        engine::Prefs::DeleteAll();
        const std::string key = AudioChannels::SwitchKey(c.channel);
        if (c.stored && !key.empty()) engine::Prefs::SetString(key, c.stored);
        source->mute = c.mutedBefore;
        AudioChannels::ApplySwitch(source, c.channel);
        EXPECT_EQ(source->mute, c.mutedAfter);
    }
    EXPECT_EQ(AudioChannels::SwitchKey(0), "Music_Off_ON");
    // Channels 1 and 3 share one switch, so turning sound effects off affects both.
    EXPECT_EQ(AudioChannels::SwitchKey(1), "MSound_Off_ON");
    EXPECT_EQ(AudioChannels::SwitchKey(2), "Voice_Off_ON");
    EXPECT_EQ(AudioChannels::SwitchKey(3), "MSound_Off_ON");
}

TEST_F(AudioChannelsTest, OpenCloseAndStopWorkOnTheChannelsOwnSource) {
    GameManager* gm = MakeGameManager();
    gm->CloseMusic(2);
    EXPECT_TRUE(gm->audio[2]->mute);
    gm->OpenMusic(2);
    EXPECT_FALSE(gm->audio[2]->mute);
    gm->clipDict["loop"] = Clip("loop");
    gm->PlayAudio(0, "loop", true);
    EXPECT_TRUE(gm->audio[0]->isPlaying());
    // Stopping ends playback, whereas CloseMusic above only mutes the source.
    gm->StopMusic(0);
    EXPECT_FALSE(gm->audio[0]->isPlaying());
    gm->CloseMusic(9);  // outside the pool: logged, nothing happens
}

TEST_F(AudioChannelsTest, SoundEffectsTakeTheLastIdleSourceAndTheChannelsSwitch) {
    GameManager* gm = MakeGameManager();
    gm->clipDict["fx"] = Clip("fx");
    engine::Prefs::SetString("MSound_Off_ON", "2");
    gm->PlayAudio(1, "fx", false);
    EXPECT_TRUE(gm->audio[3]->isPlaying()) << "source 3 is the last idle one";
    EXPECT_TRUE(gm->audio[3]->mute) << "the sound switch of the requested channel";
    EXPECT_FALSE(gm->audio[1]->isPlaying());
}

TEST_F(AudioChannelsTest, ChannelThreePlaysNothingWhileBusy) {
    GameManager* gm = MakeGameManager();
    gm->clipDict["fx"] = Clip("fx");
    gm->clipDict["other"] = Clip("other");
    gm->PlayAudio(1, "fx", false);  // lands on source 3
    ASSERT_TRUE(gm->audio[3]->isPlaying());
    gm->PlayAudio(3, "other", false);
    // The request is dropped rather than moved to another source: source 2 is idle and still stays
    // silent.
    EXPECT_EQ(gm->audio[3]->clip->name(), "fx");
    EXPECT_FALSE(gm->audio[2]->isPlaying());
}

TEST_F(AudioChannelsTest, ThePoolGrowsOnlyWhenEverySourceIsBusy) {
    GameManager* gm = MakeGameManager();
    gm->clipDict["long"] = Clip("long", 100);
    gm->clipDict["short"] = Clip("short", 1);
    // Ten-second clips occupy all four sources for longer than the one-second effect lasts.
    for (int ch = 0; ch < 4; ++ch) gm->audio[ch]->clip = Clip("busy"), gm->audio[ch]->Play();
    gm->PlayAudio(1, "short", false);
    ASSERT_EQ(gm->audio.size(), 5u);
    EXPECT_TRUE(gm->audio[4]->isPlaying());
    // Longer than the one-second clip but shorter than the busy ones, so the added source is the
    // only idle one when the next request comes.
    StepSeconds(1.5f);
    EXPECT_FALSE(gm->audio[4]->isPlaying());
    gm->PlayAudio(1, "short", false);
    EXPECT_EQ(gm->audio.size(), 5u) << "the grown source is reused";
}

TEST_F(AudioChannelsTest, HallAudioSetsTheVolumeAndPlayAudioKeepsIt) {
    GameManager* gm = MakeGameManager();
    gm->clipDict["xingxingBoom"] = Clip("xingxingBoom");
    // Hall audio plays on the requested channel's own source; the idle search would have chosen
    // source 3.
    gm->PlayHallAudio(1, "xingxingBoom", false, 0.6f);
    EXPECT_FLOAT_EQ(gm->audio[1]->volume(), 0.6f);
    gm->PlayHallAudio(1, "xingxingBoom", true, 100.0f);
    EXPECT_FLOAT_EQ(gm->audio[1]->volume(), 1.0f) << "above 1 plays at full volume";
    EXPECT_TRUE(gm->audio[1]->loop);
}

TEST_F(AudioChannelsTest, AMissingClipPlaysNothingAndCachesNothing) {
    GameManager* gm = MakeGameManager();
    gm->PlayHallAudio(1, "nothing", false, 1.0f);
    EXPECT_FALSE(gm->audio[1]->isPlaying());
    // A failed load must not leave an empty entry behind under that name.
    EXPECT_EQ(gm->clipDict.count("nothing"), 0u);
}

}  // namespace

// The application object's play operations on real clips from the built-in resources and from bundles:
// the clip cache keys, the sources chosen, volumes, stopping by name, and the game-scene music.
#include "content/ABManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "content/BundleAssets.h"
#include "startup/GameManager.h"
#include "support/Wav.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "ui/GameBGMusic.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using bingo::GameManager;

// Runs the manager's play operations on silent WAV files that the tests write into the resource
// folder or pack into bundles. A play call looks for its clip in clipDict, loads it if absent,
// then picks a source and sets it up, and the tests read the outcome from gm->audio. Clips and
// stored switches must therefore be in place before the call. The last tests follow GameBGMusic,
// which stops the hall music and plays on a source of its own.
std::string Wav(int seconds) { return testsupport::SilentWav(seconds); }

class AudioOperationsTest : public testsupport::EngineFixture {
protected:
    AudioOperationsTest() {
    }
    ~AudioOperationsTest() override {
    }

    // The sources must exist before the manager is added, and the step lets it start; after that
    // audio[0] to audio[3] are ready and idle.
    GameManager* MakeGameManager() {
        auto* go = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        auto* gm = go->AddComponent<GameManager>();
        Step(1);
        return gm;
    }
    // Takes the name as the play operations resolve it, relative to Resources and without an
    // extension. The path is rewritten relative to the temporary folder, which is what its Write
    // expects.
    void Resource(const std::string& path, int seconds = 10) {
        temp_.Write(std::filesystem::relative(shippedDir() + "/Resources/" + path + ".wav", temp_.path()).string(),
                    Wav(seconds));
    }
    // A bundle under the persistent data folder holding the named clips.
    void Bundle(const std::string& relative, const std::vector<std::string>& clips) {
        // A numbered folder per bundle, so clips written for an earlier bundle are not packed into
        // the next.
        const auto folder = temp_.path() / ("src_" + std::to_string(bundles_++));
        for (const auto& c : clips) temp_.Write(std::filesystem::relative(folder, temp_.path()).string() + "/" + c + ".wav", Wav(5));
        const std::string out = persistentDir() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        // A failed assertion here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(engine::PackBundleFolder(folder.string(), out, {relative, {}, 6}));
    }
    // Occupies the given sources with a clip of 8000 * 100 samples at 8000 per second, 100
    // seconds, so that they stay busy for the whole test.
    static void Busy(GameManager* gm, std::initializer_list<int> channels) {
        for (int ch : channels) {
            gm->audio[ch]->clip = engine::AudioClip::Create("busy", 8000 * 100, 1, 8000);
            gm->audio[ch]->Play();
        }
    }

    int bundles_ = 0;
};

TEST_F(AudioOperationsTest, NewAudioPlaysMusicAndVoiceOnTheirOwnSourcesAndEffectsOnAnIdleOne) {
    Resource("Audio/New/music_main");
    Resource("Audio/New/welcome");
    Resource("Audio/New/block_in");
    GameManager* gm = MakeGameManager();
    gm->PlayNewAudio(0, "music_main", true, 0.75f);
    EXPECT_TRUE(gm->audio[0]->isPlaying());
    EXPECT_TRUE(gm->audio[0]->loop);
    EXPECT_FLOAT_EQ(gm->audio[0]->volume(), 0.75f);
    EXPECT_EQ(gm->audio[0]->clip->name(), "music_main");
    gm->PlayNewAudio(2, "welcome", false, 1);
    EXPECT_EQ(gm->audio[2]->clip->name(), "welcome");
    // Channel 3 is busy: unlike PlayAudio, PlayNewAudio still plays, on the highest idle source (1).
    Busy(gm, {3});
    // Source 3 is made busy, source 2 still plays the voice clip and source 0 the music, which
    // leaves source 1.
    gm->PlayNewAudio(3, "block_in", false, 1);
    EXPECT_EQ(gm->audio[1]->clip->name(), "block_in");
    // The cache key is the bare clip name, without its folder.
    EXPECT_EQ(gm->clipDict.count("music_main"), 1u);
}

TEST_F(AudioOperationsTest, PlayAudioOnABusyChannelThreeLoadsTheClipButPlaysNothing) {
    Resource("Audio/Game/arrive_pet");
    GameManager* gm = MakeGameManager();
    Busy(gm, {3});
    gm->PlayAudio(3, "arrive_pet", false);
    // The clip is loaded and cached before the busy check, so a refused request still fills the
    // cache.
    EXPECT_EQ(gm->clipDict.count("arrive_pet"), 1u);
    for (int ch = 0; ch < 3; ++ch) EXPECT_FALSE(gm->audio[ch]->isPlaying()) << ch;
    EXPECT_EQ(gm->audio[3]->clip->name(), "busy");
}

TEST_F(AudioOperationsTest, TheFirstFolderToLoadANameFixesItsClipForBoth) {
    // The same name with two lengths, 1 and 7 seconds, so that the length tells which folder a
    // clip came from.
    Resource("Audio/Hall/Click_effect", 1);
    Resource("Audio/New/Click_effect", 7);
    GameManager* gm = MakeGameManager();
    gm->PlayNewAudio(1, "Click_effect", false, 1);
    auto first = gm->clipDict.at("Click_effect");
    EXPECT_FLOAT_EQ(first->length(), 7.0f);
    gm->PlayHallAudio(1, "Click_effect", false, 1);
    // The hall request finds the cached name and never reaches its own folder: it plays the very
    // same clip object, seven seconds long.
    EXPECT_EQ(gm->audio[1]->clip, first);
}

TEST_F(AudioOperationsTest, AnEffectOnAnIdleMusicSourceTakesTheSoundSwitchAndMusicReappliesItsOwn) {
    Resource("Audio/New/button_click");
    Resource("Audio/New/music_main");
    engine::Prefs::SetString("MSound_Off_ON", "2");
    engine::Prefs::SetString("Music_Off_ON", "1");
    GameManager* gm = MakeGameManager();
    // Leaves source 0, normally the music source, as the only idle one.
    Busy(gm, {1, 2, 3});
    gm->PlayNewAudio(1, "button_click", false, 1);
    EXPECT_EQ(gm->audio[0]->clip->name(), "button_click");
    EXPECT_TRUE(gm->audio[0]->mute);
    // Music takes source 0 although the effect is still playing there. It has to apply its own
    // switch again, or it would inherit the mute left by the effect.
    gm->PlayNewAudio(0, "music_main", true, 0.75f);
    EXPECT_FALSE(gm->audio[0]->mute);
}

TEST_F(AudioOperationsTest, LocalPathAndClickAudio) {
    Resource("Sounds/Extra/ding");
    Resource("Audio/Game/btnClick");
    GameManager* gm = MakeGameManager();
    gm->PlayAudioWithLocalPath(0, "Sounds/Extra/ding", false, 0.5f);
    EXPECT_EQ(gm->audio[0]->clip->name(), "ding");
    // Clips loaded by local path are cached under the whole path, not under "ding".
    EXPECT_EQ(gm->clipDict.count("Sounds/Extra/ding"), 1u);
    gm->PlayClickAudio();
    // The click sound goes through the idle search, which starts from the highest source.
    EXPECT_EQ(gm->audio[3]->clip->name(), "btnClick");
    EXPECT_FALSE(gm->audio[3]->loop);
}

TEST_F(AudioOperationsTest, BundleClipsAreCachedUnderPathAndNameAndLoadedOnce) {
    Bundle("MiNiGame/1003/1003.abpack", {"geme_sand"});
    GameManager* gm = MakeGameManager();
    gm->PlayAudioFromABPath(1, "MiNiGame/1003/1003.abpack", "geme_sand", false, 100);
    // The key joins the bundle path and the clip name with an underscore, so equal names in
    // different bundles stay apart.
    ASSERT_EQ(gm->clipDict.count("MiNiGame/1003/1003.abpack_geme_sand"), 1u);
    EXPECT_EQ(gm->audio[3]->clip->name(), "geme_sand");
    EXPECT_FLOAT_EQ(gm->audio[3]->volume(), 1.0f);
    // With the bundle gone from disk and from the registry, the cache still answers.
    bingo::ABManager::ResetStatics();
    std::filesystem::remove(persistentDir() + "/MiNiGame/1003/1003.abpack");
    testsupport::LogCapture log(true);
    // Stopped first, so that playing again can only come from the second request; it also makes
    // source 3 the highest idle source once more.
    gm->audio[3]->Stop();
    gm->PlayAudioFromABPath(1, "MiNiGame/1003/1003.abpack", "geme_sand", false, 1);
    EXPECT_TRUE(gm->audio[3]->isPlaying());
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
}

TEST_F(AudioOperationsTest, AMissingBundleClipPlaysNothingAndCachesNothing) {
    Bundle("MiNiGame/1003/1003.abpack", {"geme_sand"});
    GameManager* gm = MakeGameManager();
    testsupport::LogCapture log(true);
    gm->PlayAudioFromABPath(1, "MiNiGame/1003/1003.abpack", "nothing", false, 1);
    // The first request names an absent clip in an existing bundle; this one names a bundle path
    // that climbs out of the persistent folder. Both must end without a clip.
    gm->PlayAudioFromABPath(1, "../outside.abpack", "geme_sand", false, 1);
    EXPECT_TRUE(gm->clipDict.empty());
    for (int ch = 0; ch < 4; ++ch) EXPECT_FALSE(gm->audio[ch]->isPlaying());
    EXPECT_GT(log.Count(engine::LogType::Error), 0u);
}

TEST_F(AudioOperationsTest, AssetBundleMusicVolumeDependsOnTheNameEnding) {
    Bundle("Game/Game7/game7.abpack", {"room_bg_music", "bg_music_intro"});
    GameManager* gm = MakeGameManager();
    // A starting volume that no rule sets, so an untouched volume can be recognised.
    gm->audio[0]->SetVolume(0.3f);
    // This name contains "bg_music" but does not end with it, so the volume stays at 0.3;
    // "room_bg_music" below does, and gets 0.6.
    gm->PlayAudioFromAssetBundle(0, "Game/Game7/game7.abpack", "bg_music_intro", true);
    EXPECT_FLOAT_EQ(gm->audio[0]->volume(), 0.3f);
    gm->PlayAudioFromAssetBundle(0, "Game/Game7/game7.abpack", "room_bg_music", true);
    EXPECT_FLOAT_EQ(gm->audio[0]->volume(), 0.6f);
    EXPECT_EQ(gm->clipDict.count("room_bg_music"), 1u) << "keyed by the bare name";
    // A missing asset: the own source plays without a clip, nothing is cached.
    gm->PlayAudioFromAssetBundle(2, "Game/Game7/game7.abpack", "absent", false);
    // Any clip the source held before must be gone, so that an old sound is not replayed for the
    // absent asset.
    EXPECT_FALSE(gm->audio[2]->clip);
    EXPECT_EQ(gm->clipDict.count("absent"), 0u);
}

TEST_F(AudioOperationsTest, StopMusicByNameStopsEverySourceWhoseClipStartsWithIt) {
    for (const char* n : {"Bingo1_effect", "Bingo10_effect", "btnClick"}) Resource(std::string("Audio/Game/") + n);
    GameManager* gm = MakeGameManager();
    // Each effect takes the highest source still idle, so the three calls fill sources 3, 2 and 1
    // in turn.
    gm->PlayAudio(1, "Bingo1_effect", false);   // source 3
    gm->PlayAudio(1, "Bingo10_effect", false);  // source 2
    gm->PlayAudio(1, "btnClick", false);        // source 1
    ASSERT_EQ(gm->audio[3]->clip->name(), "Bingo1_effect");
    ASSERT_EQ(gm->audio[2]->clip->name(), "Bingo10_effect");
    // The match is on the beginning of the clip name, so "Bingo" stops both Bingo1_effect and
    // Bingo10_effect and spares btnClick.
    gm->StopMusic(std::string("Bingo"));  // source 0 has no clip and is passed over
    EXPECT_FALSE(gm->audio[3]->isPlaying());
    EXPECT_FALSE(gm->audio[2]->isPlaying());
    EXPECT_TRUE(gm->audio[1]->isPlaying());
}

TEST_F(AudioOperationsTest, AChannelOutsideTheSwitchesLeavesTheChosenSourceMuteStateAndMusicFollowsItsSwitch) {
    Resource("Audio/New/powerUp_fly");
    Resource("Audio/New/music_main");
    // Both switches are off, so a source that stays unmuted shows that neither was applied to it.
    engine::Prefs::SetString("MSound_Off_ON", "2");
    engine::Prefs::SetString("Music_Off_ON", "2");
    GameManager* gm = MakeGameManager();
    gm->audio[3]->mute = false;
    gm->PlayNewAudio(5, "powerUp_fly", false, 1);  // the idle-source rule picks source 3
    EXPECT_EQ(gm->audio[3]->clip->name(), "powerUp_fly");
    EXPECT_FALSE(gm->audio[3]->mute) << "no switch belongs to channel 5";
    gm->PlayNewAudio(0, "music_main", true, 0.75f);
    // A muted source keeps running, so music that is switched off still counts as playing.
    EXPECT_TRUE(gm->audio[0]->isPlaying());
    EXPECT_TRUE(gm->audio[0]->mute) << "the hall music plays muted";
    gm->PlayNewAudio(7, "music_main", false, 1);
    gm->PlayHallAudio(7, "music_main", false, 1);  // an own-source play outside the pool: nothing
    // The pool grows only when no source is idle, and idle ones were left, so a high channel
    // number alone adds nothing.
    EXPECT_EQ(gm->audio.size(), 4u);
}

// Adds the in-game music component to the audio fixture, reusing its clip writing and its manager.
class GameBGMusicTest : public AudioOperationsTest {
protected:
    // The source is added before the component, whose audio field refers to it after the first
    // step.
    bingo::GameBGMusic* MakeMusic() {
        auto* go = engine::GameObject::Create("BGMusic");
        go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        return go->AddComponent<bingo::GameBGMusic>();
    }
    // Sends the setting-change event, number 5009, as the network layer would. Handlers run inside
    // the call, so a test can check the mute state on the next line.
    static void Post5009() {
        bingo::NetEventHandler::DispatchEvent(std::make_shared<bingo::Package>(bingo::PackCommand::CC_SettingChange));
    }
};

TEST_F(GameBGMusicTest, SilencesTheHallMusicThenLoopsTheGameMusicAfterOneSecond) {
    Resource("Audio/New/music_main");
    Resource("Audio/New/music_game");
    GameManager* gm = MakeGameManager();
    // Hall music must be playing first; otherwise the check that it was stopped would prove
    // nothing.
    gm->PlayNewAudio(0, "music_main", true, 0.75f);
    bingo::GameBGMusic* music = MakeMusic();
    Step(1);
    EXPECT_FALSE(gm->audio[0]->isPlaying());
    auto* source = music->audio.get();
    ASSERT_NE(source, nullptr);
    // One step plus 0.8 seconds is still short of the one-second delay; the further 0.4 seconds
    // below passes it.
    StepSeconds(0.8f);
    EXPECT_FALSE(source->isPlaying());
    StepSeconds(0.4f);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->volume(), 0.42f);
    // The source plays the clip object held by the component, not a second load of it.
    EXPECT_EQ(source->clip, music->ac);
    EXPECT_EQ(source->clip->name(), "music_game");
}

TEST_F(GameBGMusicTest, FollowsTheMusicSwitchOnSettingChangeUntilDestroyed) {
    Resource("Audio/New/music_game");
    engine::Prefs::SetString("Music_Off_ON", "2");
    MakeGameManager();
    bingo::GameBGMusic* music = MakeMusic();
    // Waits past the one-second delay. The switch is already applied when playback begins, so the
    // music starts muted.
    StepSeconds(1.2f);
    auto* source = music->audio.get();
    ASSERT_TRUE(source && source->isPlaying());
    EXPECT_TRUE(source->mute);
    engine::Prefs::SetString("Music_Off_ON", "1");
    Post5009();
    EXPECT_FALSE(source->mute);
    engine::Prefs::SetString("Music_Off_ON", "");
    // Muted by hand to expose a difference: ApplySwitch unmutes channel 2 for an empty value,
    // whereas this component leaves the source alone.
    source->mute = true;
    Post5009();
    EXPECT_TRUE(source->mute) << "an empty switch leaves the game music as it is";
    // Exactly one handler is registered while the component lives.
    EXPECT_EQ(bingo::NetEventHandler::Count(5009), 1u);
    engine::Destroy(music->gameObject());
    // Destruction is completed during the step. The handler has to go with it, or a later event
    // would reach a destroyed component.
    Step(1);
    EXPECT_EQ(bingo::NetEventHandler::Count(5009), 0u);
}

TEST_F(GameBGMusicTest, AMissingGameMusicIsLoggedAndLeavesTheSourceSilent) {
    MakeGameManager();
    testsupport::LogCapture log(true);
    bingo::GameBGMusic* music = MakeMusic();
    // Runs past the delay, so that silence means the clip is absent and not that playback has yet
    // to begin.
    StepSeconds(1.5f);
    EXPECT_FALSE(music->audio->isPlaying());
    EXPECT_TRUE(log.Contains("music_game", engine::LogType::Error)) << log.All();
}

}  // namespace

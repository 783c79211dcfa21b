// The game scene's background music.
#include "ui/GameBGMusic.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "net/PackCommand.h"
#include "ui/AppAudio.h"

namespace bingo {

// Start subscribes to setting changes, stops the other music and launches a routine that loads and
// plays the clip after a delay. The audio source handle taken in Start is shared by the routine
// and the setting handler, and both check that it still exists.
[[maybe_unused]] const bool kGameBGMusicType = engine::ComponentTypes::Define<GameBGMusic>("GameBGMusic", [](auto&) {});

void GameBGMusic::Start() {
    NetEventHandler::AddNetEvent(PackCommand::CC_SettingChange,
                                 PackageEventHandler::Bind(this, &GameBGMusic::SettingChange));
    registered_ = true;
    if (auto* audio = AppAudio::Get()) audio->StopMusic(0);
    // The audio in the condition above is a local that ends with it; this sets the member that
    // OpenPlayer and Settings read.
    audio = GetComponent<engine::AudioSource>();
    StartRoutine(OpenPlayer());
}

void GameBGMusic::OnDestroy() {
    // Start may not have run, in which case there is no subscription to remove.
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::CC_SettingChange,
                                    PackageEventHandler::Bind(this, &GameBGMusic::SettingChange));
    registered_ = false;
}

void GameBGMusic::Settings() {
    engine::AudioSource* source = audio.get();
    if (!source) return;
    const std::string value = engine::Prefs::GetString("Music_Off_ON");
    if (value == "1") source->mute = false;
    else if (value == "2") source->mute = true;
}

void GameBGMusic::SettingChange(const PackagePtr&) { Settings(); }

engine::Routine GameBGMusic::OpenPlayer() {
    co_await engine::Seconds(1.0f);
    auto loaded = engine::AssetCast<engine::AudioClip>(engine::Resources::Load("Audio/New/music_game", "AudioClip"));
    if (!loaded) {
        engine::Log::Error("GameBGMusic: 找不到音频 Audio/New/music_game");
        co_return;
    }
    ac = std::make_shared<engine::AudioClip>(*loaded);
    // Read after the wait, because the source may have been destroyed meanwhile.
    engine::AudioSource* source = audio.get();
    if (!source) {
        engine::Log::Error("GameBGMusic: " + gameObject()->name() + " 没有 AudioSource");
        co_return;
    }
    source->clip = ac;
    source->SetVolume(0.42f);
    source->loop = true;
    source->Play();
    // Applies the stored switch as soon as playback starts, without waiting for a change message.
    Settings();
}

}  // namespace bingo

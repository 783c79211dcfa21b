// GameBGMusic: the game scene's own background music. It silences the hall music, plays "music_game" in a
// loop on the audio source of its own object and follows the music switch, again on local message 5009.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "net/NetEventHandler.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace bingo {

class GameBGMusic : public engine::Cloneable<GameBGMusic> {
public:
    engine::Ref<engine::AudioSource> audio;
    std::shared_ptr<engine::AudioClip> ac;

    // "Music_Off_ON" on its own source: "1" unmutes, "2" mutes, anything else leaves it.
    void Settings();
    // Handler of 5009: the package carries nothing and is not read.
    void SettingChange(const PackagePtr& pack);
    // Waits 1 s, loads "Audio/New/music_game" and starts it looping at volume 0.42.
    engine::Routine OpenPlayer();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace bingo

// engine::AudioSource: a sound player as data: its clip, volume, pitch, loop and mute, whether it is
// playing and how far. Time advances in real (unscaled) time times the pitch; a clip that is not looping
// stops at its end. One-shots are recorded for tests.
#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

class AudioSource : public Cloneable<AudioSource> {
public:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
    };

    AudioSource() = default;
    AudioSource(const AudioSource&) = default;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float pitch = 1.0f;

    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1

    // Plays the clip from the start (after delay seconds); nothing without a clip.
    void Play();
    void PlayDelayed(float delay);
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_ && !paused_; }
    float time() const { return time_; }
    void SetTime(float t);
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Dump(std::ostream& out) const override;

private:
    float volume_ = 1.0f;
    bool playing_ = false;
    bool paused_ = false;
    float delay_ = 0;
    float time_ = 0;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine

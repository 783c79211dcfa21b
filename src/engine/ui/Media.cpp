// Animators, particle systems, audio sources and clips: play states as data, advanced by the frame.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// ---- Animator ------------------------------------------------------------------------------------------

float Animator::GetFloat(const std::string& name) const {
    const auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
    const auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

bool Animator::GetBool(const std::string& name) const {
    const auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::Play(const std::string& stateName, int, float normalizedTime) {
    state_ = stateName;
    // The start point is a fraction of the state: 1.5 becomes 1, and NaN or an infinity becomes 0.
    normalizedTime_ = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1.0f) : 0.0f;
    // Counts replays of the same state too, which the state name alone would not show.
    ++plays_;
}

void Animator::Dump(std::ostream& out) const {
    if (!state_.empty()) out << " state=\"" << state_ << "\"";
    for (const auto& [name, v] : floats_) out << " " << name << "=" << v;
}

// ---- ParticleSystem ------------------------------------------------------------------------------------

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& fn) {
    // A system with no game object has no children to search, so it acts on itself alone.
    if (!withChildren || !gameObject()) {
        fn(*this);
        return;
    }
    // The system itself is not called separately here; it is reached as one of the components the
    // search returns.
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Only a stopped system starts from 0. A paused one resumes where it was, and one already
        // playing keeps its time.
        if (!p.playing_) p.time_ = 0;
        p.playing_ = true;
        p.paused_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.paused_ = false;
        p.time_ = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        // Pausing a stopped system does nothing, so the paused flag is set only on top of the
        // playing flag.
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem&) {});
}

void ParticleSystem::OnEnable() {
    // Children are left out because each system applies its own playOnAwake when it is enabled.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() { Stop(false); }

void ParticleSystem::Update() {
    if (!isPlaying()) return;
    const float dt = main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // A negative speed counts as 0, so the time never runs backwards.
    time_ += dt * std::max(main.simulationSpeed, 0.0f);
    // The time includes the start delay: with a delay of 1 and a duration of 2, the system stops
    // once its time reaches 3. A looping system runs on until it is stopped.
    if (!main.loop && time_ >= main.startDelay + main.duration) Stop(false);
}

void ParticleSystem::Dump(std::ostream& out) const {
    out << (isPlaying() ? " playing" : isPaused() ? " paused" : " stopped");
}

// ---- Audio ---------------------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(std::move(name));
    clip->samples_ = std::max(lengthSamples, 0);
    // Channels and frequency are at least 1, so dividing by them stays defined; a length of 0
    // samples is allowed.
    clip->channels_ = std::max(channels, 1);
    clip->frequency_ = std::max(frequency, 1);
    return clip;
}

void AudioSource::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float delay) {
    // Without a clip the call leaves the present state untouched.
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    delay_ = std::max(delay, 0.0f);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    // One-shots are queued apart from the main clip and change neither its time nor its play
    // state.
    oneShots_.push_back({std::move(c), volumeScale});
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::SetTime(float t) {
    // With no clip the length is 0, so any requested time becomes 0.
    const float length = clip ? clip->length() : 0.0f;
    time_ = std::isfinite(t) ? std::clamp(t, 0.0f, length) : 0.0f;
}

void AudioSource::OnEnable() {
    // A sound started before the source was enabled is not restarted from the beginning.
    if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!isPlaying() || !clip) return;
    // Unscaled time keeps the sound advancing at its usual rate when the game's time scale
    // changes.
    float dt = Time::unscaledDeltaTime();
    if (delay_ > 0) {
        // The delay uses up the frame first and the clip gets the rest: with 0.01 s of delay left
        // and a frame of 0.016 s, the clip moves on by 0.006 s.
        const float used = std::min(delay_, dt);
        delay_ -= used;
        dt -= used;
    }
    time_ += dt * std::max(pitch, 0.0f);
    const float length = clip->length();
    if (time_ >= length) {
        if (loop && length > 0) {
            // Keeps the overshoot so that loops do not drift: 2.1 s into a 2 s clip continues at
            // 0.1 s. The length check above matters because fmod by 0 gives NaN.
            time_ = std::fmod(time_, length);
        } else {
            Stop();
        }
    }
}

void AudioSource::Dump(std::ostream& out) const {
    if (clip) out << " clip=\"" << clip->name() << "\"";
    out << (isPlaying() ? " playing" : " stopped");
    if (volume_ != 1) out << " volume=" << volume_;
    if (mute) out << " muted";
}

}  // namespace engine

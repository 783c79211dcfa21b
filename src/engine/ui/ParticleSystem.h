// engine::ParticleSystem: an effect's play state as data. It plays on enable when set to, advances its
// time each frame while playing (scaled or unscaled), and stops by itself after its duration unless it
// loops. Nothing is emitted.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class ParticleSystem : public Cloneable<ParticleSystem> {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        bool playOnAwake = true;
        float startDelay = 0.0f;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;

    MainModule main;

    // With children: the particle systems of the whole subtree.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return isPlaying() && time_ >= main.startDelay; }
    float time() const { return time_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Dump(std::ostream& out) const override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& fn);
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
};

}  // namespace engine

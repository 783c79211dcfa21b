// engine::Animator: an animation state machine as data: the controller's name, the state playing, the
// parameters (floats, ints, bools, triggers) and the speed. Nothing is animated.
#pragma once

#include "engine/core/Component.h"

#include <map>
#include <string>

namespace engine {

class Animator : public Cloneable<Animator> {
public:
    Animator() { SetReceivesUpdates(false); }
    Animator(const Animator&) = default;

    std::string runtimeAnimatorController;
    float speed = 1.0f;

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

    // Starts the named state at a normalised time (0..1).
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    const std::string& currentState() const { return state_; }
    float normalizedTime() const { return normalizedTime_; }
    int playCount() const { return plays_; }

    void Dump(std::ostream& out) const override;

private:
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_;
    std::map<std::string, bool> triggers_;
    std::string state_;
    float normalizedTime_ = 0;
    int plays_ = 0;
};

}  // namespace engine

// engine::AudioClip: a sound as data: its length, sample count, channels and rate. Nothing is decoded.
#pragma once

#include "engine/assets/Asset.h"

#include <memory>
#include <string>

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetType = "AudioClip";
    const char* TypeName() const override { return kAssetType; }

    // A clip of lengthSamples samples per channel; counts below 0 and a rate below 1 are raised to 0 and 1.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

private:
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
};

}  // namespace engine

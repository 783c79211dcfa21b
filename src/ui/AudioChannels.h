// The rules of the audio channels: which stored switch belongs to a channel, how a switch applies to an
// audio source, and which pooled source an idle-source play takes. The application object's audio
// operations use them. Main thread only.
#pragma once

#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

namespace bingo {

class AudioChannels {
public:
    static constexpr int kMusic = 0;
    static constexpr int kSound = 1;
    static constexpr int kVoice = 2;
    static constexpr int kSecondSound = 3;

    // "Music_Off_ON" for 0, "Voice_Off_ON" for 2, "MSound_Off_ON" for 1 and 3; "" outside 0..3.
    static std::string SwitchKey(int channel);
    // The stored switch of the channel on the source: "" or "1" unmutes, "2" mutes, anything else (and a
    // channel outside 0..3) leaves it.
    static void ApplySwitch(engine::AudioSource* source, int channel);
    // The highest-index source of the pool that is not playing; -1 when all are busy.
    static int LastIdle(const std::vector<engine::Ref<engine::AudioSource>>& pool);
};

}  // namespace bingo

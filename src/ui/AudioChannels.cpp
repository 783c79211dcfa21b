// Audio channel rules.
#include "ui/AudioChannels.h"

#include "engine/platform/Prefs.h"
#include "engine/ui/AudioSource.h"

namespace bingo {

// Ties channel numbers to their stored switches, turns a switch into the mute state of a source,
// and searches a pool for an idle source. It holds no state: switches are read from Prefs on each
// call.
std::string AudioChannels::SwitchKey(int channel) {
    switch (channel) {
        case kMusic: return "Music_Off_ON";
        case kVoice: return "Voice_Off_ON";
        case kSound:
        case kSecondSound: return "MSound_Off_ON";
        default: return {};
    }
}

void AudioChannels::ApplySwitch(engine::AudioSource* source, int channel) {
    const std::string key = SwitchKey(channel);
    if (!source || key.empty()) return;
    const std::string value = engine::Prefs::GetString(key);
    if (value.empty() || value == "1") source->mute = false;
    else if (value == "2") source->mute = true;
}

int AudioChannels::LastIdle(const std::vector<engine::Ref<engine::AudioSource>>& pool) {
    int idle = -1;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        // Later matches overwrite earlier ones: with 0 and 2 idle the result is 2. Empty
        // references are passed over.
        if (const auto* s = pool[i].get(); s && !s->isPlaying()) idle = static_cast<int>(i);
    }
    return idle;
}

}  // namespace bingo
